#include "runtime/text_compare.h"
#include "xml/xml_object.h"

#include <set>
#include <stdexcept>
#include <string>
#include <utility>

#include "xml/query_work.h"

namespace {

thread_local size_t expansions = 0;  // see queryFirstExpansions

struct PathSplit {
    std::string head;
    std::string rest;
    bool hasRest = false;
};

// Divides at the first "/" outside brackets (brackets do not nest).
PathSplit splitPath(const std::string& path) {
    bool inBrackets = false;
    for (size_t i = 0; i < path.size(); ++i) {
        const char c = path[i];
        if (c == '[') {
            inBrackets = true;
        } else if (c == ']') {
            inBrackets = false;
        } else if (c == '/' && !inBrackets) {
            return {path.substr(0, i), path.substr(i + 1), true};
        }
    }
    return {path, {}, false};
}

void appendCandidates(const XmlObject& element, const std::string& head,
                      std::vector<const XmlObject*>& out) {
    if (head == ".") {
        out.push_back(&element);
        return;
    }
    if (head == "..") {
        if (element.parent != nullptr) {
            out.push_back(element.parent);
        }
        return;
    }
    const size_t open = head.find('[');
    const size_t close = head.find(']');
    if (open != std::string::npos && close != std::string::npos && open < close) {
        const std::vector<const XmlObject*> found =
            element.query(head.substr(0, open), head.substr(open + 1, close - open - 1));
        out.insert(out.end(), found.begin(), found.end());
        return;
    }
    for (const XmlObject& child : element.children) {
        if (compareNoCase(child.name, head) == 0) {
            out.push_back(&child);
        }
    }
}

// A path that returns to elements with ".." reaches each of them once per way back, which can
// grow exponentially with the path; far beyond any real document's, such a result is refused.
constexpr size_t kMostQueryEntries = size_t{1} << 24;

void checkQuerySize(size_t entries, bool stepsBack, const std::string& path) {
    if (stepsBack && entries > kMostQueryEntries) {
        throw std::runtime_error("XML path query too large: more than " +
                                 std::to_string(kMostQueryEntries) +
                                 " elements reached by the path " + path);
    }
}

std::string lowerAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

bool holdsTerm(const XmlObject& element, const XmlAttribute& term) {
    const std::string& key = term.name;
    const std::string& wanted = term.value;
    const char marker = key.empty() ? '\0' : key[0];
    const char second = key.size() > 1 ? key[1] : '\0';
    const bool twoMarkers = second == '!' || second == '#' || second == '*';
    const std::string afterOne = key.empty() ? std::string() : key.substr(1);
    const std::string afterTwo = key.size() > 2 ? key.substr(2) : std::string();

    if (marker == '@') {
        switch (second) {
            case '!':
                return compareNoCase(element.getAttribute(afterTwo, ""), wanted) != 0;
            case '#':
                return lowerAscii(element.getAttribute(afterTwo, "")).find(lowerAscii(wanted)) !=
                       std::string::npos;
            case '*':
                return element.findAttribute(afterTwo) != nullptr;
            default:
                return compareNoCase(element.getAttribute(afterOne, ""), wanted) == 0;
        }
    }
    if (marker == '$') {
        // Property elements as addProperty writes them: <property name= caption= value=/>.
        std::string inner = "@name='" + (twoMarkers ? afterTwo : afterOne) + "'";
        switch (second) {
            case '!':
                inner += " @!value='" + wanted + "'";
                break;
            case '#':
                inner += " @#value='" + wanted + "'";
                break;
            case '*':
                break;
            default:
                inner += " @value='" + wanted + "'";
                break;
        }
        return element.queryFirst("property", inner) != nullptr;
    }
    if (marker == '#') {
        for (const XmlObject* child : element.childrenNamed(afterOne)) {
            if (child->value.find(wanted) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    if (marker == '!') {
        const std::vector<const XmlObject*> named = element.childrenNamed(afterOne);
        if (named.empty()) {
            return true;
        }
        for (const XmlObject* child : named) {
            if (child->value.find(wanted) == std::string::npos) {
                return true;
            }
        }
        return false;
    }
    if (marker == '*') {
        return !element.childrenNamed(afterOne).empty();
    }
    for (const XmlObject* child : element.childrenNamed(key)) {
        if (compareNoCase(child->value, wanted) == 0) {
            return true;
        }
    }
    return false;
}

// The first entry of a query's result without building the result, which ".." steps can make
// exponentially long: every element is expanded once per step, in the order the result would
// reach it first. The filter is still tested once on every element the result would hold, so
// that a filter failing on any of them fails the search as it fails the query.
class FirstReached {
  public:
    FirstReached(const std::string& path, const std::string& filter) : filter_(filter) {
        PathSplit split = splitPath(path);
        heads_.push_back(split.head);
        while (split.hasRest) {
            split = splitPath(split.rest);
            heads_.push_back(split.head);
        }
    }

    const XmlObject* from(const XmlObject& start) {
        // Depth-first with a stack of its own: a path may have any number of steps.
        std::vector<Frame> stack;
        enter(start, 0, stack);
        while (!stack.empty()) {
            Frame& frame = stack.back();
            if (frame.next == frame.candidates.size()) {
                stack.pop_back();
                continue;
            }
            const XmlObject* candidate = frame.candidates[frame.next++];
            if (frame.step + 1 < heads_.size()) {
                enter(*candidate, frame.step + 1, stack);
            } else {
                test(candidate);
            }
        }
        return first_;
    }

  private:
    struct Frame {
        size_t step;
        std::vector<const XmlObject*> candidates;
        size_t next = 0;
    };

    void enter(const XmlObject& element, size_t step, std::vector<Frame>& stack) {
        if (!expanded_.insert({&element, step}).second) {
            return;  // what it reaches was reached the first time already
        }
        ++expansions;
        Frame frame{step, {}};
        appendCandidates(element, heads_[step], frame.candidates);
        stack.push_back(std::move(frame));
    }

    void test(const XmlObject* candidate) {
        if (!tested_.insert(candidate).second) {
            return;
        }
        if (candidate->matchesFilter(filter_) && first_ == nullptr) {
            first_ = candidate;
        }
    }

    const std::string& filter_;
    std::vector<std::string> heads_;
    std::set<std::pair<const XmlObject*, size_t>> expanded_;
    std::set<const XmlObject*> tested_;
    const XmlObject* first_ = nullptr;
};

}  // namespace

size_t queryFirstExpansions() {
    return expansions;
}

// Step by step: the candidates of each step are gathered from every element reached so far, in
// order, which gives the same sequence as querying the rest from each candidate in turn.
std::vector<const XmlObject*> XmlObject::query(const std::string& path,
                                               const std::string& filter) const {
    std::vector<const XmlObject*> reached{this};
    PathSplit split = splitPath(path);
    bool stepsBack = false;  // only ".." reaches an element more than once
    for (;;) {
        stepsBack = stepsBack || split.head == "..";
        std::vector<const XmlObject*> candidates;
        for (const XmlObject* element : reached) {
            appendCandidates(*element, split.head, candidates);
            checkQuerySize(candidates.size(), stepsBack, path);
        }
        if (!split.hasRest) {
            std::vector<const XmlObject*> result;
            for (const XmlObject* candidate : candidates) {
                if (candidate->matchesFilter(filter)) {
                    result.push_back(candidate);
                }
            }
            return result;
        }
        reached = std::move(candidates);
        split = splitPath(split.rest);
    }
}

std::vector<XmlObject*> XmlObject::query(const std::string& path, const std::string& filter) {
    const std::vector<const XmlObject*> found = std::as_const(*this).query(path, filter);
    std::vector<XmlObject*> result;
    result.reserve(found.size());
    for (const XmlObject* element : found) {
        result.push_back(const_cast<XmlObject*>(element));
    }
    return result;
}

const XmlObject* XmlObject::queryFirst(const std::string& path, const std::string& filter) const {
    return FirstReached(path, filter).from(*this);
}

XmlObject* XmlObject::queryFirst(const std::string& path, const std::string& filter) {
    return const_cast<XmlObject*>(std::as_const(*this).queryFirst(path, filter));
}

std::string XmlObject::valueAt(const std::string& path, const std::string& defaultValue) const {
    const XmlObject* node = this;
    std::string last = path;
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos) {
        node = queryFirst(path.substr(0, slash), "");
        if (node == nullptr) {
            return defaultValue;
        }
        last = path.substr(slash + 1);
    }
    if (!last.empty() && last[0] == '@') {
        return node->getAttribute(last.substr(1), defaultValue);
    }
    const XmlObject* element = node->queryFirst(last, "");
    return element != nullptr ? element->value.str() : defaultValue;
}

bool XmlObject::matchesFilter(const std::string& filter) const {
    if (filter.empty()) {
        return true;
    }
    if (filter.find('=') == std::string::npos) {
        return value.view() == filter;
    }
    // The terms are read as the attributes of an element named filter.
    XmlObject terms;
    const std::string text = "<filter " + filter + "/>";
    terms.parse(text.c_str(), nullptr, true, false);
    bool all = true;
    for (const XmlAttribute& term : terms.attributes) {
        if (!holdsTerm(*this, term)) {
            all = false;
        }
    }
    return all;
}
