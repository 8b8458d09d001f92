#pragma once

#include <cstdlib>
#include <string>

#include "host/system.h"

// One variable of this process's environment, put back as it was when the object goes: left
// as it is by the one-argument form, set (or, with null, removed) by the two-argument one.
class EnvironmentVariable {
  public:
    explicit EnvironmentVariable(const char* name) : name_(name) {
        const char* old = std::getenv(name);
        hadOld_ = old != nullptr;
        old_ = hadOld_ ? old : "";
    }
    EnvironmentVariable(const char* name, const char* value) : EnvironmentVariable(name) {
        setEnvironmentVariable(name, value);
    }
    ~EnvironmentVariable() { setEnvironmentVariable(name_, hadOld_ ? old_.c_str() : nullptr); }
    EnvironmentVariable(const EnvironmentVariable&) = delete;
    EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

  private:
    const char* name_;
    bool hadOld_ = false;
    std::string old_;
};

// Points discovery and the USB check (DURIZER_SYSFS_ROOT) at a sysfs tree while alive: a tree
// of tests/fixtures by its name, or any directory by its absolute path.
class SysfsRoot {
  public:
    explicit SysfsRoot(const std::string& tree)
        : variable_("DURIZER_SYSFS_ROOT", path(tree).c_str()) {}

    static std::string path(const std::string& tree) {
        return tree.starts_with("/") ? tree : std::string(DURIZER_FIXTURES_DIR) + "/" + tree;
    }

  private:
    EnvironmentVariable variable_;
};
