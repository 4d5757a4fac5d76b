// Choosing the image that the command text names, and opening it.
#pragma once

#include "driver/run_options.h"
#include "image/image_set.h"

#include <string>

namespace tvx {

/// An open file's images with the name it was opened by and the paging that
/// goes with that name.
struct OpenedImage {
  ImageSet images;
  std::string imageName;
  bool pagingEnabled = true;
};

/// Opens the image that the rules' name in `options` finds; where it finds
/// none, the first fallback name of `command` that finds a file. Throws
/// RunFailure when no name finds a file.
OpenedImage openImage(const CommandText &command, const RunOptions &options);

} // namespace tvx
