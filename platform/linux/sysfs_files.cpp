#include "platform/linux/sysfs_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

constexpr size_t kAttributeLimit = 4096;

}  // namespace

std::filesystem::path sysfsRoot() {
    const char* root = std::getenv("DURIZER_SYSFS_ROOT");
    return std::filesystem::path(root != nullptr && root[0] != '\0' ? root : "/sys");
}

std::optional<std::string> readSysfsAttribute(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::string text(kAttributeLimit + 1, '\0');
    size_t length = 0;
    while (length < text.size()) {
        const ssize_t got = ::read(fd, text.data() + length, text.size() - length);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0) {
            break;
        }
        length += static_cast<size_t>(got);
    }
    ::close(fd);
    if (length > kAttributeLimit) {
        return std::nullopt;
    }
    text.resize(length);
    return text;
}
