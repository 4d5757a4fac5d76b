// Choosing the image that the command text names, and opening it.
#pragma once

#include "driver/run_options.h"
#include "kinds/image_set.h"

#include <optional>
#include <string>

namespace tvx {

/// An open file's images with the name it was opened by and the paging that
/// goes with that name.
struct OpenedImage {
  ImageSet images;
  std::string imageName;
  bool pagingEnabled = true;
};

/// Opens the file that the rules' name in `options` finds; where it finds
/// none, the first of the other names of `command` that finds a file, in
/// the order forEachNameToTry gives them: the fallback names, each other
/// kind's ending in place of ".D64", a name ending in ".GZ" as it stands,
/// every name again with ".GZ" after it, and last the endings of tar
/// archives. A file found ends the search, whatever it holds; none where no
/// name finds a file.
std::optional<OpenedImage> openImage(const CommandText &command,
                                     const RunOptions &options);

} // namespace tvx
