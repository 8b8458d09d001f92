/*
 * Finds includes that break a bottom-to-top order of folders. The files under the listed folders
 * are scanned line by line, each quoted include is resolved to the top folder it leads to, and the
 * two folders are then compared by their position in the order. Pairs of folders are collected
 * along the way, so that mutual use can be reported once the scan is done.
 */
#include "include_layers.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <utility>

namespace fs = std::filesystem;

namespace {

struct Include {
    std::string file;  // relative to the root
    int line = 0;
    std::string target;  // as written
    std::string fromFolder;
    std::string toFolder;
};

bool isSourceFile(const fs::path& path) {
    // The extension is compared with its dot and by exact case, so files such as x.inl or x.H are
    // passed over.
    static const std::set<std::string> extensions{".h", ".hpp", ".c", ".cc", ".cpp"};
    return extensions.count(path.extension().string()) > 0;
}

std::string topFolder(const fs::path& relative) {
    // For "xml/xml_object.h" this is "xml". An empty path has no first part to read, hence the
    // check.
    return relative.empty() ? std::string() : relative.begin()->string();
}

// The compiler looks beside the including file first, then from the root.
std::string folderOf(const fs::path& root, const fs::path& includer, const std::string& target) {
    const fs::path beside = includer.parent_path() / target;
    if (fs::exists(beside)) {
        // Normalised first: "../high/top.h" in mid/mid.cpp becomes high/top.h under the root,
        // where the raw path would still begin with mid.
        return topFolder(beside.lexically_normal().lexically_relative(root));
    }
    // Nothing lies beside the includer, so the written path names the folder, whether or not the
    // file exists: unlisted/thing.h gives "unlisted".
    const fs::path written = fs::path(target).lexically_normal();
    if (written.has_parent_path()) {
        return topFolder(written);
    }
    // A bare name found nowhere counts as the includer's own folder and so is no breach.
    return topFolder(includer.lexically_relative(root));
}

void readIncludes(const fs::path& root, const fs::path& file, std::vector<Include>& out) {
    // Angle-bracket includes do not match, nor do lines where something other than white space
    // precedes the #.
    static const std::regex includeLine(R"(^\s*#\s*include\s*"([^"]+)\")");
    std::ifstream in(file);
    const fs::path relative = file.lexically_relative(root);
    std::string text;
    std::smatch match;
    for (int line = 1; std::getline(in, text); ++line) {
        if (std::regex_search(text, match, includeLine)) {
            out.push_back({relative.generic_string(), line, match[1].str(), topFolder(relative),
                           folderOf(root, file, match[1].str())});
        }
    }
}

std::vector<Include> includesOf(const fs::path& root, const LayerOrder& order) {
    std::vector<Include> includes;
    for (const std::string& folder : order) {
        // The directory iterator would throw on a folder that is absent.
        if (!fs::is_directory(root / folder)) {
            continue;
        }
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            if (entry.is_regular_file() && isSourceFile(entry.path())) {
                readIncludes(root, entry.path(), includes);
            }
        }
    }
    return includes;
}

}  // namespace

std::vector<std::string> layeringBreaches(const fs::path& root, const LayerOrder& order) {
    std::map<std::string, size_t> rank;
    for (size_t i = 0; i < order.size(); ++i) {
        rank[order[i]] = i;
    }
    std::vector<std::string> breaches;
    std::set<std::pair<std::string, std::string>> uses;
    for (const Include& include : includesOf(root, order)) {
        const std::string where = include.file + ":" + std::to_string(include.line) + ": ";
        if (include.toFolder == include.fromFolder) {
            continue;
        }
        // Permitted directions are recorded too, because a circle usually pairs one of them with a
        // forbidden one.
        uses.insert({include.fromFolder, include.toFolder});
        // The lookup of fromFolder below relies on the order listing single folder names, as
        // topFolder keeps one path part.
        const auto target = rank.find(include.toFolder);
        if (target == rank.end()) {
            breaches.push_back(where + "includes " + include.target +
                               ", a folder not in the layer order");
        } else if (target->second > rank.at(include.fromFolder)) {
            breaches.push_back(where + include.fromFolder + " includes " + include.target +
                               ", which sits above it");
        }
    }
    for (const auto& [from, to] : uses) {
        // Both directions are in the set; taking the one in alphabetical order reports the pair
        // once.
        if (from < to && uses.count({to, from}) > 0) {
            breaches.push_back(from + " and " + to + " include each other");
        }
    }
    // Directory iteration has no defined order, so sorting makes the answer repeatable.
    std::sort(breaches.begin(), breaches.end());
    return breaches;
}
