// The run sequence: one failure path, every exit a returned value.
#include "driver/run_program.h"

#include "console/console_output.h"
#include "console/console_session.h"
#include "driver/open_image.h"
#include "driver/process_setup.h"
#include "driver/run_options.h"
#include "listing/listing.h"
#include "listing/listing_console.h"
#include "listing/messages.h"
#include "listing/pager.h"

namespace tvx {
namespace {

int listImage(const CommandText &command, const RunOptions &options,
              ConsoleOutput &out) {
  std::optional<OpenedImage> opened = openImage(command, options);
  if (!opened)
    return reportFailure(out);
  WalkEnd end;
  {
    // Gone before the failure is reported: the terminal is given back
    // first.
    std::unique_ptr<ConsoleSession> session = openConsoleSession(out);
    ListingConsole console(out, *session);
    end = runListing(opened->images, {opened->imageName, opened->pagingEnabled},
                     console);
    out.flush();
  }
  // Every way a listing ends is a normal exit; a file without an image in
  // it is not.
  switch (end) {
  case WalkEnd::Completed:
  case WalkEnd::Escaped:
  case WalkEnd::InputEnded:
    return ExitSuccess;
  case WalkEnd::NoImage:
    break;
  }
  return reportFailure(out);
}

/// A console of tvx's own closes when tvx ends, before the usage text or
/// the failure could be read: an empty line and the closing prompt hold it.
void keepTheWindowOpen(ConsoleOutput &out) {
  try {
    out.lineEnd();
    std::unique_ptr<ConsoleSession> session = openConsoleSession(out);
    ListingConsole console(out, *session);
    closingPrompt(console);
    out.flush();
  } catch (...) {
    // The console itself has failed: nothing is left to hold.
  }
}

} // namespace

int reportFailure(ConsoleOutput &out) {
  try {
    out.flush();
    printNotFound(out);
    out.flush();
  } catch (...) {
    // Standard output itself is what failed; nothing more can be said.
  }
  return ExitFailure;
}

int withFailurePath(ConsoleOutput &out, const std::function<int()> &body) {
  try {
    return body();
  } catch (...) {
    // Causes are never told apart: every one ends the run the same way.
    return reportFailure(out);
  }
}

int runProgram(std::span<const std::string> arguments) {
  std::unique_ptr<ConsoleOutput> out = openStandardOutput();
  bool usage = false;
  int status = withFailurePath(*out, [&] {
    CommandText command =
        readCommandText(arguments.empty() ? arguments : arguments.subspan(1));
    RunOptions options = parseCommandLine(command);
    if (options.helpRequested) {
      printUsage(*out);
      out->flush();
      usage = true;
      return ExitSuccess;
    }
    return listImage(command, options, *out);
  });
  if ((usage || status == ExitFailure) && consoleOfItsOwn())
    keepTheWindowOpen(*out);
  return status;
}

} // namespace tvx
