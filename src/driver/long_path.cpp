// The "\\?\" forms of long Windows paths.
#include "driver/long_path.h"

namespace tvx {
namespace {

constexpr std::u16string_view Extended = u"\\\\?\\";
constexpr std::u16string_view Device = u"\\\\.\\";
constexpr std::u16string_view Share = u"\\\\";
constexpr std::u16string_view ExtendedShare = u"\\\\?\\UNC\\";

bool isDrivePath(std::u16string_view path) {
  return path.size() >= 3 && path[1] == u':' && path[2] == u'\\' &&
         ((path[0] >= u'A' && path[0] <= u'Z') ||
          (path[0] >= u'a' && path[0] <= u'z'));
}

} // namespace

std::u16string extendedLengthPath(std::u16string_view fullPath) {
  // Room for the terminating zero, as the old limit counts it.
  if (fullPath.size() + 1 <= OldPathLimit || fullPath.starts_with(Extended) ||
      fullPath.starts_with(Device))
    return std::u16string(fullPath);
  if (isDrivePath(fullPath))
    return std::u16string(Extended).append(fullPath);
  if (fullPath.starts_with(Share))
    return std::u16string(ExtendedShare).append(fullPath.substr(Share.size()));
  return std::u16string(fullPath);
}

} // namespace tvx
