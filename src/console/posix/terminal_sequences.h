// The control sequences tvx sends to the terminal.
#pragma once

#include <string_view>

namespace tvx {

/// xterm mouse reporting: button presses and releases (1000) in the SGR
/// encoding (1006), and both off again in the opposite order.
inline constexpr std::string_view MouseOnSequence = "\x1b[?1000h\x1b[?1006h";
inline constexpr std::string_view MouseOffSequence = "\x1b[?1006l\x1b[?1000l";
/// The primary device attributes: the terminal answers CSI ? ... c after all
/// it sent before. Every terminal answers it (some answer no status report),
/// and a multiplexer passes it on to the terminal it runs in.
inline constexpr std::string_view AttributesQuery = "\x1b[c";

/// Writes all of `bytes`, retrying EINTR; whether all were written. A
/// terminal that refuses its own control sequences can be helped no
/// further. Async-signal-safe.
bool writeToTerminal(int fd, std::string_view bytes);

} // namespace tvx
