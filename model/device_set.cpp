/*
 * Keeps device pointers ordered by a natural comparison of their names, next to an index of the
 * numbers in use for each stem. The index stores runs of consecutive numbers, first to end with
 * the end excluded, so firstFreeName can answer from the first run alone. Insertion, removal and
 * adoption update both structures together. A device's name must not change while it is in the
 * set, since its place and its index entry both follow from it. Nothing here deletes a device.
 */
#include "model/device_set.h"

#include <iterator>
#include <optional>

#include "model/device.h"
#include "runtime/text_compare.h"

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// A stem the index serves: not empty and not ending in a digit (the naming rule strips
// trailing digits, so only names made of digits alone keep a digit at the end).
bool indexedStem(const std::string& stem) {
    return !stem.empty() && !isDigit(stem.back());
}

struct NumberedName {
    std::string stem;
    uint64_t number;
};

// "stemN" with N written as "%u" writes it (no leading zeros) and an indexed stem.
std::optional<NumberedName> numberedName(const std::string& name) {
    const size_t last = name.find_last_not_of("0123456789");
    if (last == std::string::npos || last + 1 == name.size()) {
        return std::nullopt;
    }
    const size_t digits = name.size() - last - 1;
    // Ten digits are enough for UINT32_MAX and cannot overflow the 64-bit sum below. "Port07" is
    // refused because firstFreeName would write 7 as "Port7".
    if (digits > 10 || (digits > 1 && name[last + 1] == '0')) {
        return std::nullopt;
    }
    uint64_t number = 0;
    for (size_t i = last + 1; i < name.size(); ++i) {
        number = number * 10 + static_cast<uint64_t>(name[i] - '0');
    }
    if (number > UINT32_MAX) {
        return std::nullopt;
    }
    return NumberedName{name.substr(0, last + 1), number};
}

}  // namespace

bool DeviceNameLess::operator()(const Device* a, const Device* b) const {
    return naturalCompare(a->name, b->name) < 0;
}

bool DeviceNameLess::operator()(const Device* a, const std::string& b) const {
    return naturalCompare(a->name, b) < 0;
}

bool DeviceNameLess::operator()(const std::string& a, const Device* b) const {
    return naturalCompare(a, b->name) < 0;
}

std::pair<DeviceSet::iterator, bool> DeviceSet::insert(Device* device) {
    auto inserted = ordered_.insert(device);
    // When an equal name is already present nothing was inserted, and the index already reflects
    // the set.
    if (inserted.second) {
        try {
            indexName(device->name);
        } catch (...) {
            ordered_.erase(inserted.first);
            throw;
        }
    }
    return inserted;
}

size_t DeviceSet::erase(Device* device) {
    // The search goes by name, so it finds the entry whose name compares equal, even if that is
    // another object.
    const auto found = ordered_.find(device);
    if (found == ordered_.end()) {
        return 0;
    }
    erase(found);
    return 1;
}

DeviceSet::iterator DeviceSet::erase(iterator at) {
    // The name has to be read first: erasing invalidates the iterator.
    unindexName((*at)->name);
    return ordered_.erase(at);
}

void DeviceSet::swap(DeviceSet& other) noexcept {
    ordered_.swap(other.ordered_);
    numbersInUse_.swap(other.numbersInUse_);
}

void DeviceSet::clear() {
    ordered_.clear();
    numbersInUse_.clear();
}

DeviceSet::Ordered DeviceSet::release() {
    Ordered released;
    released.swap(ordered_);
    numbersInUse_.clear();
    return released;
}

void DeviceSet::adopt(Ordered devices) {
    // The previous devices move into the parameter and are dropped, not deleted, on return.
    ordered_.swap(devices);
    numbersInUse_.clear();
    for (const Device* device : ordered_) {
        indexName(device->name);
    }
}

void DeviceSet::indexName(const std::string& name) {
    const std::optional<NumberedName> numbered = numberedName(name);
    if (!numbered) {
        return;
    }
    const uint64_t n = numbered->number;
    Runs& runs = numbersInUse_[numbered->stem];
    // `next` is the first run starting after n, so only the run before it can contain or touch n.
    // With runs 0-2 and 3-5 (ends excluded), adding 2 extends the first to 3, which meets the
    // second and merges into 0-5.
    auto next = runs.upper_bound(n);
    if (next != runs.begin()) {
        auto previous = std::prev(next);
        if (previous->second > n) {
            return;  // already there
        }
        if (previous->second == n) {
            previous->second = n + 1;
            if (next != runs.end() && next->first == n + 1) {
                previous->second = next->second;
                runs.erase(next);
            }
            return;
        }
    }
    uint64_t end = n + 1;
    if (next != runs.end() && next->first == n + 1) {
        end = next->second;
        runs.erase(next);
    }
    runs.emplace(n, end);
}

void DeviceSet::unindexName(const std::string& name) {
    const std::optional<NumberedName> numbered = numberedName(name);
    if (!numbered) {
        return;
    }
    const auto stem = numbersInUse_.find(numbered->stem);
    if (stem == numbersInUse_.end()) {
        return;
    }
    const uint64_t n = numbered->number;
    Runs& runs = stem->second;
    auto containing = runs.upper_bound(n);
    if (containing == runs.begin()) {
        return;
    }
    --containing;
    const uint64_t first = containing->first;
    const uint64_t end = containing->second;
    if (end <= n) {
        return;
    }
    // Removing 3 from the run 0-5 leaves 0-3 and 4-5; removing a number at either edge leaves one
    // shorter run.
    runs.erase(containing);
    if (first < n) {
        runs.emplace(first, n);
    }
    if (n + 1 < end) {
        runs.emplace(n + 1, end);
    }
    // firstFreeName reads a stem's first run without checking that there is one, so an empty entry
    // must not stay.
    if (runs.empty()) {
        numbersInUse_.erase(stem);
    }
}

bool DeviceSet::named(const std::string& name) const {
    return ordered_.find(name) != ordered_.end();
}

std::string DeviceSet::firstFreeName(const std::string& stem) const {
    if (indexedStem(stem)) {
        uint64_t first = 0;
        const auto runs = numbersInUse_.find(stem);
        // Runs 0-3 and 5-6 give 3, the end of the first run. If the first run starts above 0,
        // number 0 itself is free.
        if (runs != numbersInUse_.end() && runs->second.begin()->first == 0) {
            first = runs->second.begin()->second;
        }
        // When every 32-bit number is taken, `first` is 4294967296, which 64 bits hold without
        // wrapping, and the search falls through to the loop.
        if (first <= UINT32_MAX) {
            return stem + std::to_string(first);
        }
    }
    // Names of digits alone, and an empty stem, are tried number by number.
    for (unsigned number = 0;; ++number) {
        std::string candidate = stem + std::to_string(number);
        if (!named(candidate)) {
            return candidate;
        }
    }
}
