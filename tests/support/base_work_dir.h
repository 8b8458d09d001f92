/*
 * Gives a test its own directory to work in and removes it with all its contents at the end. The
 * current directory belongs to the whole process, so nested objects must end in reverse order of
 * creation.
 */
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

// A fresh temporary directory that is the current directory while the object lives.
class ScopedWorkDir {
  public:
    ScopedWorkDir() : previous_(std::filesystem::current_path()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "durizer-XXXXXX").string();
        // mkdtemp writes the final name over the X characters, so it needs a writable buffer.
        char* made = mkdtemp(pattern.data());
        path_ = made != nullptr ? made : std::filesystem::temp_directory_path().string();
        std::filesystem::current_path(path_);
    }
    ~ScopedWorkDir() {
        std::filesystem::current_path(previous_);
        std::error_code ignored;
        // With the error code, a failed removal doesn't throw out of the destructor.
        std::filesystem::remove_all(path_, ignored);
    }
    ScopedWorkDir(const ScopedWorkDir&) = delete;
    ScopedWorkDir& operator=(const ScopedWorkDir&) = delete;

    void write(const std::string& name, const std::string& content) const {
        // The temporary stream closes at the end of the statement, so the content is readable once
        // write returns.
        std::ofstream(path_ / name, std::ios::binary) << content;
    }
    void remove(const std::string& name) const { std::filesystem::remove(path_ / name); }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
};
