#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

// A sequence that most elements leave empty (attributes, declaration, instructions): one
// pointer while empty, a std::vector once something is stored. It reads and writes like the
// vector it holds, so that an element of a large document stays small.
template <class T>
class SparseList {
  public:
    using value_type = T;
    using size_type = size_t;
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;
    using reference = T&;
    using const_reference = const T&;

    SparseList() = default;
    SparseList(std::initializer_list<T> items) { assign(std::vector<T>(items)); }
    SparseList(const SparseList& other) { assign(other.items()); }
    SparseList(SparseList&& other) noexcept = default;
    SparseList& operator=(const SparseList& other) {
        if (this != &other) {
            assign(other.items());
        }
        return *this;
    }
    SparseList& operator=(SparseList&& other) noexcept = default;
    SparseList& operator=(std::vector<T> items) {
        assign(std::move(items));
        return *this;
    }
    SparseList& operator=(std::initializer_list<T> items) {
        assign(std::vector<T>(items));
        return *this;
    }

    bool empty() const { return items_ == nullptr || items_->empty(); }
    size_t size() const { return items_ == nullptr ? 0 : items_->size(); }

    iterator begin() { return mutableItems().begin(); }
    iterator end() { return mutableItems().end(); }
    const_iterator begin() const { return items().begin(); }
    const_iterator end() const { return items().end(); }

    T& operator[](size_t i) { return (*items_)[i]; }
    const T& operator[](size_t i) const { return (*items_)[i]; }
    T& front() { return items_->front(); }
    const T& front() const { return items_->front(); }
    T& back() { return items_->back(); }
    const T& back() const { return items_->back(); }

    void push_back(T item) { vector().push_back(std::move(item)); }
    template <class... Args>
    T& emplace_back(Args&&... args) {
        return vector().emplace_back(std::forward<Args>(args)...);
    }
    void clear() { items_.reset(); }

    // The held vector, created when there is none (for code that fills a std::vector).
    std::vector<T>& vector() {
        if (items_ == nullptr) {
            items_ = std::make_unique<std::vector<T>>();
        }
        return *items_;
    }
    const std::vector<T>& items() const {
        static const std::vector<T> none;
        return items_ == nullptr ? none : *items_;
    }

    friend bool operator==(const SparseList& a, const SparseList& b) {
        return a.items() == b.items();
    }
    friend bool operator==(const SparseList& a, const std::vector<T>& b) { return a.items() == b; }

  private:
    // An empty list iterates over a shared empty vector, which nothing ever changes.
    std::vector<T>& mutableItems() {
        static std::vector<T> none;
        return items_ == nullptr ? none : *items_;
    }

    void assign(std::vector<T> items) {
        if (items.empty()) {
            items_.reset();
        } else {
            items_ = std::make_unique<std::vector<T>>(std::move(items));
        }
    }

    std::unique_ptr<std::vector<T>> items_;
};
