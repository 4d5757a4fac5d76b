// The terminal's input byte stream turned into keys, mouse reports and
// the terminal's answer to the attributes query.
#pragma once

#include "console/input_state.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tvx {

/// A pure state machine: bytes may arrive split at any point. ESC at the
/// end of the bytes so far stays pending until more bytes come or the
/// caller's timeout says it was typed alone. ESC directly followed by ESC is
/// the Escape key, the second ESC starting anew. A mouse report whose button
/// code is above 255, or whose numbers do not fit, is neither report nor key.
/// Buttons come out as driver bits: xterm's numbers stay in here.
class InputDecoder {
public:
  InputDecoder();
  void feed(std::span<const std::uint8_t> bytes, std::vector<InputEvent> &out);
  /// Whether a sequence has begun and not yet ended.
  bool pending() const;
  /// No more bytes came in time: a pending ESC is the Escape key, a cut-off
  /// sequence is discarded as one key.
  void timeout(std::vector<InputEvent> &out);

private:
  enum class State : std::uint8_t;
  void feedByte(std::uint8_t byte, std::vector<InputEvent> &out);
  // One for each state: what the next byte does there.
  void ground(std::uint8_t byte, std::vector<InputEvent> &out);
  void afterEscape(std::uint8_t byte, std::vector<InputEvent> &out);
  void afterSs3(std::uint8_t byte, std::vector<InputEvent> &out);
  void inCsi(std::uint8_t byte, std::vector<InputEvent> &out);
  void inLegacyMouse(std::uint8_t byte, std::vector<InputEvent> &out);
  void finishCsi(std::uint8_t final, std::vector<InputEvent> &out);
  /// What came so far is one key that is no character.
  void sequenceKey(std::vector<InputEvent> &out);

  State state_;
  std::string params_;
  bool overlong_ = false; // parameter bytes beyond the cap were dropped
  std::uint8_t legacy_[3] = {};
  std::size_t legacyCount_ = 0;
};

/// How long the rest of an escape sequence may take to follow its ESC: a
/// key's bytes come together, a person's two keystrokes do not.
inline constexpr std::chrono::milliseconds EscapeSequenceWait{25};

/// A terminal's input bytes, as the platform reads them.
class ByteStream {
public:
  virtual ~ByteStream() = default;
  /// Reads what has arrived into `into`, waiting up to `wait` for the first
  /// byte; 0 when nothing came in time or the stream has ended.
  virtual std::size_t read(std::span<std::uint8_t> into,
                           std::chrono::milliseconds wait) = 0;
};

/// A terminal's byte stream decoded into an InputState.
class TerminalStreamDecoder {
public:
  TerminalStreamDecoder();

  /// Reads every byte waiting. An ESC or a sequence left unfinished waits
  /// up to EscapeSequenceWait for the rest before it counts as the Escape
  /// key or a sequence key.
  void drain(ByteStream &stream, InputState &state);

  /// Decodes bytes already read.
  void feed(std::span<const std::uint8_t> bytes, InputState &state);

private:
  InputDecoder decoder_;
  std::vector<InputEvent> events_; // reused, so reading never allocates
};

} // namespace tvx
