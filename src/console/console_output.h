// The listing's one output: code page 437 text shown as UTF-8, lines ended
// with CR LF, laid out for 80 columns.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tvx {

inline constexpr std::size_t ConsoleWidth = 80;

class ConsoleOutput {
public:
  virtual ~ConsoleOutput() = default;

  /// Writes one piece of code page 437 text. A piece that does not fit in
  /// the rest of the line, when the cursor is not at the line's start, is
  /// preceded by a line end. Every byte is drawn as its glyph.
  void writePiece(std::string_view cp437);

  /// Writes a piece of host text (a file name): valid UTF-8 passes, while
  /// control characters and bytes that are not valid UTF-8 are drawn byte
  /// by byte as code page 437 glyphs.
  void writeHostPiece(std::string_view hostText);

  /// Carriage return and line feed.
  void lineEnd();

  std::size_t column() const { return column_; }

  /// Hands everything written so far to the device; throws RunFailure when
  /// the device refuses it.
  virtual void flush() = 0;

protected:
  /// Receives finished UTF-8 bytes.
  virtual void emit(std::string_view utf8) = 0;

private:
  void piece(std::string_view utf8, std::size_t columns);

  std::size_t column_ = 0;
  std::string scratch_;
};

/// Collects the output in memory.
class StringConsoleOutput final : public ConsoleOutput {
public:
  const std::string &text() const { return text_; }
  void flush() override { ++flushes_; }
  unsigned flushes() const { return flushes_; }

private:
  void emit(std::string_view utf8) override { text_.append(utf8); }
  std::string text_;
  unsigned flushes_ = 0;
};

} // namespace tvx
