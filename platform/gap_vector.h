#pragma once
// A sequence with a vector's random access that keeps a gap of unused elements where it was last
// changed: erasing or inserting moves only the elements between the gap and that place. A burst of
// erasures that walks through the sequence (the selected rows of a list, removed last first) thus
// costs each erasure the distance to the one before it, where a vector moves every element after
// it. Elements are default-constructible and movable; an erased one is left default-constructed
// in the gap. Not thread-safe.

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <type_traits>
#include <utility>
#include <vector>

template <class T>
class GapVector {
public:
    template <bool Const>
    class Iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = std::conditional_t<Const, const T*, T*>;
        using reference = std::conditional_t<Const, const T&, T&>;
        using Owner = std::conditional_t<Const, const GapVector, GapVector>;

        Iterator() = default;
        Iterator(Owner* owner, std::size_t index) : owner_(owner), index_(index) {}
        // A mutable iterator converts to a const one.
        operator Iterator<true>() const requires(!Const) { return {owner_, index_}; }

        reference operator*() const { return (*owner_)[index_]; }
        pointer operator->() const { return &(*owner_)[index_]; }
        reference operator[](difference_type n) const { return *(*this + n); }
        Iterator& operator++() { return *this += 1; }
        Iterator operator++(int) {
            Iterator was = *this;
            ++*this;
            return was;
        }
        Iterator& operator--() { return *this -= 1; }
        Iterator operator--(int) {
            Iterator was = *this;
            --*this;
            return was;
        }
        Iterator& operator+=(difference_type n) {
            index_ = static_cast<std::size_t>(static_cast<difference_type>(index_) + n);
            return *this;
        }
        Iterator& operator-=(difference_type n) { return *this += -n; }
        friend Iterator operator+(Iterator it, difference_type n) { return it += n; }
        friend Iterator operator+(difference_type n, Iterator it) { return it += n; }
        friend Iterator operator-(Iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const Iterator& a, const Iterator& b) {
            return static_cast<difference_type>(a.index_) - static_cast<difference_type>(b.index_);
        }
        friend bool operator==(const Iterator& a, const Iterator& b) {
            return a.index_ == b.index_;
        }
        friend auto operator<=>(const Iterator& a, const Iterator& b) {
            return a.index_ <=> b.index_;
        }
        std::size_t Index() const { return index_; }

    private:
        Owner* owner_ = nullptr;
        std::size_t index_ = 0;
    };
    using iterator = Iterator<false>;
    using const_iterator = Iterator<true>;

    std::size_t size() const { return storage_.size() - GapLength(); }
    bool empty() const { return size() == 0; }
    T& operator[](std::size_t i) { return storage_[Physical(i)]; }
    const T& operator[](std::size_t i) const { return storage_[Physical(i)]; }
    T& back() { return (*this)[size() - 1]; }
    const T& back() const { return (*this)[size() - 1]; }
    iterator begin() { return {this, 0}; }
    iterator end() { return {this, size()}; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    void push_back(T value) { insert(end(), std::move(value)); }
    iterator insert(const_iterator at, T value) {
        const std::size_t i = at.Index();
        if (GapLength() == 0) {
            storage_.insert(storage_.begin() + static_cast<std::ptrdiff_t>(i), std::move(value));
            gapStart_ = gapEnd_ = storage_.size();
        } else {
            MoveGap(i);
            storage_[gapStart_++] = std::move(value);
        }
        return {this, i};
    }
    iterator erase(const_iterator at) {
        const std::size_t i = at.Index();
        MoveGap(i);
        storage_[gapEnd_++] = T();
        return {this, i};
    }
    void clear() {
        storage_.clear();
        gapStart_ = gapEnd_ = 0;
    }

private:
    std::size_t GapLength() const { return gapEnd_ - gapStart_; }
    std::size_t Physical(std::size_t i) const { return i < gapStart_ ? i : i + GapLength(); }
    // Puts the gap's start at index i, moving the elements between.
    void MoveGap(std::size_t i) {
        const std::size_t length = GapLength();
        if (length == 0) {
            gapStart_ = gapEnd_ = i;
        } else if (i < gapStart_) {
            std::move_backward(storage_.begin() + static_cast<std::ptrdiff_t>(i),
                               storage_.begin() + static_cast<std::ptrdiff_t>(gapStart_),
                               storage_.begin() + static_cast<std::ptrdiff_t>(gapEnd_));
            gapStart_ = i;
            gapEnd_ = i + length;
        } else if (i > gapStart_) {
            std::move(storage_.begin() + static_cast<std::ptrdiff_t>(gapEnd_),
                      storage_.begin() + static_cast<std::ptrdiff_t>(i + length),
                      storage_.begin() + static_cast<std::ptrdiff_t>(gapStart_));
            gapStart_ = i;
            gapEnd_ = i + length;
        }
    }

    std::vector<T> storage_;
    std::size_t gapStart_ = 0;  // [gapStart_, gapEnd_) of storage_ holds no element
    std::size_t gapEnd_ = 0;
};
