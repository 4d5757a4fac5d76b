// The decoding core alone: header and a full 144-file directory walk from
// an in-memory image to a console that discards what it is given.
#include "console/console_output.h"
#include "console/key_source.h"
#include "console/pointer.h"
#include "kinds/image_set.h"
#include "listing/listing.h"
#include "listing/listing_console.h"
#include "support/image_builder.h"

#include <algorithm>
#include <benchmark/benchmark.h>

namespace {

// Times a complete listing of one in-memory disk image, built once before the loop. Each iteration
// wraps the same bytes in a new source and lists them with stub keys and a stub waiter. The
// console keeps only a running byte count, carried across iterations.
class DiscardingConsole final : public tvx::ConsoleOutput {
public:
  std::size_t bytes = 0;

private:
  void deliver(std::string_view utf8) override { bytes += utf8.size(); }
};

/// Reads from bytes it does not own, so no iteration copies the image.
class ViewSource final : public tvx::ByteSource {
public:
  explicit ViewSource(const std::vector<std::uint8_t> &bytes) : bytes_(bytes) {}
  std::size_t readAt(std::uint64_t offset,
                     std::span<std::uint8_t> out) override {
    // Also keeps the subtraction below from wrapping round.
    if (offset >= bytes_.size())
      return 0;
    // Cut short at the end: of 1000 bytes, 256 asked for at 900 give 100.
    std::size_t n = std::min<std::size_t>(out.size(), bytes_.size() - offset);
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), n,
                out.begin());
    return n;
  }
  std::uint64_t size() override { return bytes_.size(); }

private:
  // The vector must outlive this source.
  const std::vector<std::uint8_t> &bytes_;
};

class NoKeys final : public tvx::KeySource {
public:
  tvx::KeyRead takeKey() override { return {}; }
};

class NoWait final : public tvx::Waiter {
public:
  void pause() override {}
  bool waitForChange() override { return false; }
};

void FullListing(benchmark::State &state) {
  tvx::test::D64Builder builder;
  builder.diskName("FULL DIRECTORY").diskId("FD").addFiles(144);
  const std::vector<std::uint8_t> &bytes = builder.bytes();
  tvx::ListingOptions options{"FULL.D64", false};
  DiscardingConsole out;
  NoKeys keys;
  NoWait wait;
  tvx::ListingConsole console(out, keys, nullptr, wait);
  for (auto _ : state) {
    // Made anew for each listing, so its construction is part of the time measured.
    tvx::ImageSet images(std::make_unique<ViewSource>(bytes));
    tvx::runListing(images, options, console);
    out.flush();
  }
  // Uses the total, so that the compiler cannot drop the counting as dead work.
  benchmark::DoNotOptimize(out.bytes);
  // One item per iteration makes the reported rate listings per second.
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("items = listings");
}
BENCHMARK(FullListing);

} // namespace

BENCHMARK_MAIN();
