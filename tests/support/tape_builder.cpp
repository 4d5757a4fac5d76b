// T64 tape archives for tests.
#include "support/tape_builder.h"

#include "support/little_endian.h"

#include <algorithm>

namespace tvx::test {
namespace {

// Setters and add calls only record what the tape should hold, and build() turns that into bytes:
// header, slot table, then each file's data. The setters can come in any order, while the order of
// the add calls fixes both slot and data order. Overrides change the fields written, though a
// larger slot count also lengthens the table.
constexpr std::size_t HeaderSize = 64;
constexpr std::size_t SlotSize = 32;
constexpr std::size_t SignatureField = 32;
constexpr std::size_t NameField = 24;
constexpr std::size_t FileNameField = 16;
constexpr std::uint16_t Version = 0x0101;
constexpr char Padding = ' ';

// Appends exactly `width` bytes, cutting longer text, so the fields after it keep their offsets.
void putText(std::vector<std::uint8_t> &out, std::string_view text,
             std::size_t width, char padding) {
  for (std::size_t i = 0; i < width; ++i)
    out.push_back(
        static_cast<std::uint8_t>(i < text.size() ? text[i] : padding));
}

} // namespace

TapeBuilder::TapeBuilder() = default;

TapeBuilder &TapeBuilder::signature(std::string_view text) {
  signature_ = text;
  return *this;
}

TapeBuilder &TapeBuilder::tapeName(std::string_view petscii) {
  name_ = petscii;
  return *this;
}

TapeBuilder &TapeBuilder::slotCount(std::uint16_t count) {
  slotCount_ = count;
  return *this;
}

TapeBuilder &TapeBuilder::usedCount(std::uint16_t count) {
  usedCount_ = count;
  return *this;
}

TapeBuilder &TapeBuilder::add(TapeFile file) {
  files_.push_back(std::move(file));
  return *this;
}

TapeBuilder &TapeBuilder::addFree() {
  // Without the explicit offset, build() would write the current data position here.
  return add(
      {.entryType = 0, .fileType = 0, .start = 0, .end = 0, .offset = 0});
}

TapeBuilder &TapeBuilder::addFiles(unsigned count) {
  for (unsigned i = 1; i <= count; ++i) {
    // With its load address, i blocks.
    add({.name = "FILE" + std::to_string(i), .length = 254 * i - 2});
  }
  return *this;
}

std::vector<std::uint8_t> TapeBuilder::build() const {
  std::size_t used = 0;
  for (const TapeFile &file : files_)
    used += file.entryType != 0 ? 1 : 0;
  // An override below the number of files drops no slot: slotCount(1) with three files writes 1
  // but lays out three.
  std::size_t slots =
      std::max<std::size_t>({files_.size(), slotCount_.value_or(0), 1});
  std::vector<std::uint8_t> out;
  putText(out, signature_, SignatureField, '\0');
  put16(out, Version);
  put16(out, slotCount_.value_or(static_cast<std::uint16_t>(slots)));
  put16(out, usedCount_.value_or(static_cast<std::uint16_t>(used)));
  put16(out, 0); // reserved
  putText(out, name_, NameField, Padding);
  // The header is already 64 bytes here, so this adds only zeroed slots; with three, data starts
  // at 160.
  out.resize(HeaderSize + slots * SlotSize, 0);
  for (std::size_t i = 0; i < files_.size(); ++i) {
    const TapeFile &file = files_[i];
    std::vector<std::uint8_t> slot;
    slot.push_back(file.entryType);
    slot.push_back(file.fileType);
    put16(slot, file.start);
    // The sum wraps at 16 bits.
    put16(slot, file.end.value_or(
                    static_cast<std::uint16_t>(file.start + file.length)));
    put16(slot, 0);
    // Read before this file's data is appended, so it is the position of its first byte.
    put32(slot, file.offset.value_or(static_cast<std::uint32_t>(out.size())));
    put32(slot, 0);
    putText(slot, file.name, FileNameField, Padding);
    std::copy(slot.begin(), slot.end(),
              out.begin() +
                  static_cast<std::ptrdiff_t>(HeaderSize + i * SlotSize));
    // The file's index shifts the pattern, so neighbours differ: file 1 starts 1, 8, 15.
    for (std::size_t b = 0; b < file.length; ++b)
      out.push_back(static_cast<std::uint8_t>(b * 7 + i));
  }
  return out;
}

} // namespace tvx::test
