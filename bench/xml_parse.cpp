// Parsing, writing and building XML documents of growing size: the times should grow linearly.
#include <benchmark/benchmark.h>

#include <string>

#include "xml/xml_object.h"

namespace {

// A dictionary-like document: <dictionary> with `entries` entry elements.
std::string flatDocument(int64_t entries) {
    std::string text = "<?xml version='1.0' encoding='UTF-8'?>\n<dictionary lang='en'>\n";
    for (int64_t i = 0; i < entries; ++i) {
        // The escaped ampersand makes the parser decode an entity, and the writer encode one, in
        // every entry.
        text += "  <entry><key>Message number " + std::to_string(i) +
                "</key><value>Translated &amp; text " + std::to_string(i) + "</value></entry>\n";
    }
    text += "</dictionary>\n";
    return text;
}

// `chains` sibling chains below one root, `levels` deep counting the root.
std::string nestedDocument(int64_t levels, int64_t chains) {
    std::string text = "<root>";
    for (int64_t chain = 0; chain < chains; ++chain) {
        // Starts at 1 because the root is the first level: levels = 3 gives <root><level
        // n='1'><level n='2'>leaf. The closing loop must run over the same range.
        for (int64_t i = 1; i < levels; ++i) {
            text += "<level n='" + std::to_string(i) + "'>";
        }
        text += "leaf";
        for (int64_t i = 1; i < levels; ++i) {
            text += "</level>";
        }
    }
    text += "</root>";
    return text;
}

// The document is built inside the loop, so each iteration pays for creating and for destroying
// the whole tree.
void parseBenchmark(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        XmlObject document(text);
        // Marks the result as used, so that the optimizer cannot drop the parse.
        benchmark::DoNotOptimize(document.children.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size()));
    // The fit uses the benchmark's argument (entries, levels or chains), not the number of bytes.
    state.SetComplexityN(state.range(0));
}

// Parsing happens once before the loop, so only toText and the release of its string are timed.
void writeBenchmark(benchmark::State& state, const std::string& text) {
    XmlObject document(text);
    size_t written = 0;
    for (auto _ : state) {
        const std::string out = document.toText();
        written = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    // Throughput counts the bytes written, which need not equal the length of the text that was
    // parsed.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(written));
    state.SetComplexityN(state.range(0));
}

void BM_ParseFlat(benchmark::State& state) {
    // The text is generated before the timing loop starts and does not count.
    parseBenchmark(state, flatDocument(state.range(0)));
}

void BM_WriteFlat(benchmark::State& state) {
    writeBenchmark(state, flatDocument(state.range(0)));
}

// Depth alone, up to the nesting bound.
void BM_ParseDeep(benchmark::State& state) {
    // With a single chain, text length and depth grow together.
    parseBenchmark(state, nestedDocument(state.range(0), 1));
}

void BM_WriteDeep(benchmark::State& state) {
    writeBenchmark(state, nestedDocument(state.range(0), 1));
}

// Many chains 900 levels deep: large deep documents.
void BM_ParseDeepChains(benchmark::State& state) {
    // Depth stays fixed and only the number of chains varies: 4 chains already hold 4 * 899 = 3596
    // level elements below the root.
    parseBenchmark(state, nestedDocument(900, state.range(0)));
}

// Building through addChild, as the component builds its replies.
void BM_BuildFlat(benchmark::State& state) {
    // Parsed once outside the loop, so the loop measures adding children and not parsing them.
    const XmlObject entry("<entry><key>k</key><value>v</value></entry>");
    for (auto _ : state) {
        XmlObject document("<dictionary/>");
        for (int64_t i = 0; i < state.range(0); ++i) {
            // Writes the key of the child just added, through what addChild returns. The const
            // template keeps its "k" for the next round.
            document.addChild(entry).children[0].value = std::to_string(i);
        }
        benchmark::DoNotOptimize(document.children.data());
    }
    state.SetComplexityN(state.range(0));
}

}  // namespace

// Each size doubles the previous one, so linear growth shows as doubling times.
#define DURIZER_DOUBLING(first) \
    Arg(first)->Arg((first)*2)->Arg((first)*4)->Arg((first)*8)->Arg((first)*16)

// The macro expands to 12500, 25000, 50000, 100000 and 200000 entries.
BENCHMARK(BM_ParseFlat)
    ->DURIZER_DOUBLING(12500)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteFlat)
    ->DURIZER_DOUBLING(12500)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildFlat)
    ->DURIZER_DOUBLING(12500)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
// Listed by hand because the five sizes of the macro would end at 2000 levels, twice the deepest
// document meant here.
BENCHMARK(BM_ParseDeep)
    ->Arg(125)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriteDeep)
    ->Arg(125)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);
// Runs from 4 to 64 chains, so the largest document has 64 * 899 = 57536 level elements.
BENCHMARK(BM_ParseDeepChains)
    ->DURIZER_DOUBLING(4)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
