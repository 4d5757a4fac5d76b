// Bytes held in memory that grow without being zeroed first: a content is
// inflated into one, and the room it grows into is never filled twice.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <span>
#include <vector>

namespace tvx {

class ByteBuffer {
public:
  ByteBuffer() = default;
  explicit ByteBuffer(const std::vector<std::uint8_t> &bytes) {
    grow(bytes.size());
    if (!bytes.empty())
      std::copy(bytes.begin(), bytes.end(), data_.get());
    size_ = bytes.size();
  }

  std::uint8_t *data() { return data_.get(); }
  const std::uint8_t *data() const { return data_.get(); }
  std::size_t size() const { return size_; }
  std::size_t capacity() const { return capacity_; }
  std::span<const std::uint8_t> bytes() const { return {data_.get(), size_}; }

  /// Room for `capacity` bytes, keeping those held; a large buffer grows
  /// where it lies, so its bytes are seldom copied.
  void grow(std::size_t capacity) {
    if (capacity <= capacity_)
      return;
    void *moved = std::realloc(data_.get(), capacity);
    if (!moved)
      throw std::bad_alloc();
    data_.release();
    data_.reset(static_cast<std::uint8_t *>(moved));
    capacity_ = capacity;
  }

  /// Sets how many of the bytes count; those added hold what they held.
  void resize(std::size_t size) {
    grow(size);
    size_ = size;
  }

private:
  struct Free {
    void operator()(std::uint8_t *bytes) const { std::free(bytes); }
  };
  std::unique_ptr<std::uint8_t, Free> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

} // namespace tvx
