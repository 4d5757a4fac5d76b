// A T64 tape archive: its name, and the directory of its file slots, each
// shown as a 1541 would list the file it holds.
#pragma once

#include "image/image_reader.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace tvx {

/// Whether a file's first bytes are a T64's: "C64" and then "TAPE" in any
/// letter case within the first 32 bytes.
bool isT64(std::span<const std::uint8_t> start);

/// A tape's header line is its 24-byte name, with no ID and no DOS type and
/// no free-block line. Its slots are those the header counts (0 counting as
/// 1) that start within the file; a slot with entry type 0 is free and
/// shows nothing. A file's blocks are those a 1541 would need for it: its
/// length from the start and end addresses, cut to the bytes the file
/// holds from its data offset up to the next file's, or to the end.
class TapeReader final : public ImageReader {
public:
  explicit TapeReader(std::unique_ptr<ByteSource> file)
      : file_(std::move(file)), directory_(*this) {}
  TapeReader(const TapeReader &) = delete;
  TapeReader &operator=(const TapeReader &) = delete;

  DiskHeader readHeader() override;
  Directory &directory() override { return directory_; }
  void close() override { file_->close(); }

private:
  class Slots final : public Directory {
  public:
    explicit Slots(const TapeReader &tape) : tape_(tape) {}
    bool ended() const override { return next_ >= tape_.slotCount_; }
    SlotGroup next() override;

  private:
    const TapeReader &tape_;
    std::size_t next_ = 0;
  };

  /// Each file's bytes from its data offset to the next file's data or
  /// the end of the file.
  void findHeldBytes();
  /// The same in one pass where the data lie in slot order; false where
  /// they do not, and then the other way decides every file's again.
  bool findHeldInSlotOrder();
  /// The same for data in any order, taken in the order of their offsets.
  void findHeldInDataOrder();
  bool isFile(std::size_t slot) const;
  std::uint64_t offsetOf(std::size_t slot) const;
  /// The bytes from `offset` to `bound`, cut at the end of the file.
  std::uint32_t heldUpTo(std::uint64_t offset, std::uint64_t bound) const;
  void decodeSlot(std::size_t index, DirectoryEntry &entry) const;

  std::unique_ptr<ByteSource> file_;
  Slots directory_;
  std::uint64_t fileEnd_ = 0;
  std::size_t slotCount_ = 0;
  // slotCount_ slots, zeros past the file; not zeroed first, as read
  std::unique_ptr<std::uint8_t[]> slots_;
  std::vector<std::uint32_t> held_; // each file's bytes, when not in order
};

} // namespace tvx
