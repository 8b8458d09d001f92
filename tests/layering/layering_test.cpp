#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "include_layers.h"

namespace {

// The folders of the product and its host, bottom first. The public header and the OS backends
// are the bottom, the C boundary and the host program the top; tests, benchmarks, fuzzers and
// examples may use them all.
const LayerOrder kSourceLayers{"include",   "platform",    "runtime", "persist",
                               "xml",       "environment", "text",    "model",
                               "component", "mouse",       "frame",   "host"};

TEST(Layering, SourceFoldersIncludeOnlyFoldersBelowThem) {
    const std::vector<std::string> breaches = layeringBreaches(DURIZER_SOURCE_DIR, kSourceLayers);
    std::string listing;
    for (const std::string& breach : breaches) {
        listing += breach + "\n";
    }
    EXPECT_TRUE(breaches.empty()) << listing;
}

TEST(Layering, ReportsUpwardIncludesCirclesAndUnknownFolders) {
    const std::filesystem::path tree = std::filesystem::path(DURIZER_FIXTURES_DIR) / "layering";
    const std::vector<std::string> expected{
        "high and low include each other",
        "high and mid include each other",
        "high/top.cpp:4: includes unlisted/thing.h, a folder not in the layer order",
        "low/base.cpp:4: low includes high/top.h, which sits above it",
        "mid/mid.cpp:3: mid includes ../high/top.h, which sits above it",
    };
    EXPECT_EQ(layeringBreaches(tree, {"low", "mid", "high"}), expected);
}

}  // namespace
