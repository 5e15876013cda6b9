#pragma once
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace grell {

// A zero-filled array that only grows its storage: shrinking keeps the
// capacity, growing takes fresh zeroed storage and keeps the old contents.
// Throws std::bad_alloc when the storage cannot be had.
template <class T>
class ResizableBuffer {
public:
    ResizableBuffer() = default;
    ~ResizableBuffer() { std::free(data_); }
    ResizableBuffer(const ResizableBuffer&) = delete;
    ResizableBuffer& operator=(const ResizableBuffer&) = delete;

    void resize(int32_t m)
    {
        if (capacity_ >= m) {
            size_ = m;
            return;
        }
        T* fresh = nullptr;
        if (m > 0) {
            fresh = static_cast<T*>(std::calloc(size_t(m), sizeof(T)));
            if (!fresh) throw std::bad_alloc();
        }
        const int32_t keep = size_ < m ? size_ : m;
        if (keep > 0) std::memcpy(fresh, data_, size_t(keep) * sizeof(T));
        std::free(data_);
        data_ = fresh;
        size_ = capacity_ = m;
    }

    // Gives the storage back, for the large transient arrays of one block.
    void release()
    {
        std::free(data_);
        data_ = nullptr;
        size_ = capacity_ = 0;
    }

    T* data() { return data_; }
    const T* data() const { return data_; }
    T& operator[](int64_t i) { return data_[i]; }
    const T& operator[](int64_t i) const { return data_[i]; }
    int32_t size() const { return size_; }

private:
    T* data_ = nullptr;
    int32_t size_ = 0;
    int32_t capacity_ = 0;
};

} // namespace grell
