// The rules' name first, then the fallback names, longest first.
#include "driver/open_image.h"

#include "base/run_failure.h"
#include "driver/image_file.h"

namespace tvx {

OpenedImage openImage(const CommandText &command, const RunOptions &options) {
  ImageFileFinder finder;
  std::optional<OpenedImage> opened;
  auto tryName = [&](const NameCandidate &candidate) {
    auto source = finder.open(candidate.imageName, candidate.typedName);
    if (!source)
      return false;
    opened.emplace(OpenedImage{ImageSet(std::move(source)),
                               std::string(candidate.imageName),
                               candidate.pagingEnabled});
    return true;
  };
  // Each kind's ending in turn: the rules' name, then the leading parts.
  for (std::string_view suffix : ImageSuffixes) {
    RunOptions rules = suffix == ImageSuffixes[0]
                           ? options
                           : parseCommandLine(command, suffix);
    if (tryName({rules.imageName, rules.typedName, rules.pagingEnabled}))
      return std::move(*opened);
    if (forEachFallbackName(command, suffix, [&](const NameCandidate &part) {
          // The rules' name was tried already.
          return part.imageName != rules.imageName && tryName(part);
        }))
      return std::move(*opened);
  }
  if (forEachGzipName(command, tryName))
    return std::move(*opened);
  throw RunFailure("no image file of that name");
}

} // namespace tvx
