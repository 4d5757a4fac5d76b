// Arkive archives: a count, 29-byte entries, then the files' blocks.
#pragma once

#include "image/entry_list.h"

#include <cstdint>
#include <memory>
#include <span>

namespace tvx {

/// Whether the source is an Arkive: every entry of a file type with its
/// blocks, and the file as long as their blocks say after the directory.
bool isArkive(ByteSource &bytes);

/// Whether a file of this start and length can be an Arkive: a count, and
/// the length that many entries of a block each need at the least.
bool mayBeArkive(std::span<const std::uint8_t> start, std::uint64_t length);

std::unique_ptr<ImageReader> readArkive(std::unique_ptr<ByteSource> file);

} // namespace tvx
