// UTF-8 and the UTF-16 of the Windows API, both ways.
#pragma once

#include <string>
#include <string_view>
#include <windows.h>

namespace tvx {

/// UTF-8 as UTF-16. Text that is not valid UTF-8 is taken to be in the
/// ANSI code page, so any bytes give some name rather than none.
inline std::wstring toUtf16(std::string_view text) {
  if (text.empty())
    return {};
  auto size = static_cast<int>(text.size());
  UINT codePage = CP_UTF8;
  int length = ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS,
                                     text.data(), size, nullptr, 0);
  if (length == 0) {
    codePage = CP_ACP;
    length = ::MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
  }
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(codePage,
                        codePage == CP_UTF8 ? MB_ERR_INVALID_CHARS : 0,
                        text.data(), size, wide.data(), length);
  return wide;
}

inline std::string toUtf8(std::wstring_view wide) {
  if (wide.empty())
    return {};
  auto size = static_cast<int>(wide.size());
  int length = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0,
                                     nullptr, nullptr);
  std::string text(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, text.data(), length,
                        nullptr, nullptr);
  return text;
}

} // namespace tvx
