#pragma once

#include <cstdio>
#include <string>

// Creates a text file for writing only when nothing exists at `path` (creation and the check are
// one step, so an existing file is never truncated); other processes may read and write it
// meanwhile. Null when something is there or the file cannot be created.
std::FILE* createNewTextFile(const std::string& path);
