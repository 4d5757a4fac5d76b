// The run sequence: one failure path, every exit a returned value.
#include "driver/run_program.h"

#include "console/console_output.h"
#include "console/pager.h"
#include "console/terminal.h"
#include "driver/open_image.h"
#include "driver/run_failure.h"
#include "image/directory.h"
#include "image/disk_header.h"

#include <csignal>
#include <unistd.h>

namespace tvx {

ListingEnd runListing(DiskImage &image, const RunOptions &options,
                      ConsoleOutput &out, KeySource &keys,
                      PointerWait &pointer) {
  DiskHeader header = readDiskHeader(image);
  printHeaderLines(out, header, options.imageName);

  ListingPager pager(options.pagingEnabled, out, pointer);
  ListingEnd end =
      listDirectory(image, header.firstDirectory, keys, pager, out);
  if (end != ListingEnd::Completed) {
    // Escape, or redirected input run out: nothing more is printed.
    image.close();
    return end;
  }
  printFreeBlocksLine(out, header);
  image.close();
  closingPrompt(out, pointer);
  return ListingEnd::Completed;
}

namespace {

int listImage(const RunOptions &options, ConsoleOutput &out) {
  DiskImage image = openImage(options);
  TerminalSession terminal;
  PointerWait pointer(terminal.pointer(), terminal.waiter());
  runListing(image, options, out, terminal.keys(), pointer);
  out.flush();
  return ExitSuccess;
}

} // namespace

int withFailurePath(ConsoleOutput &out, const std::function<int()> &body) {
  try {
    return body();
  } catch (const RunFailure &) {
    try {
      out.flush();
      if (out.column() != 0)
        out.lineEnd();
      out.writePiece("File not found");
      out.lineEnd();
      out.flush();
    } catch (const RunFailure &) {
      // Standard output itself is what failed; nothing more can be said.
    }
    return ExitFailure;
  }
}

int runProgram(int argc, const char *const *argv) {
  // A reader that went away shows up as a failed write, not a killed run.
  std::signal(SIGPIPE, SIG_IGN);
  FdConsoleOutput out(STDOUT_FILENO);
  return withFailurePath(out, [&] {
    RunOptions options = parseCommandLine(readCommandText(argc, argv));
    if (options.helpRequested) {
      printUsage(out);
      out.flush();
      return ExitSuccess;
    }
    // The terminal is given back before the failure message is printed.
    return listImage(options, out);
  });
}

} // namespace tvx
