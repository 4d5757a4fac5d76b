// A gzip file's content: its first member, inflated into memory.
#pragma once

#include "archive/inflate.h"

namespace tvx {

/// The content of the first member of the gzip file `file`: the header's
/// optional fields (extra, name, comment, header CRC) skipped, the deflate
/// data inflated under the bounds of `budget` and `limits`. The trailer's
/// CRC and length are not looked at; a header cut off gives an empty
/// content.
Content gunzip(ByteSource &file, Inflater &inflater, InflateBudget &budget,
               const ContentLimits &limits);

} // namespace tvx
