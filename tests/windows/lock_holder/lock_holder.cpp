// A second process for the file-lock tests.
//   durizer_lock_holder probe FILE                 exit 0 when FILE can be locked exclusively now
//   durizer_lock_holder hold FILE READY RELEASE    locks FILE, creates READY, waits for RELEASE
#include <windows.h>

#include <cstring>

namespace {

HANDLE openShared(const char* path) {
    return CreateFileA(path, GENERIC_READ | GENERIC_WRITE,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool lockExclusively(HANDLE file) {
    OVERLAPPED from{};
    return LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                      MAXDWORD, &from) != 0;
}

bool exists(const char* path) {
    return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        return 2;
    }
    HANDLE file = openShared(argv[2]);
    if (file == INVALID_HANDLE_VALUE) {
        return 3;
    }
    if (std::strcmp(argv[1], "probe") == 0) {
        return lockExclusively(file) ? 0 : 1;
    }
    if (std::strcmp(argv[1], "hold") != 0 || argc < 5 || !lockExclusively(file)) {
        return 4;
    }
    CloseHandle(CreateFileA(argv[3], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    // Never longer than a minute, so that a failed test leaves nothing running.
    for (int waited = 0; waited < 600 && !exists(argv[4]); ++waited) {
        Sleep(100);
    }
    return 0;
}
