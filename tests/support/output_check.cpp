// Output validity check, written independently of the program's encoder.
#include "support/output_check.h"

#include <cstdint>

namespace tvx::test {

// Walks the text one UTF-8 sequence at a time and returns the first problem with its byte offset,
// or an empty string if there is none.
std::string outputProblem(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    auto b = static_cast<std::uint8_t>(text[i]);
    std::size_t length = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
    if (b >= 0x80 && (b < 0xC2 || b > 0xF4))
      return "bad lead byte at " + std::to_string(i);
    if (i + length > text.size())
      return "cut sequence at " + std::to_string(i);
    // Keeps the lead byte's payload: for three bytes the mask is 0x0F.
    char32_t cp = length == 1 ? b : b & (0x7Fu >> length);
    for (std::size_t k = 1; k < length; ++k) {
      auto c = static_cast<std::uint8_t>(text[i + k]);
      if ((c & 0xC0) != 0x80)
        return "bad continuation at " + std::to_string(i + k);
      cp = cp << 6 | (c & 0x3F);
    }
    // Smallest value that needs each length: E0 80 80 decodes to 0, below 0x800, so it is rejected
    // as overlong.
    static constexpr char32_t Min[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < Min[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
      return "bad code point at " + std::to_string(i);
    bool control = cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
    if (control && cp != '\r' && cp != '\n')
      return "control character at " + std::to_string(i);
    i += length;
  }
  return {};
}

} // namespace tvx::test
