// Raw inflate through zlib, a chunk of the file at a time.
#include "archive/inflate.h"

#include <algorithm>
#include <array>
#include <zlib.h>

namespace tvx {
namespace {

constexpr std::size_t ReadChunk = 64 * 1024;
// No window bits of a header: the data is raw deflate, its wrapper ours.
constexpr int RawDeflate = -MAX_WBITS;

/// The most a content may grow to: one byte past the limit tells that it
/// is too long, and the run's budget may end it sooner.
std::size_t ceilingFor(const InflateBudget &budget) {
  return std::min(ContentLimit + 1, budget.left());
}

/// Marks what a content came to, and spends it from the budget. A content
/// `cut` at its ceiling was not all there is of it.
Content finish(std::vector<std::uint8_t> bytes, bool cut,
               InflateBudget &budget) {
  Content content;
  content.passedOver = cut || bytes.size() > ContentLimit;
  budget.spend(bytes.size());
  content.bytes = std::move(bytes);
  return content;
}

/// Ends zlib's stream on every way out.
struct Inflater {
  z_stream stream{};
  bool ready = false;
  Inflater() { ready = inflateInit2(&stream, RawDeflate) == Z_OK; }
  ~Inflater() {
    if (ready)
      inflateEnd(&stream);
  }
  Inflater(const Inflater &) = delete;
  Inflater &operator=(const Inflater &) = delete;
};

} // namespace

Content inflateRaw(ByteSource &source, std::uint64_t offset,
                   std::uint64_t length, InflateBudget &budget) {
  std::vector<std::uint8_t> out;
  const std::size_t ceiling = ceilingFor(budget);
  Inflater inflater;
  if (!inflater.ready || ceiling == 0)
    return finish(std::move(out), true, budget);
  z_stream &z = inflater.stream;
  std::array<std::uint8_t, ReadChunk> in;
  std::uint64_t read = 0;
  bool inputDone = false;
  bool ended = false;
  while (out.size() < ceiling) {
    if (z.avail_in == 0 && !inputDone) {
      std::size_t want = static_cast<std::size_t>(
          std::min<std::uint64_t>(in.size(), length - read));
      std::size_t got =
          want == 0 ? 0
                    : source.readAt(offset + read, std::span(in.data(), want));
      read += got;
      inputDone = got == 0; // cut off: what comes out now is the content
      z.next_in = in.data();
      z.avail_in = static_cast<uInt>(got);
    }
    // Room to grow in steps, never past the ceiling.
    std::size_t used = out.size();
    std::size_t room =
        std::min(ceiling - used, std::max<std::size_t>(used, ReadChunk));
    out.resize(used + room);
    z.next_out = out.data() + used;
    z.avail_out = static_cast<uInt>(room);
    int status = inflate(&z, Z_NO_FLUSH);
    std::size_t produced = room - z.avail_out;
    out.resize(used + produced);
    if (status == Z_STREAM_END) {
      ended = true;
      break;
    }
    // No way on: the input has run out, or the data is damaged. What came
    // before stays.
    if ((status == Z_BUF_ERROR && inputDone) ||
        (status != Z_OK && status != Z_BUF_ERROR))
      break;
  }
  return finish(std::move(out), !ended && out.size() >= ceiling, budget);
}

Content copyStored(ByteSource &source, std::uint64_t offset,
                   std::uint64_t length, InflateBudget &budget) {
  std::uint64_t wanted = std::min<std::uint64_t>(length, ceilingFor(budget));
  std::vector<std::uint8_t> out(static_cast<std::size_t>(wanted));
  out.resize(out.empty() ? 0 : source.readAt(offset, out));
  return finish(std::move(out), wanted < length, budget);
}

} // namespace tvx
