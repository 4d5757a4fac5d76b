// Listing with scripted keyboard and mouse.
#include "support/fake_run.h"

#include "console/console_output.h"
#include "kinds/image_set.h"
#include "listing/listing_console.h"
#include "support/fakes.h"

namespace tvx::test {

FakeRun listWithFakes(std::unique_ptr<ByteSource> source, bool paging) {
  return listWithFakes(std::move(source), paging, "T.D64", {});
}

FakeRun listWithFakes(std::unique_ptr<ByteSource> source, bool paging,
                      std::string_view name, std::vector<std::uint8_t> typed) {
  StringConsoleOutput out;
  ScriptedKeys keys(std::move(typed));
  FakeMouse mouse;
  // With no entry after time 0, waitForChange() returns false at once instead of blocking.
  mouse.at(0, 1);
  // The mouse serves as both pointer and waiter, so a pause advances the same clock that its
  // button answers are read from.
  ListingConsole console(out, keys, &mouse, mouse);
  ListingOptions options{name, paging};
  FakeRun run;
  run.status = withFailurePath(out, [&] {
    ImageSet images(std::move(source));
    // An exception here skips the assignment and leaves run.end at Completed, so that value alone
    // doesn't prove the listing finished.
    run.end = runListing(images, options, console);
    return run.end == WalkEnd::NoImage ? reportFailure(out) : ExitSuccess;
  });
  run.out = out.text();
  run.checks = keys.checks;
  return run;
}

} // namespace tvx::test
