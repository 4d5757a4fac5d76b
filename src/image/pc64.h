// PC64 files (P00, S00, U00, R00 and their numbered kin): one C64 file as
// an emulator stores it, after a 26-byte header with its name.
#pragma once

#include "image/entry_list.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace tvx {

/// Whether a file starts as a PC64 file does: "C64File" and a 00 byte.
bool isPc64(std::span<const std::uint8_t> start);

/// The one entry: its name from the header, its type from the ending of
/// `name` (".P00", ".s01", ...) or, without one, from the record size, its
/// blocks from the length of the content.
std::unique_ptr<ImageReader> readPc64(std::unique_ptr<ByteSource> file,
                                      std::string_view name);

} // namespace tvx
