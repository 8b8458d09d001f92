// `id` on generated sysfs trees of 1,000 to 8,000 pointing devices: prints the time of each
// size and how much it grows when the device count doubles (linear growth gives 2, n log n a
// little more, quadratic 4). Run without arguments.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frame/entry_points.h"

namespace fs = std::filesystem;

namespace {

// Load on the machine can only add time, so the fastest of these runs is the one reported.
constexpr int kRepeats = 3;

// Missing parent directories are created first, so makeTree can write nested files in any order.
void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text << '\n';
}

// class/input/inputN for n relative mice (no device link: no rate or resolution).
void makeTree(const fs::path& root, int devices) {
    for (int i = 0; i < devices; ++i) {
        const fs::path node = root / "class" / "input" / ("input" + std::to_string(i));
        writeFile(node / "name", "Generated Mouse " + std::to_string(i));
        writeFile(node / "capabilities" / "ev", "7");
        writeFile(node / "capabilities" / "key", "70000 0 0 0 0");
        writeFile(node / "capabilities" / "rel", "3");
        writeFile(node / "capabilities" / "abs", "0");
        writeFile(node / "id" / "bustype", "0011");
    }
}

// A null answer means no reply: sendEvent turns it into an empty string and has nothing to free.
char* ignoreEvent(const char*) {
    return nullptr;
}

double secondsOfId() {
    // Larger than any real run, so the first measurement replaces it.
    double best = 1e30;
    for (int i = 0; i < kRepeats; ++i) {
        const auto start = std::chrono::steady_clock::now();
        ExecuteXMLCommand("<id/>");
        // The clock is read before the reply is freed, which keeps the release out of the result.
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        FreeLastExecuteXMLCommandResult();
        best = std::min(best, seconds);
    }
    return best;
}

}  // namespace

int main() {
    const fs::path base =
        fs::temp_directory_path() / ("durizer-discovery-" + std::to_string(getpid()));
    Initialize("<config/>");
    // Needed before the first command: id sends an event before it looks for devices, and
    // sendEvent throws when no callback is registered.
    SetCallback(ignoreEvent);
    FreeLastSetCallbackResult();
    std::printf("id, best of %d runs\n", kRepeats);
    double previous = 0;
    double worst = 0;
    // Four sizes (1000, 2000, 4000, 8000) give three ratios.
    for (int devices = 1000; devices <= 8000; devices *= 2) {
        const fs::path root = base / std::to_string(devices);
        makeTree(root, devices);
        // Each size has a tree of its own, and the final 1 makes setenv replace the root of the
        // previous size.
        setenv("DURIZER_SYSFS_ROOT", root.c_str(), 1);
        const double seconds = secondsOfId();
        if (previous > 0) {
            // Only the worst step is judged: 0.10 s followed by 0.21 s gives 2.10, within the goal
            // of 2.3.
            worst = std::max(worst, seconds / previous);
            std::printf("  %5d devices %8.3f s   x%.2f for twice the devices\n", devices, seconds,
                        seconds / previous);
        } else {
            std::printf("  %5d devices %8.3f s\n", devices, seconds);
        }
        previous = seconds;
    }
    std::printf("largest growth per doubling %.2f   goal <= 2.3 %s\n", worst,
                worst <= 2.3 ? "met" : "MISSED");
    Uninitialize(nullptr);
    fs::remove_all(base);
    return 0;
}
