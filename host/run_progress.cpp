/*
 * Announces the tries of a run on standard error, partly from what the session reports and partly
 * by guessing from the clock. The session's calls and the watcher thread share current, asking,
 * done and tryStart under one lock, and the condition variable tells the watcher to work out its
 * wait again.
 */
#include "host/run_progress.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

// The pointer test window closes about 30.5 seconds after it opened; a little slack.
constexpr auto kWindowWait = std::chrono::seconds(30);
// Longer than the printed 30 seconds, so that the next try is not announced too early.
constexpr auto kTryLength = std::chrono::milliseconds(31500);
constexpr int kMostRetries = 5;

// One whole line in one write, so that it does not split the event lines.
void printLine(const std::string& line) {
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

// Takes the last mark: "... (try #2)" gives 2. Without a mark or digits the result is 0, which
// questionAsked ignores.
int tryNamedIn(const std::string& text) {
    const std::string mark = "(try #";
    const size_t at = text.rfind(mark);
    return at == std::string::npos ? 0 : std::atoi(text.c_str() + at + mark.size());
}

}  // namespace

int triesOf(const std::string& retries) {
    if (retries.empty()) {
        return 2;
    }
    const long value = std::atol(retries.c_str());
    // Retries come on top of the first try: "0" gives 1 try, "5" gives 6, and "6" gives 0.
    return value > kMostRetries ? 0 : static_cast<int>(value) + 1;
}

// The watcher starts here and reads the other members at once, so it must stay the last member
// declared.
RunProgress::RunProgress(std::string test, int tries, int stages)
    : test(std::move(test)), tries(tries), stages(stages), watcher([this] { watch(); }) {}

RunProgress::~RunProgress() {
    {
        std::lock_guard<std::mutex> guard(lock);
        done = true;
    }
    changed.notify_all();
    // A thread that is still joinable when destroyed would end the program. After this no more
    // progress lines can appear.
    watcher.join();
}

void RunProgress::runStarted() {
    std::lock_guard<std::mutex> guard(lock);
    if (current == 0) {
        startTry(1);
    }
}

void RunProgress::questionAsked(const std::string& text) {
    std::lock_guard<std::mutex> guard(lock);
    const int named = tryNamedIn(text);
    // Tries only move forward: a question naming the current or an earlier try does not restart
    // its clock, and a number above tries is ignored.
    if (named > current && named <= tries) {
        startTry(named);
    }
    asking = true;
}

void RunProgress::questionAnswered() {
    {
        std::lock_guard<std::mutex> guard(lock);
        asking = false;
        tryStart = std::chrono::steady_clock::now();  // the window comes after the answer
    }
    changed.notify_all();
}

void RunProgress::startTry(int number) {
    current = number;
    tryStart = std::chrono::steady_clock::now();
    std::string line = "mousediag: try " + std::to_string(number) + " of " + std::to_string(tries);
    if (test == "pointerTest") {
        line += ": the window waits up to " +
                std::to_string(std::chrono::seconds(kWindowWait).count()) +
                " seconds for two left presses in the upper-left pane and two right presses "
                "in the lower-right pane";
        if (stages > 0) {
            line += ", then asks for the fault checks, " + std::to_string(stages) +
                    (stages == 1 ? " step" : " steps") + " of up to " +
                    std::to_string(std::chrono::seconds(kWindowWait).count()) + " seconds";
        }
    }
    printLine(line + "\n");
    changed.notify_all();
}

void RunProgress::watch() {
    std::unique_lock<std::mutex> guard(lock);
    while (!done) {
        // Nothing to time: no try yet, the last one reached, a question open, or another test. It
        // sleeps until a change is notified.
        if (current == 0 || current >= tries || asking || test != "pointerTest") {
            changed.wait(guard);
            continue;
        }
        // The window's whole time: the panes', and as much again for each step after them.
        const auto length = kTryLength * (1 + stages);
        // The lock is free during the wait, so a question or a new try may have come in just as
        // the time ran out; the state and the deadline are therefore tested again.
        if (changed.wait_until(guard, tryStart + length) == std::cv_status::timeout && !done &&
            !asking && std::chrono::steady_clock::now() >= tryStart + length) {
            startTry(current + 1);
        }
    }
}
