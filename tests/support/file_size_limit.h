#pragma once

#ifdef _WIN32
#include <cstdint>
#include <limits>

// Windows has no per-process file size limit: this one limits nothing, and the cases that need
// a full disk are left out of the Windows build (tests/linux_only_tests.cmake).
using rlim_t = uint64_t;
inline constexpr rlim_t RLIM_INFINITY = std::numeric_limits<rlim_t>::max();
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t) {}
};
#else
#include <sys/resource.h>

#include <csignal>

// Stops this process's writes to files at `bytes`, as a full disk would, whatever the user's
// rights, while alive; a write past the limit fails with EFBIG instead of raising SIGXFSZ.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit lowered = saved_;
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    struct rlimit saved_ {};
    void (*previousHandler_)(int) = nullptr;
};
#endif
