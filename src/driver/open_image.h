// Choosing the image that the command text names, and opening it.
#pragma once

#include "driver/run_options.h"
#include "image/disk_image.h"

namespace tvx {

/// Opens the image that the rules' name in `options` finds; where it finds
/// none, the first fallback name of `command` that finds a file. `options`
/// then tells the name opened and the paging that goes with it. Throws
/// RunFailure when no name finds a file.
DiskImage openImage(const CommandText &command, RunOptions &options);

} // namespace tvx
