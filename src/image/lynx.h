// Lynx archives, as the C64 scene packed its files: a directory of text
// lines after a BASIC stub, then the files' blocks.
#pragma once

#include "image/entry_list.h"

#include <memory>

namespace tvx {

/// Whether the source holds a Lynx directory: its header line with the
/// directory's size and a signature that says "LYNX", then a count line,
/// after the BASIC stub where the file starts with one.
bool isLynx(ByteSource &bytes);

/// The entries the count line counts, up to the first that is not whole.
std::unique_ptr<ImageReader> readLynx(std::unique_ptr<ByteSource> file);

} // namespace tvx
