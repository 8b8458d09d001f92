#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Source folders, bottom first: a folder may include its own files and those of the folders
// before it, nothing else.
using LayerOrder = std::vector<std::string>;

// Reads every quoted include of the files in the listed folders under `root` and answers each
// breach of `order` as one line, sorted: an include of a folder above the includer or of a
// folder the order does not list ("FILE:LINE: ..."), and each pair of folders that include
// each other.
std::vector<std::string> layeringBreaches(const std::filesystem::path& root,
                                          const LayerOrder& order);
