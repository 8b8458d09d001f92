#pragma once

#include <string>
#include <utility>
#include <vector>

struct HostRun {
    int status = -1;  // exit status, or -1 when the program did not exit normally
    std::string out;
    std::string err;
};

// Runs mousediag with `args` in `directory`, standard input from /dev/null, with the extra
// environment variables given (name, value; an empty value removes the variable).
HostRun runHost(const std::vector<std::string>& args, const std::string& directory,
                const std::vector<std::pair<std::string, std::string>>& environment = {});

// A fresh temporary directory, removed with the object.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& content);
