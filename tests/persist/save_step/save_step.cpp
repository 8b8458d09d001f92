// A second process for the state file tests: `save PATH TEXT` replaces the file's content as
// every save does; `killed PATH TEXT` starts such a save and ends the process in the middle of
// it, before the rename, without any cleanup, as a process killed there would.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/file_replace.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: save_step save|killed PATH TEXT\n");
        return 2;
    }
    std::string reason;
    if (std::strcmp(argv[1], "killed") == 0) {
        PendingReplacementHandle pending = beginReplacement(argv[2], argv[3], reason);
        if (pending == nullptr) {
            std::fprintf(stderr, "%s\n", reason.c_str());
            return 1;
        }
        std::fflush(nullptr);
        std::_Exit(0);
    }
    if (!replaceFileContent(argv[2], argv[3], reason)) {
        std::fprintf(stderr, "%s\n", reason.c_str());
        return 1;
    }
    return 0;
}
