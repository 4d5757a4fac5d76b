// Any bytes as a G64 file: every sector of tracks 1 to 42 reads as 256
// bytes, decoded or zero, and nothing past the decoded image is given.
#include "image/g64.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data,
                                      std::size_t size) {
  using namespace tvx;
  G64Source source(std::vector<std::uint8_t>(data, data + size));
  const std::uint64_t end = source.size();
  if (end != G64Layout.sectorCount() * SectorSize)
    std::abort();
  SectorBytes sector;
  for (std::uint64_t at = 0; at < end; at += SectorSize)
    if (source.readAt(at, sector) != SectorSize)
      std::abort();
  if (source.readAt(end, sector) != 0)
    std::abort();
  // The bytes as one track's GCR, whatever track the fuzzer says.
  unsigned track = size ? data[0] % 44 : 1;
  decodeGcrTrack(std::span(data, size), track, 21);
  return 0;
}
