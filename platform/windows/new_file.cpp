#include "platform/new_file.h"

#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>

// The C runtime's fopen ignores "x" here: the exclusive creation is asked of _sopen instead.
std::FILE* createNewTextFile(const std::string& path) {
    const int descriptor = _sopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_TEXT,
                                  _SH_DENYNO, _S_IREAD | _S_IWRITE);
    if (descriptor < 0) {
        return nullptr;
    }
    std::FILE* file = _fdopen(descriptor, "w");
    if (file == nullptr) {
        _close(descriptor);
    }
    return file;
}
