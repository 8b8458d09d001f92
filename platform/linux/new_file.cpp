/*
 * Opens a new file for writing; an existing one fails.
 */
#include "platform/new_file.h"

std::FILE* createNewTextFile(const std::string& path) {
    return std::fopen(path.c_str(), "wx");
}
