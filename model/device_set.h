#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>

class Device;

// Orders devices by name with the natural name order (digit runs compare by value). A name
// alone serves as a search key as well.
struct DeviceNameLess {
    using is_transparent = void;
    bool operator()(const Device* a, const Device* b) const;
    bool operator()(const Device* a, const std::string& b) const;
    bool operator()(const std::string& a, const Device* b) const;
};

// The component's devices in natural name order, with an index of the numbers in use after
// each name stem, so that the naming rule finds the first free "stemN" without trying every
// number in turn. Names must not change while a device is in the set.
class DeviceSet {
  public:
    using Ordered = std::set<Device*, DeviceNameLess>;
    using value_type = Device*;
    using iterator = Ordered::const_iterator;
    using const_iterator = Ordered::const_iterator;
    using const_reverse_iterator = Ordered::const_reverse_iterator;

    std::pair<iterator, bool> insert(Device* device);
    size_t erase(Device* device);
    iterator erase(iterator at);
    iterator find(const Device* key) const { return ordered_.find(const_cast<Device*>(key)); }
    iterator begin() const { return ordered_.begin(); }
    iterator end() const { return ordered_.end(); }
    const_reverse_iterator rbegin() const { return ordered_.rbegin(); }
    const_reverse_iterator rend() const { return ordered_.rend(); }
    size_t size() const { return ordered_.size(); }
    bool empty() const { return ordered_.empty(); }
    void swap(DeviceSet& other) noexcept;
    void clear();

    // Hands the devices over as a plain set (this one is left empty), and takes a plain set
    // over; for the persistence stream, which fills a std::set.
    Ordered release();
    void adopt(Ordered devices);

    // The first of stem + "0", stem + "1", ... that no device in the set is named.
    std::string firstFreeName(const std::string& stem) const;

  private:
    // Runs [first, second) of numbers in use after one stem.
    using Runs = std::map<uint64_t, uint64_t>;

    void indexName(const std::string& name);
    void unindexName(const std::string& name);
    bool named(const std::string& name) const;

    Ordered ordered_;
    std::unordered_map<std::string, Runs> numbersInUse_;
};
