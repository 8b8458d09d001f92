// durizer's XML layer beside pugixml and tinyxml2 on the same generated documents, and the
// memory of a huge command. Every measurement runs in a fresh child process, so that its peak
// resident size (ru_maxrss) belongs to that case alone. Run without arguments; prints the
// times, peaks and the ratios that the performance goals name.
//
// Cases: "loadwrite" reads a file and writes the document into memory (best of 5 in one
// process); "cold" reads a file and writes it to another file with the library's own file
// writer, once, in a process that has done nothing else (what saving a document costs, first
// touches of memory included); "parse" parses a text already in memory (best of 5).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <tinyxml2.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <pugixml.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "frame/entry_points.h"
#include "xml/xml_object.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRepeats = 5;
// Every case is measured in this many rounds, one process each, with the libraries taking
// turns, so that a burst of load on a shared machine does not fall on one library alone.
constexpr int kRounds = 3;
// A cold case is one run per process, so it takes more rounds for the same confidence.
constexpr int kColdRounds = 7;

// ---- documents

// A dictionary as the translator reads it: 100,000 entries, about 14 MB.
std::string dictionaryDocument() {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<dictionary language=\"de\">\n";
    for (int i = 0; i < 100000; ++i) {
        const std::string n = std::to_string(i);
        // The German text holds two-byte UTF-8 characters. The last literal is split because a hex
        // escape takes in every hex digit that follows: without the break, the "c" of "ckgesetzt"
        // would become part of \xbc.
        text += "  <entry>\n    <key>Device " + n + " did not answer &amp; was reset</key>\n" +
                "    <value>Ger\xc3\xa4t " + n +
                " antwortete nicht &amp; wurde zur\xc3\xbc"
                "ckgesetzt</value>\n  </entry>\n";
    }
    text += "</dictionary>\n";
    return text;
}

// Chains 90 levels deep below one root (tinyxml2 refuses more than 100).
std::string deepDocument() {
    std::string text = "<root>\n";
    for (int chain = 0; chain < 2000; ++chain) {
        // With the root this makes 91 levels, below the limit of 100, and 2000 * 90 = 180,000
        // level elements in total.
        for (int level = 0; level < 90; ++level) {
            text += "<level n=\"" + std::to_string(level) + "\">";
        }
        text += "leaf";
        for (int level = 0; level < 90; ++level) {
            text += "</level>";
        }
        text += '\n';
    }
    text += "</root>\n";
    return text;
}

// Many elements with twelve attributes each and no text.
std::string attributeDocument() {
    std::string text = "<devices>\n";
    for (int i = 0; i < 40000; ++i) {
        const std::string n = std::to_string(i);
        text += "  <device name=\"mouse" + n +
                "\" class=\"mouseDevice\" caption=\"USB Optical Mouse\" description=\"USB "
                "Mouse\" category=\"Input Devices|Mouse\" diagnosable=\"0\" irq=\"\" "
                "type=\"HID-compliant mouse\" driver=\"usbhid\" rate=\"125\" resolution=\"800\" "
                "id=\"" +
                n + "\"/>\n";
    }
    text += "</devices>\n";
    return text;
}

// A command with ten million empty children.
std::string hugeCommand() {
    std::string text = "<getDiagVersion>";
    // Ten million times the four bytes of <a/>, plus room for the outer tags (33 bytes), so the
    // string never has to grow and copy itself.
    text.reserve(40000000 + 64);
    for (int i = 0; i < 10000000; ++i) {
        text += "<a/>";
    }
    text += "</getDiagVersion>";
    return text;
}

// Binary mode keeps the bytes as they are on disk, so the parsers get exactly what was generated.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// ---- the measured operations (run inside the child)

struct StringWriter : pugi::xml_writer {
    std::string text;
    // pugixml hands over its output in pieces, so each call appends.
    void write(const void* data, size_t size) override {
        text.append(static_cast<const char*>(data), size);
    }
};

// Volatile, so the stores must happen and the work that leads to them cannot be optimized away.
volatile size_t sink = 0;

// A failed parse would otherwise look like a very fast one. The exception ends the child with
// status 1, which measure reports as a failure.
void require(bool parsed) {
    if (!parsed) {
        throw std::runtime_error("a peer could not parse the document");
    }
}

// All three libraries read from disk but write to memory, so the speed of writing to disk plays no
// part. Any name other than the first two selects tinyxml2.
void loadAndWrite(const std::string& library, const std::string& path) {
    if (library == "durizer") {
        XmlObject document;
        document.loadFile(path, false, false, -1);
        sink = document.toText().size();
    } else if (library == "pugixml") {
        pugi::xml_document document;
        require(document.load_file(path.c_str()));
        StringWriter writer;
        document.save(writer);
        sink = writer.text.size();
    } else {
        tinyxml2::XMLDocument document;
        require(document.LoadFile(path.c_str()) == tinyxml2::XML_SUCCESS);
        tinyxml2::XMLPrinter printer;
        document.Print(&printer);
        sink = static_cast<size_t>(printer.CStrSize());
    }
}

// Each library with its own file writer, as an application saves a document.
void loadAndSave(const std::string& library, const std::string& path, const std::string& out) {
    if (library == "durizer") {
        XmlObject document;
        document.loadFile(path, false, false, -1);
        require(document.saveFile(out, false));
    } else if (library == "pugixml") {
        pugi::xml_document document;
        require(document.load_file(path.c_str()));
        require(document.save_file(out.c_str()));
    } else {
        tinyxml2::XMLDocument document;
        require(document.LoadFile(path.c_str()) == tinyxml2::XML_SUCCESS);
        require(document.SaveFile(out.c_str()) == tinyxml2::XML_SUCCESS);
    }
}

// The documents are local, so the time for tearing down the tree is part of each library's result.
void parseOnly(const std::string& library, const std::string& text) {
    if (library == "durizer") {
        XmlObject document(text);
        sink = document.children.size();
    } else if (library == "pugixml") {
        pugi::xml_document document;
        // load_buffer parses a copy of its own, so the text stays unchanged for the next repeat.
        require(document.load_buffer(text.data(), text.size()));
    } else {
        tinyxml2::XMLDocument document;
        require(document.Parse(text.data(), text.size()) == tinyxml2::XML_SUCCESS);
    }
}

double secondsOf(const std::function<void()>& operation) {
    const auto start = std::chrono::steady_clock::now();
    operation();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Child side: runs one case and prints the best time in seconds.
int runCase(const std::string& kind, const std::string& library, const fs::path& file) {
    double best = 1e30;
    if (kind == "loadwrite") {
        for (int i = 0; i < kRepeats; ++i) {
            best = std::min(best, secondsOf([&] { loadAndWrite(library, file.string()); }));
        }
    } else if (kind == "cold") {
        const fs::path out = file.string() + "." + library + ".out";
        best = secondsOf([&] { loadAndSave(library, file.string(), out.string()); });
        fs::remove(out);
    } else if (kind == "parse") {
        const std::string text = readFile(file);
        for (int i = 0; i < kRepeats; ++i) {
            best = std::min(best, secondsOf([&] { parseOnly(library, text); }));
        }
    } else if (kind == "translator") {
        // The dictionary is the "sdl" domain of language "xx" in the current directory.
        fs::current_path(file.parent_path());
        for (int i = 0; i < kRepeats; ++i) {
            // A start begins with empty tables: a language without files empties them.
            InitializeTCTranslator("none");
            best = std::min(best, secondsOf([] { InitializeTCTranslator("xx"); }));
        }
    } else if (kind == "command") {
        const std::string text = readFile(file);
        Initialize("<config/>");
        best = secondsOf([&] {
            sink = std::string(ExecuteXMLCommand(text.c_str())).size();
            FreeLastExecuteXMLCommandResult();
        });
        Uninitialize(nullptr);
    } else {
        return 2;
    }
    std::printf("%.6f\n", best);
    return 0;
}

// ---- driver side

struct Measurement {
    // The best time, as printed by the child.
    double seconds = 0;
    // Taken from the resource usage that the kernel reports when the child ends.
    double peakMegabytes = 0;
};

// Starts this same program again with "--case", collects what it prints through a pipe, and
// combines that time with the child's peak memory. Any failure of the child becomes an exception
// that ends the whole benchmark.
Measurement measure(const char* self, const std::string& kind, const std::string& library,
                    const fs::path& file) {
    int output[2];
    if (pipe(output) != 0) {
        throw std::runtime_error("pipe failed");
    }
    const pid_t child = fork();
    if (child == 0) {
        // Standard output now leads into the pipe and survives the exec, so both original
        // descriptors can be closed.
        dup2(output[1], STDOUT_FILENO);
        close(output[0]);
        close(output[1]);
        execl(self, self, "--case", kind.c_str(), library.c_str(), file.c_str(),
              static_cast<char*>(nullptr));
        // Reached only when execl fails. _exit skips the parent's exit handlers and does not flush
        // inherited output buffers a second time.
        _exit(127);
    }
    // The parent must close its own write end: while it is open, the loop below would never see
    // the end of the data and would wait forever.
    close(output[1]);
    std::string reply;
    char buffer[256];
    ssize_t got = 0;
    while ((got = read(output[0], buffer, sizeof buffer)) > 0) {
        reply.append(buffer, static_cast<size_t>(got));
    }
    close(output[0]);
    int status = 0;
    rusage usage{};
    // wait4 returns the usage of this one child; the figures for all children together would keep
    // the largest peak of earlier cases.
    wait4(child, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || reply.empty()) {
        throw std::runtime_error(kind + " " + library + " failed");
    }
    // Linux reports ru_maxrss in kilobytes: 204800 becomes 200.0 MB.
    return {std::stod(reply), static_cast<double>(usage.ru_maxrss) / 1024.0};
}

// The faster time of two measurements of one case, and the larger peak.
Measurement better(const Measurement& a, const Measurement& b) {
    // For example, {0.50 s, 120 MB} and {0.47 s, 124 MB} give {0.47 s, 124 MB}.
    return {std::min(a.seconds, b.seconds), std::max(a.peakMegabytes, b.peakMegabytes)};
}

void printRow(const std::string& label, const Measurement& m) {
    std::printf("  %-34s %9.3f s %9.1f MB\n", label.c_str(), m.seconds, m.peakMegabytes);
}

// A ratio, with its goal when it has one.
void printRatio(const std::string& label, double ratio, const std::string& goal, bool met,
                bool hasGoal) {
    if (!hasGoal) {
        std::printf("  %-56s %6.2f\n", label.c_str(), ratio);
        return;
    }
    std::printf("  %-56s %6.2f   goal %-8s %s\n", label.c_str(), ratio, goal.c_str(),
                met ? "met" : "MISSED");
}

void measureAll(const char* self, const fs::path& dir) {
    const fs::path dictionary = dir / "sdl.xx.xml";
    const std::map<std::string, fs::path> documents = {
        {"dictionary", dictionary}, {"deep", dir / "deep.xml"}, {"attributes", dir / "attrs.xml"}};
    writeFile(dictionary, dictionaryDocument());
    writeFile(dir / "deep.xml", deepDocument());
    writeFile(dir / "attrs.xml", attributeDocument());
    writeFile(dir / "command.xml", hugeCommand());

    const std::vector<std::string> libraries = {"durizer", "pugixml", "tinyxml2"};
    std::map<std::string, Measurement> m;
    std::printf(
        "Best of %d runs in each of %d rounds; peak resident size of a fresh process "
        "per case.\n",
        kRepeats, kRounds);
    for (const auto& [name, path] : documents) {
        std::printf("%s (%.1f MB)\n", name.c_str(),
                    static_cast<double>(fs::file_size(path)) / 1048576.0);
        for (const std::string& kind :
             {std::string("loadwrite"), std::string("cold"), std::string("parse")}) {
            const int rounds = kind == "cold" ? kColdRounds : kRounds;
            for (int round = 0; round < rounds; ++round) {
                // Each round starts with another library, so that none always follows the
                // same one (a cold case leaves the file it wrote for the system to flush).
                for (size_t turn = 0; turn < libraries.size(); ++turn) {
                    const std::string& library =
                        libraries[(turn + static_cast<size_t>(round)) % libraries.size()];
                    const std::string key = name + " " + kind + " " + library;
                    m[key] = round == 0 ? measure(self, kind, library, path)
                                        : better(m[key], measure(self, kind, library, path));
                }
            }
            for (const std::string& library : libraries) {
                printRow(kind + " " + library, m[name + " " + kind + " " + library]);
            }
        }
    }
    // The translator beside the bare parse of the same document, taking turns as above.
    Measurement translator;
    for (int round = 0; round < kRounds; ++round) {
        const Measurement once = measure(self, "translator", "durizer", dictionary);
        translator = round == 0 ? once : better(translator, once);
        m["dictionary parse durizer"] =
            better(m["dictionary parse durizer"], measure(self, "parse", "durizer", dictionary));
    }
    printRow("InitializeTCTranslator (dictionary)", translator);
    const double commandMegabytes =
        static_cast<double>(fs::file_size(dir / "command.xml")) / 1048576.0;
    const Measurement command = measure(self, "command", "durizer", dir / "command.xml");
    printRow("command of 10^7 empty children", command);

    const auto& dp = "dictionary parse ";
    std::printf("Ratios\n");
    const auto versus = [&](const std::string& key, const std::string& peer) {
        return m[key + "durizer"].seconds / m[key + peer].seconds;
    };
    const auto peakVersus = [&](const std::string& key, const std::string& peer) {
        return m[key + "durizer"].peakMegabytes / m[key + peer].peakMegabytes;
    };
    for (const auto& [name, path] : documents) {
        const bool goals = name == "dictionary";
        const std::string cold = name + " cold ";
        printRatio(name + " cold file to file, time / pugixml", versus(cold, "pugixml"),
                   goals ? "<= 1.2" : "", versus(cold, "pugixml") <= 1.2, goals);
        printRatio(name + " cold file to file, peak memory / pugixml", peakVersus(cold, "pugixml"),
                   goals ? "<= 1.1" : "", peakVersus(cold, "pugixml") <= 1.1, goals);
        const std::string inMemory = name + " loadwrite ";
        printRatio(name + " load+write into memory, time / pugixml", versus(inMemory, "pugixml"),
                   goals ? "<= 1.1" : "", versus(inMemory, "pugixml") <= 1.1, goals);
        printRatio(name + " load+write into memory, peak / pugixml",
                   peakVersus(inMemory, "pugixml"), "", true, false);
    }
    for (const auto& [name, path] : documents) {
        const std::string key = name + " parse ";
        const double throughput = m[key + "tinyxml2"].seconds / m[key + "durizer"].seconds;
        const double goal = name == "dictionary" ? 3 : 1.5;
        printRatio(name + " parse throughput / tinyxml2", throughput,
                   ">= " + std::to_string(goal).substr(0, 3), throughput >= goal, true);
    }
    const double commandPeak = command.peakMegabytes / commandMegabytes;
    printRatio("command peak memory / its text size", commandPeak, "<= 15", commandPeak <= 15,
               true);
    const double translatorRatio = translator.seconds / m[std::string(dp) + "durizer"].seconds;
    printRatio("InitializeTCTranslator / bare parse", translatorRatio, "<= 1.2",
               translatorRatio <= 1.2, true);
}

int drive(const char* self) {
    // The process id keeps benchmarks running at the same time out of each other's files.
    const fs::path dir = fs::temp_directory_path() / ("durizer-peers-" + std::to_string(getpid()));
    fs::create_directories(dir);
    try {
        measureAll(self, dir);
    } catch (...) {
        // The generated files are large, so they are removed after a failure too; the exception
        // then goes on to main, which prints it.
        fs::remove_all(dir);
        throw;
    }
    fs::remove_all(dir);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        // Five arguments with the program name, in the order in which measure passes them to
        // execl.
        if (argc == 5 && std::string(argv[1]) == "--case") {
            return runCase(argv[2], argv[3], argv[4]);
        }
        // execl does not search PATH, so the program has to be started by a path that leads to it.
        return drive(argv[0]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
