// A tape as recorded: the pulses of a TAP file, read back as the C64's ROM
// loader reads them, and the headers of the files the ROM saved.
#pragma once

#include "image/entry_list.h"

#include <cstdint>
#include <memory>
#include <span>

namespace tvx {

/// Whether a file is a TAP: "C64-TAPE-RAW" and at least the 20 bytes of
/// its header.
bool isTap(std::span<const std::uint8_t> start, std::uint64_t length);

/// The files on the tape, in tape order: each header's first copy, and a
/// repeat copy where its first copy was lost. Turbo loaders' data, noise
/// and end-of-tape headers list nothing.
std::unique_ptr<ImageReader> readTap(std::unique_ptr<ByteSource> file);

} // namespace tvx
