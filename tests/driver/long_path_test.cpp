// The extended forms of long Windows paths, on every platform.
#include "driver/long_path.h"

#include <gtest/gtest.h>

namespace tvx {
namespace {

TEST(ExtendedLengthPath, LongPathsTakeTheirExtendedForm) {
  const std::u16string longName(300, u'a');
  // With the three characters of "C:\" this makes a path of OldPathLimit - 1 characters, the
  // longest expected back unchanged; one more x brings it to the limit and the prefix appears.
  const std::u16string justFits(OldPathLimit - 1 - 3, u'b'); // after "C:\"
  struct Case {
    const char *what;
    std::u16string path;
    // A share gives up its two leading backslashes to \\?\UNC\, whereas a drive path is kept whole
    // behind \\?\. Extended, device and relative paths come back as they are, though over the
    // limit.
    std::u16string expected;
  } cases[] = {
      {"a short path", u"C:\\Disks\\games.d64", u"C:\\Disks\\games.d64"},
      {"as long as the old limit allows", u"C:\\" + justFits,
       u"C:\\" + justFits},
      {"one character more", u"C:\\" + justFits + u"x",
       u"\\\\?\\C:\\" + justFits + u"x"},
      {"a long path on a drive", u"d:\\" + longName, u"\\\\?\\d:\\" + longName},
      {"a long path on a share", u"\\\\server\\share\\" + longName,
       u"\\\\?\\UNC\\server\\share\\" + longName},
      {"already extended", u"\\\\?\\C:\\" + longName,
       u"\\\\?\\C:\\" + longName},
      {"a device", u"\\\\.\\" + longName, u"\\\\.\\" + longName},
      {"neither a drive nor a share", u"relative\\" + longName,
       u"relative\\" + longName},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(extendedLengthPath(c.path), c.expected);
  }
}

} // namespace
} // namespace tvx
