// The run sequence: one failure path, every exit a returned value.
#include "driver/run_program.h"

#include "console/console_output.h"
#include "console/console_session.h"
#include "driver/open_image.h"
#include "driver/process_setup.h"
#include "driver/run_options.h"
#include "listing/listing.h"

namespace tvx {
namespace {

int listImage(const CommandText &command, RunOptions options,
              ConsoleOutput &out) {
  DiskImage image = openImage(command, options);
  // Destroyed before the failure message is printed: the terminal is given
  // back first.
  std::unique_ptr<ConsoleSession> console = openConsoleSession();
  PointerWait pointer(console->pointer(), console->waiter());
  runListing(image, {options.imageName, options.pagingEnabled}, out,
             console->keys(), pointer);
  out.flush();
  return ExitSuccess;
}

void printFailure(ConsoleOutput &out) {
  try {
    out.flush();
    if (out.column() != 0)
      out.lineEnd();
    out.writePiece("File not found");
    out.lineEnd();
    out.flush();
  } catch (...) {
    // Standard output itself is what failed; nothing more can be said.
  }
}

} // namespace

int withFailurePath(ConsoleOutput &out, const std::function<int()> &body) {
  try {
    return body();
  } catch (...) {
    // Causes are never told apart: every one ends the run the same way.
    printFailure(out);
    return ExitFailure;
  }
}

int runProgram(int argc, const char *const *argv) {
  prepareProcess();
  std::unique_ptr<ConsoleOutput> out = openStandardOutput();
  return withFailurePath(*out, [&] {
    std::vector<std::string> arguments = commandArguments(argc, argv);
    std::vector<const char *> pointers;
    for (const std::string &argument : arguments)
      pointers.push_back(argument.c_str());
    CommandText command = readCommandText(static_cast<int>(pointers.size()),
                                          pointers.data());
    RunOptions options = parseCommandLine(command);
    if (options.helpRequested) {
      printUsage(*out);
      out->flush();
      return ExitSuccess;
    }
    return listImage(command, std::move(options), *out);
  });
}

} // namespace tvx
