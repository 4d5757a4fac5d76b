// The PC64 header: signature, name, record size; the file's bytes after it.
#include "image/pc64.h"

#include "base/starts_with.h"

#include <array>

namespace tvx {
namespace {

// Lists a PC64 file as a directory with a single entry. The signature test looks only at the
// leading bytes; the reader wraps the file in an entry source that settles the type from the file
// name at once, then reads the header when the entry is asked for.
constexpr std::uint8_t Pc64Signature[] = {'C', '6', '4', 'F', 'i', 'l', 'e', 0};
constexpr std::size_t NameAt = 8, NameBytes = 16;
constexpr std::size_t RecordSizeAt = 0x19;
constexpr std::size_t HeaderSize = 26;
// A relative file's side sectors: one for each 120 data blocks or part.
constexpr std::uint32_t BlocksPerSideSector = 120;
// ".", a type letter and two digits.
constexpr std::size_t TypeEndingLength = 4;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

/// The type the name's ending gives; empty where it has none.
std::string_view typeOfName(std::string_view name) {
  if (name.size() < TypeEndingLength)
    return {};
  std::string_view ending = name.substr(name.size() - TypeEndingLength);
  // "GAME.S01" passes and 'S' picks the type; "GAME.PRG" fails on its digits, so the header
  // decides.
  if (ending[0] != '.' || !isDigit(ending[2]) || !isDigit(ending[3]))
    return {};
  return typeTextOfLetter(static_cast<std::uint8_t>(ending[1]));
}

class Pc64Entry final : public EntrySource {
public:
  Pc64Entry(std::unique_ptr<ByteSource> file, std::string_view name)
      : EntrySource(std::move(file)), type_(typeOfName(name)) {}

  bool next(DirectoryEntry &entry) override {
    if (done_)
      return false;
    done_ = true;
    std::array<std::uint8_t, HeaderSize> header{};
    const std::size_t got = bytes().readAt(0, header);
    // Compared before subtracting, as the unsigned difference would wrap: 5 bytes read give no
    // name, 12 give 4 bytes of it.
    const std::size_t nameBytes =
        got > NameAt ? std::min(got - NameAt, NameBytes) : 0;
    decodeShortName(std::span(header).subspan(NameAt, nameBytes), entry);
    std::string_view type = type_;
    // The record size is the header's last byte, so a header cut short falls to PRG.
    if (type.empty())
      type = got > RecordSizeAt && header[RecordSizeAt] != 0 ? "REL" : "PRG";
    entry.typeText = type;
    const std::uint64_t length = bytes().size();
    std::uint32_t blocks =
        length > HeaderSize ? blocksFor(length - HeaderSize) : 0;
    // Rounded up: 120 data blocks add 1, 121 add 2, none add none.
    if (type == "REL")
      blocks += (blocks + BlocksPerSideSector - 1) / BlocksPerSideSector;
    // Capped because the cast alone would turn 65536 blocks into 0.
    entry.blockCount =
        static_cast<std::uint16_t>(std::min<std::uint32_t>(blocks, 0xFFFF));
    return true;
  }

private:
  std::string_view type_;
  bool done_ = false;
};

} // namespace

bool isPc64(std::span<const std::uint8_t> start) {
  return startsWith(start, Pc64Signature);
}

std::unique_ptr<ImageReader> readPc64(std::unique_ptr<ByteSource> file,
                                      std::string_view name) {
  return readEntries(std::make_unique<Pc64Entry>(std::move(file), name));
}

} // namespace tvx
