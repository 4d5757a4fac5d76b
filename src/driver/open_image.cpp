// The rules' name first, then the fallback names, longest first.
#include "driver/open_image.h"

#include "base/run_failure.h"
#include "driver/image_file.h"

namespace tvx {

OpenedImage openImage(const CommandText &command, const RunOptions &options) {
  ImageFileFinder finder;
  if (auto source = finder.open(options.imageName, options.typedName))
    return {ImageSet(std::move(source)), options.imageName,
            options.pagingEnabled};
  std::optional<OpenedImage> opened;
  forEachFallbackName(command, [&](const RunOptions &candidate) {
    if (candidate.imageName == options.imageName)
      return false; // tried already
    auto source = finder.open(candidate.imageName, candidate.typedName);
    if (!source)
      return false;
    opened.emplace(OpenedImage{ImageSet(std::move(source)), candidate.imageName,
                               candidate.pagingEnabled});
    return true;
  });
  if (!opened)
    throw RunFailure("no image file of that name");
  return std::move(*opened);
}

} // namespace tvx
