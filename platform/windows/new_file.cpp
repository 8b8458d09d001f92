#include "platform/new_file.h"

#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>

#include "platform/windows/wide_text.h"

// The C runtime's fopen ignores "x" here: the exclusive creation is asked of _wsopen instead.
std::FILE* createNewTextFile(const std::string& path) {
    const int descriptor =
        _wsopen(utf16FromUtf8(path).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_TEXT, _SH_DENYNO,
                _S_IREAD | _S_IWRITE);
    if (descriptor < 0) {
        return nullptr;
    }
    std::FILE* file = _fdopen(descriptor, "w");
    if (file == nullptr) {
        _close(descriptor);
    }
    return file;
}
