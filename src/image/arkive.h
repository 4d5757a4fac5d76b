// Arkive archives: a count, 29-byte entries, then the files' blocks.
#pragma once

#include "image/entry_list.h"

#include <memory>

namespace tvx {

/// Whether the source is an Arkive: every entry of a file type with its
/// blocks, and the file as long as their blocks say after the directory.
bool isArkive(ByteSource &bytes);

std::unique_ptr<ImageReader> readArkive(std::unique_ptr<ByteSource> file);

} // namespace tvx
