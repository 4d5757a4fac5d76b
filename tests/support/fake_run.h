// A whole listing over an image source, with scripted keys and mouse, through
// the program's own failure path.
#pragma once

#include "driver/run_program.h"
#include "image/disk_image.h"
#include "listing/listing.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tvx::test {

struct FakeRun {
  std::string out;
  int status = 0;
  WalkEnd end = WalkEnd::Completed;
  unsigned checks = 0; // Escape checks: one per directory sector
};

/// Lists "T.D64" from `source`; no key is ever waiting and a mouse button is
/// held throughout, so every page stop ends after its pause.
FakeRun listWithFakes(std::unique_ptr<ByteSource> source, bool paging);

/// The same for a file opened as `name`, with `keys` for the Escape checks.
FakeRun listWithFakes(std::unique_ptr<ByteSource> source, bool paging,
                      std::string_view name, std::vector<std::uint8_t> keys);

} // namespace tvx::test
