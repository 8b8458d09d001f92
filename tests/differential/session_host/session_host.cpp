// Runs one recorded host session against the component library and writes down everything the
// library gives back, so that two builds can be compared (tests/differential).
//   durizer_session_host LIBRARY SESSION
// SESSION is a sequence of records, each a line "KIND LENGTH" followed by LENGTH bytes and a
// line end:
//   lang       InitializeTCTranslator with the text
//   init       Initialize with the text
//   callback   SetCallback with the recording callback (the text is ignored)
//   command    ExecuteXMLCommand with the text
//   answer     the callback's reply to the next diagPrompt (in order of the records)
//   failure    CreateTestComponentFailureLogFile with the text as the component name
//   environment  the eight run-environment answers and IsInitialized
//   uninit     Uninitialize with the text; "uninit-null" with a null argument
// Standard output gets records of the same form: "reply", "callback-reply", "event" and
// "environment". Exit status 0, or 2 when the library or the session cannot be read.
#include <cstdio>
#include <deque>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/library.h"
#include "host/system.h"

namespace {

struct Record {
    std::string kind;
    std::string text;
};

DurizerLibrary library;
std::deque<std::string> answers;

void write(const std::string& kind, const std::string& text) {
    std::printf("%s %zu\n", kind.c_str(), text.size());
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
}

char* recordEvent(const char* event) {
    const std::string text = event != nullptr ? event : "";
    write("event", text);
    if (text.rfind("<diagPrompt", 0) != 0 || answers.empty()) {
        return nullptr;
    }
    const std::string answer = answers.front();
    answers.pop_front();
    auto* reply = static_cast<char*>(library.alloc(answer.size() + 1));
    std::copy(answer.c_str(), answer.c_str() + answer.size() + 1, reply);
    return reply;
}

bool readSession(const std::string& path, std::vector<Record>& records) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t at = 0;
    while (at < bytes.size()) {
        const size_t lineEnd = bytes.find('\n', at);
        const size_t blank = bytes.find(' ', at);
        if (lineEnd == std::string::npos || blank == std::string::npos || blank > lineEnd) {
            return false;
        }
        Record record{bytes.substr(at, blank - at), ""};
        const size_t length = std::stoul(bytes.substr(blank + 1, lineEnd - blank - 1));
        if (lineEnd + 1 + length + 1 > bytes.size()) {
            return false;
        }
        record.text = bytes.substr(lineEnd + 1, length);
        at = lineEnd + 1 + length + 1;
        records.push_back(std::move(record));
    }
    return in.good() || in.eof();
}

std::string environmentAnswers() {
    std::string text;
    for (const DurizerLibrary::EnvironmentQuery& entry : library.environment) {
        text += std::string(entry.name) + "=" + std::to_string(entry.query()) + "\n";
    }
    return text + "IsInitialized=" + std::to_string(library.isInitialized() ? 1 : 0) + "\n";
}

void play(const Record& record) {
    if (record.kind == "lang") {
        library.initializeTranslator(record.text.c_str());
    } else if (record.kind == "init") {
        library.initialize(record.text.c_str());
    } else if (record.kind == "callback") {
        const char* reply = library.setCallback(recordEvent);
        write("callback-reply", reply != nullptr ? reply : "");
        library.freeLastCallbackResult();
    } else if (record.kind == "command") {
        const char* reply = library.executeCommand(record.text.c_str());
        write("reply", reply != nullptr ? reply : "");
        library.freeLastCommandResult();
    } else if (record.kind == "failure") {
        std::string name = record.text;
        library.createFailureLogFile(name);
    } else if (record.kind == "environment") {
        write("environment", environmentAnswers());
    } else if (record.kind == "uninit") {
        library.uninitialize(record.text.c_str());
    } else if (record.kind == "uninit-null") {
        library.uninitialize(nullptr);
    }
}

}  // namespace

int main(int argc, char** argv) {
    useBinaryStandardStreams();
    const std::vector<std::string> arguments = programArguments(argc, argv);
    std::vector<Record> records;
    std::string error;
    if (arguments.size() != 2 || !readSession(arguments[1], records)) {
        std::fprintf(stderr, "usage: durizer_session_host LIBRARY SESSION\n");
        return 2;
    }
    if (!library.load(arguments[0], error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    for (const Record& record : records) {
        if (record.kind == "answer") {
            answers.push_back(record.text);
        }
    }
    for (const Record& record : records) {
        play(record);
        std::fflush(stdout);
    }
    return 0;
}
