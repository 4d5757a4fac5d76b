// ASCII helpers shared by the name rules, the file finder and the decoders:
// only a-z and A-Z change case, whatever else a byte is.
#pragma once

#include <algorithm>
#include <string_view>

namespace tvx {

/// The blank: the only character that separates words and fills fields.
inline constexpr char Blank = ' ';

constexpr char asciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr char asciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return asciiLower(x) == asciiLower(y);
         });
}

/// Whether `text` ends in `suffix`, letters compared without regard to case.
constexpr bool endsWithIgnoringAsciiCase(std::string_view text,
                                         std::string_view suffix) {
  return text.size() >= suffix.size() &&
         equalIgnoringAsciiCase(text.substr(text.size() - suffix.size()),
                                suffix);
}

} // namespace tvx
