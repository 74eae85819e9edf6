// OwnedArray<T>: a heap array that carries its own element count. Used for the lookup tables and
// the per-instance track arrays, which are sized once (or grown rarely) and then only indexed.
// A refused allocation never throws: the array stays as it was and resize reports false, so a
// table constructed with a count holds that count only when its memory could be had.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>

template <typename T>
class OwnedArray {
  public:
    OwnedArray() = default;
    explicit OwnedArray(int count) { resize(count); }

    // Replaces the contents by `count` zero-filled elements (no element is kept). False, with the
    // array left as it was, when the memory is refused.
    bool resize(int count) {
        if (count < 0) count = 0;
        T* made = nullptr;
        if (count > 0) {
            made = new (std::nothrow) T[static_cast<std::size_t>(count)]();
            if (!made) return false;
        }
        items_.reset(made);
        count_ = count;
        return true;
    }
    void release() {
        items_.reset();
        count_ = 0;
    }
    void swap(OwnedArray& other) noexcept {
        items_.swap(other.items_);
        std::swap(count_, other.count_);
    }

    int count() const { return count_; }
    T* data() { return items_.get(); }
    const T* data() const { return items_.get(); }
    T& operator[](int i) { return items_[static_cast<std::size_t>(i)]; }
    const T& operator[](int i) const { return items_[static_cast<std::size_t>(i)]; }

  private:
    std::unique_ptr<T[]> items_;
    int count_ = 0;
};
