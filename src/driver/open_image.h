// Finding and opening the image file, read-only.
#pragma once

#include "driver/run_options.h"
#include "image/disk_image.h"

#include <string>

namespace tvx {

/// The path of the file that the options name. Each path component is
/// matched without regard to ASCII case: an exact match wins, then the
/// spelling as typed, then the first match in byte order. A component with
/// no match is kept as it is, so that opening it fails.
std::string findImagePath(const RunOptions &options);

/// Opens the image read-only; never creates, truncates or writes it. Throws
/// RunFailure when the file is missing, unreadable, or neither a regular
/// file nor a block device.
DiskImage openImage(const RunOptions &options);

} // namespace tvx
