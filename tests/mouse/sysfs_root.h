#pragma once

#include <cstdlib>
#include <string>

#include "host/system.h"

// Points the pointing-device backend at a fixture tree for the lifetime of the object.
class SysfsRoot {
  public:
    explicit SysfsRoot(const std::string& tree) {
        const char* old = std::getenv("DURIZER_SYSFS_ROOT");
        hadOld_ = old != nullptr;
        if (hadOld_) {
            old_ = old;
        }
        setEnvironmentVariable("DURIZER_SYSFS_ROOT", path(tree).c_str());
    }
    ~SysfsRoot() {
        if (hadOld_) {
            setEnvironmentVariable("DURIZER_SYSFS_ROOT", old_.c_str());
        } else {
            setEnvironmentVariable("DURIZER_SYSFS_ROOT", nullptr);
        }
    }
    SysfsRoot(const SysfsRoot&) = delete;
    SysfsRoot& operator=(const SysfsRoot&) = delete;

    static std::string path(const std::string& tree) {
        return std::string(DURIZER_FIXTURES_DIR) + "/" + tree;
    }

  private:
    bool hadOld_ = false;
    std::string old_;
};
