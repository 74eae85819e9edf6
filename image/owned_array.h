// OwnedArray<T>: a heap array that carries its own element count. Used for the lookup tables and
// the per-instance track arrays, which are sized once (or grown rarely) and then only indexed.
#pragma once

#include <cstddef>
#include <memory>

template <typename T>
class OwnedArray {
  public:
    OwnedArray() = default;
    explicit OwnedArray(int count) { resize(count); }

    // Replaces the contents by `count` zero-filled elements (no element is kept).
    void resize(int count) {
        if (count < 0) count = 0;
        items_ = count > 0 ? std::make_unique<T[]>(static_cast<std::size_t>(count)) : nullptr;
        count_ = count;
    }
    void release() {
        items_.reset();
        count_ = 0;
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
