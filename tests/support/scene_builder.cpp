// Lynx, Arkive and PC64 layouts, as their packers write them.
#include "support/scene_builder.h"

#include <algorithm>

namespace tvx::test {
namespace {

// Builds three kinds of archive in memory from a list of file descriptions, making up the contents
// from each file's length and name. The two multi-file layouts put a directory first, fill it with
// zeros to a whole number of 254-byte blocks, then append the data in the same order as the
// entries, so a reader finds each file by adding up block counts. The third holds a single file
// behind a fixed header.
constexpr std::size_t BlockBytes = 254;
constexpr std::uint8_t Cr = 0x0D;

// Always 16 bytes: a longer name is cut, a shorter one keeps `pad` in the rest.
Bytes paddedName(const std::string &name, std::uint8_t pad) {
  Bytes bytes(16, pad);
  std::copy_n(name.begin(), std::min<std::size_t>(name.size(), 16),
              bytes.begin());
  return bytes;
}

void line(Bytes &out, const std::string &text) {
  out.insert(out.end(), text.begin(), text.end());
  out.push_back(Cr);
}

/// A number line: the number between blanks. Built a piece at a time:
/// GCC 12 warns of a concatenation of temporaries here.
void numberLine(Bytes &out, std::size_t number, bool first = false) {
  std::string text(first ? 0 : 1, ' ');
  text.append(std::to_string(number)).push_back(' ');
  line(out, text);
}

// Rounds up: 0 bytes take 0 blocks, 254 take 1, 255 take 2.
std::size_t blocksOf(std::size_t length) {
  return (length + BlockBytes - 1) / BlockBytes;
}

// The pattern depends only on the length of the name and the position, so the same description
// gives the same bytes each time.
Bytes dataOf(const SceneFile &file) {
  Bytes data(file.length);
  for (std::size_t i = 0; i < data.size(); ++i)
    data[i] = static_cast<std::uint8_t>(i * 3 + file.name.size());
  return data;
}

} // namespace

Bytes lynxOf(const std::vector<SceneFile> &files, const LynxOptions &options) {
  Bytes out;
  if (options.stub) {
    // 10 SYS... as the packer's stub, ended by three zero bytes and a CR.
    out = {0x01, 0x08, 0x0B, 0x08, 0x0A, 0x00, 0x9E, '2',
           '0',  '6',  '1',  0,    0,    0,    Cr};
  }
  Bytes entries;
  // A claimed count changes only the number written; entries and data still follow `files`.
  const std::size_t count = options.claimedCount >= 0
                                ? static_cast<std::size_t>(options.claimedCount)
                                : files.size();
  numberLine(entries, count);
  for (std::size_t i = 0; i < files.size(); ++i) {
    const SceneFile &file = files[i];
    Bytes name = options.namesAsTheyAre
                     ? Bytes(file.name.begin(), file.name.end())
                     : paddedName(file.name, 0xA0);
    entries.insert(entries.end(), name.begin(), name.end());
    entries.push_back(Cr);
    numberLine(entries, blocksOf(file.length), options.numbersFirst);
    line(entries, std::string(1, file.type));
    if (file.type == 'R')
      numberLine(entries, file.recordSize);
    if (!(options.lastLineMissing && i + 1 == files.size()))
      numberLine(entries, file.length % BlockBytes + 1);
  }
  // The header's size is the directory's, in blocks, counted with it.
  std::size_t blocks = 1;
  // The header states a size that includes its own digits, so each try measures again. If
  // everything comes to 600 bytes, 1 and 2 are too few and 3 (762 bytes) ends the search.
  for (;;) {
    std::string header(1, ' ');
    header.append(std::to_string(blocks))
        .append("  ")
        .append(options.signature);
    std::size_t size = out.size() + header.size() + 1 + entries.size();
    if (blocksOf(size) <= blocks) {
      line(out, header);
      break;
    }
    ++blocks;
  }
  out.insert(out.end(), entries.begin(), entries.end());
  // Only ever grows `out`, as the loop ended with room for all of it.
  out.resize(blocks * BlockBytes, 0);
  for (const SceneFile &file : files) {
    Bytes data = dataOf(file);
    data.resize(blocksOf(file.length) * BlockBytes, 0);
    out.insert(out.end(), data.begin(), data.end());
  }
  return out;
}

Bytes arkiveOf(const std::vector<SceneFile> &files, bool padded) {
  // The count is a single byte, so the list must not exceed 255 files.
  Bytes out = {static_cast<std::uint8_t>(files.size())};
  for (const SceneFile &file : files) {
    out.push_back(file.typeByte);
    out.push_back(static_cast<std::uint8_t>(file.length % BlockBytes + 2));
    Bytes name = paddedName(file.name, 0xA0);
    out.insert(out.end(), name.begin(), name.end());
    out.resize(out.size() + 9, 0); // the rest of a directory slot
    std::size_t blocks = blocksOf(file.length);
    out.push_back(static_cast<std::uint8_t>(blocks));
    out.push_back(static_cast<std::uint8_t>(blocks >> 8));
  }
  // An entry takes 29 bytes: 144 files need 1 + 144 * 29 = 4177, filled up to 17 blocks or 4318.
  out.resize(blocksOf(out.size()) * BlockBytes, 0);
  for (std::size_t i = 0; i < files.size(); ++i) {
    Bytes data = dataOf(files[i]);
    // Every file but the last must fill its blocks, or the next would start off a block boundary.
    if (padded || i + 1 < files.size())
      data.resize(blocksOf(files[i].length) * BlockBytes, 0);
    out.insert(out.end(), data.begin(), data.end());
  }
  return out;
}

Bytes pc64Of(const std::string &name, std::size_t length,
             std::uint8_t recordSize) {
  Bytes out = {'C', '6', '4', 'F', 'i', 'l', 'e', 0};
  Bytes padded = paddedName(name, 0);
  out.insert(out.end(), padded.begin(), padded.end());
  // Ends the name even when it fills all 16 bytes; with the record size the header comes to 26
  // bytes.
  out.push_back(0);
  out.push_back(recordSize);
  for (std::size_t i = 0; i < length; ++i)
    out.push_back(static_cast<std::uint8_t>(i));
  return out;
}

} // namespace tvx::test
