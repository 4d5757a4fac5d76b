// Slot decoding and the walk over the chain of directory sectors.
#include "image/directory.h"

#include "image/petscii.h"

#include <array>
#include <string_view>

namespace tvx {
namespace {

// Turns directory sectors into decoded slots, one sector per call. A table built at compile time
// maps a type byte to its text, to a skip or to no row; decodeSlot looks the byte up there and
// carries the last text found on to later slots. SectorDirectory::next reads the chain's current
// sector, decodes its slots in order, then passes its link to DirectoryChain::advance, which moves
// on or ends the walk.
struct TypeRow {
  enum class Kind { NoRow, Skip, Text };
  Kind kind = Kind::NoRow;
  std::string_view text;
  bool splat = false;
};

struct TypeRowSource {
  std::uint8_t byte;
  std::string_view text;
};

// Every type byte with a row; the byte 0 alone means skip.
constexpr TypeRowSource TypeRows[] = {
    {0x80, "DEL"},   {0x81, "SEQ"},   {0x82, "PRG"},   {0x83, "USR"},
    {0x84, "REL"},   {0xC0, "DEL<"},  {0xC1, "SEQ<"},  {0xC2, "PRG<"},
    {0xC3, "USR<"},  {0xC4, "REL<"},  {0xC8, "DEL<"},  {0x01, "*SEQ"},
    {0x02, "*PRG"},  {0x03, "*USR"},  {0x04, "*REL"},  {0x40, "*DEL<"},
    {0x41, "*SEQ<"}, {0x42, "*PRG<"}, {0x43, "*USR<"}, {0x44, "*REL<"},
};

constexpr std::uint8_t SkipTypeByte = 0x00;

constexpr std::array<TypeRow, 256> buildTypeTable() {
  // Bytes that no row below names keep the default, NoRow.
  std::array<TypeRow, 256> table{};
  table[SkipTypeByte].kind = TypeRow::Kind::Skip;
  for (const TypeRowSource &row : TypeRows)
    table[row.byte] = {TypeRow::Kind::Text, row.text, row.text.front() == '*'};
  return table;
}

constexpr std::array<TypeRow, 256> TypeTable = buildTypeTable();

} // namespace

std::string_view typeTextOfByte(std::uint8_t typeByte) {
  const TypeRow &row = TypeTable[typeByte];
  return row.kind == TypeRow::Kind::Text ? row.text : std::string_view();
}

DirectoryEntry decodeSlot(std::span<const std::uint8_t, SlotSize> slot,
                          std::string_view &lastTypeText) {
  DirectoryEntry entry;
  const TypeRow &row = TypeTable[slot[SlotTypeOffset]];
  switch (row.kind) {
  case TypeRow::Kind::Skip:
    entry.skip = true;
    break;
  case TypeRow::Kind::Text:
    entry.typeText = row.text;
    entry.splat = row.splat;
    lastTypeText = row.text;
    break;
  case TypeRow::Kind::NoRow:
    // The carried text is left unchanged, and is empty if no earlier slot had a row: 0x05 after a
    // 0x82 slot shows PRG.
    entry.typeText = lastTypeText;
    break;
  }
  decodeName(slot.subspan<SlotNameOffset, SlotNameLength>(), entry);
  // Low byte first: 0x2C and 0x01 give 0x012C, 300 blocks.
  entry.blockCount = static_cast<std::uint16_t>(
      slot[SlotBlocksLowOffset] | slot[SlotBlocksHighOffset] << 8);
  return entry;
}

void DirectoryChain::advance(SectorLink next) {
  if (!current_)
    return;
  // Marked before the test below, so that a sector linking to itself also ends the chain.
  listed_.set(indexOf(*current_));
  if (endsChain(next) || listed_.test(indexOf(next)))
    current_.reset();
  else
    current_ = next;
}

SlotGroup SectorDirectory::next() {
  SlotGroup group;
  std::optional<SectorLink> at = chain_.current();
  if (!at)
    return group;
  // Every slot is decoded before anything else reads the image.
  const SectorBytes &sector = image_.readSector(*at);
  for (std::size_t n = 0; n < SlotsPerSector; ++n)
    group.slots[n] = decodeSlot(slotOf(sector, n), lastTypeText_);
  group.count = SlotsPerSector;
  // After the last sector this leaves no current one, and ended() turns true.
  chain_.advance(sectorLinkOf(sector));
  return group;
}

} // namespace tvx
