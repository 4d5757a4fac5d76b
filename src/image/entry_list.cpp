// Entries found one after another, walked as a disk's slots are.
#include "image/entry_list.h"

#include <algorithm>
#include <array>
#include <optional>

namespace tvx {
namespace {

/// One entry looked for ahead of the walk, so that it knows whether it has
/// ended before it reads a group.
class EntryDirectory final : public Directory {
public:
  explicit EntryDirectory(EntrySource &source) : source_(source) {
    ahead_ = source_.next(entry_);
  }
  bool ended() const override { return !ahead_; }
  SlotGroup next() override {
    // Decoded where they are listed from: only the one looked ahead for
    // is copied.
    SlotGroup group;
    group.slots[0] = entry_;
    std::span<DirectoryEntry> rest = std::span(group.slots).subspan(1);
    group.count = 1 + source_.nextEntries(rest);
    if (group.count < SlotsPerSector) {
      ahead_ = false;
      return group;
    }
    entry_ = DirectoryEntry{};
    ahead_ = source_.next(entry_);
    return group;
  }

private:
  EntrySource &source_;
  DirectoryEntry entry_{};
  bool ahead_ = false;
};

class EntriesReader final : public ImageReader {
public:
  explicit EntriesReader(std::unique_ptr<EntrySource> source)
      : source_(std::move(source)) {}

  DiskHeader readHeader() override {
    directory_.emplace(*source_);
    DiskHeader header;
    header.freeBlocks.reset();
    header.hasId = false;
    return header;
  }
  Directory &directory() override { return *directory_; }
  void close() override { source_->close(); }

private:
  std::unique_ptr<EntrySource> source_;
  std::optional<EntryDirectory> directory_;
};

} // namespace

void decodePaddedName(std::span<const std::uint8_t> bytes,
                      DirectoryEntry &entry) {
  // Bytes past the name are 00, which leave nothing.
  std::array<std::uint8_t, SlotNameLength> padded;
  padded.fill(0);
  std::copy(bytes.begin(),
            bytes.begin() + static_cast<std::ptrdiff_t>(
                                std::min(bytes.size(), SlotNameLength)),
            padded.begin());
  decodeName(padded, entry);
}

std::unique_ptr<ImageReader> readEntries(std::unique_ptr<EntrySource> source) {
  return std::make_unique<EntriesReader>(std::move(source));
}

} // namespace tvx
