// The rules' name first, then the fallback names, longest first.
#include "driver/open_image.h"

#include "base/run_failure.h"
#include "driver/image_file.h"

namespace tvx {

DiskImage openImage(const CommandText &command, RunOptions &options) {
  ImageFileFinder finder;
  if (auto source = finder.open(options.imageName, options.typedName))
    return DiskImage(std::move(source));
  std::unique_ptr<ImageSource> found;
  forEachFallbackName(command, [&](const RunOptions &candidate) {
    if (candidate.imageName == options.imageName)
      return false; // tried already
    found = finder.open(candidate.imageName, candidate.typedName);
    if (!found)
      return false;
    options.imageName = candidate.imageName;
    options.typedName = candidate.typedName;
    options.nameSourceLength = candidate.nameSourceLength;
    options.pagingEnabled = candidate.pagingEnabled;
    return true;
  });
  if (!found)
    throw RunFailure("no image file of that name");
  return DiskImage(std::move(found));
}

} // namespace tvx
