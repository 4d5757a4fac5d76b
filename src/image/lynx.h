// Lynx archives, as the C64 scene packed its files: a directory of text
// lines after a BASIC stub, then the files' blocks.
#pragma once

#include "image/entry_list.h"

#include <cstdint>
#include <memory>
#include <span>

namespace tvx {

/// Whether the source holds a Lynx directory: its header line with the
/// directory's size and a signature that says "LYNX", then a count line,
/// after the BASIC stub where the file starts with one.
bool isLynx(ByteSource &bytes);

/// Whether a file of this start can be a Lynx: its stub's address, or a
/// header line's first digit after blanks.
bool mayBeLynx(std::span<const std::uint8_t> start, std::uint64_t length);

/// The entries the count line counts, up to the first that is not whole.
std::unique_ptr<ImageReader> readLynx(std::unique_ptr<ByteSource> file);

} // namespace tvx
