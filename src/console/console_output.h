// The listing's one output: code page 437 text shown as UTF-8, lines ended
// with CR LF, laid out for 80 columns.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace tvx {

inline constexpr std::size_t ConsoleWidth = 80;

/// Lays text out and encodes it straight into one buffer; a platform's
/// output supplies only deliver(), the sink that takes finished bytes.
class ConsoleOutput {
public:
  ConsoleOutput();
  virtual ~ConsoleOutput() = default;
  ConsoleOutput(const ConsoleOutput &) = delete;
  ConsoleOutput &operator=(const ConsoleOutput &) = delete;

  /// Writes one piece of code page 437 text. A piece that does not fit in
  /// the rest of the line, when the cursor is not at the line's start, is
  /// preceded by a line end. Every byte is drawn as its glyph.
  void writePiece(std::string_view cp437);

  /// Writes a piece of host text (a file name): valid UTF-8 passes, while
  /// control characters and bytes that are not valid UTF-8 are drawn byte
  /// by byte as code page 437 glyphs, and format characters (bidirectional
  /// controls, zero-width characters: Unicode's Cf) as U+FFFD.
  void writeHostPiece(std::string_view hostText);

  /// Carriage return and line feed.
  void lineEnd();

  std::size_t column() const { return column_; }

  /// Hands everything written so far to the device; throws RunFailure when
  /// the device refuses it, and the refused text is dropped.
  void flush();

protected:
  /// Takes finished UTF-8 bytes, or throws RunFailure.
  virtual void deliver(std::string_view utf8) = 0;
  /// What is written but not yet delivered.
  std::string_view pending() const { return {buffer_.get(), used_}; }

private:
  /// Room for `bytes` more at the end of the buffer, delivering what waits
  /// first when it is full.
  char *reserve(std::size_t bytes);
  void startPiece(std::size_t columns, std::size_t maxBytes);
  void endPiece(std::size_t columns);

  std::size_t column_ = 0;
  std::unique_ptr<char[]> buffer_; // never filled in advance
  std::size_t capacity_ = 0;
  std::size_t used_ = 0;
};

/// Collects the output in memory.
class StringConsoleOutput final : public ConsoleOutput {
public:
  /// Everything written, delivered or not.
  std::string text() const { return delivered_ + std::string(pending()); }
  /// How many flushes delivered text.
  unsigned flushes() const { return flushes_; }

private:
  void deliver(std::string_view utf8) override {
    delivered_.append(utf8);
    ++flushes_;
  }
  std::string delivered_;
  unsigned flushes_ = 0;
};

} // namespace tvx
