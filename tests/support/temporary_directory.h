#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

// A new, empty directory "<temp>/<prefix>XXXXXXXX" that no other process has; the temporary
// directory itself when none can be made.
inline std::filesystem::path makeUniqueTempDir(const std::string& prefix) {
    const std::filesystem::path temp = std::filesystem::temp_directory_path();
    std::random_device seed;
    std::mt19937 next(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path candidate = temp / (prefix + std::to_string(next() % 100000000u));
        std::error_code error;
        // Creation fails when the name is taken, so two processes never share one.
        if (std::filesystem::create_directory(candidate, error) && !error) {
            return candidate;
        }
    }
    return temp;
}

// A fresh temporary directory, removed with all it holds when the object goes.
class TempDir {
  public:
    explicit TempDir(const std::string& prefix = "durizer-")
        : path_(makeUniqueTempDir(prefix).string()) {}
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

// A fresh temporary directory that is the current directory while the object lives.
class ScopedWorkDir {
  public:
    ScopedWorkDir()
        : previous_(std::filesystem::current_path()), path_(makeUniqueTempDir("durizer-")) {
        std::filesystem::current_path(path_);
    }
    ~ScopedWorkDir() {
        std::filesystem::current_path(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScopedWorkDir(const ScopedWorkDir&) = delete;
    ScopedWorkDir& operator=(const ScopedWorkDir&) = delete;

    void write(const std::string& name, const std::string& content) const {
        std::ofstream(path_ / name, std::ios::binary) << content;
    }
    void remove(const std::string& name) const { std::filesystem::remove(path_ / name); }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
};
