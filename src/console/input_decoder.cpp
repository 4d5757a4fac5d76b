// Decoding of keys, SGR and legacy mouse reports and the terminal's
// attributes.
#include "console/input_decoder.h"

#include <array>
#include <charconv>

namespace tvx {
namespace {

constexpr std::uint8_t Esc = 0x1B;
constexpr std::uint8_t CsiIntroducer = '[';
constexpr std::uint8_t Ss3Introducer = 'O';
constexpr std::uint8_t LegacyMouseFinal = 'M';
constexpr std::size_t LegacyMouseBytes = 3;
constexpr std::uint8_t LegacyMouseBias = 32;
// Long enough for any report a terminal sends; a longer sequence is still
// taken whole, its excess dropped.
constexpr std::size_t MaxCsiParams = 32;
constexpr unsigned MaxButtonCode = 255;
constexpr unsigned SgrFields = 3; // button code, column, row

constexpr unsigned ButtonBits = 0x03;
constexpr unsigned MotionFlag = 0x20;
constexpr unsigned WheelFlag = 0x40; // wheel reports: 64 and up
constexpr unsigned ExtraFlag = 0x80; // buttons 8-11
constexpr unsigned LegacyRelease = 3;

constexpr std::size_t ReadChunk = 256;

// xterm numbers its buttons 0 left, 1 middle, 2 right.
constexpr unsigned XtermLeft = 0, XtermMiddle = 1, XtermRight = 2;

std::uint8_t driverButtonBit(unsigned xtermButton) {
  switch (xtermButton) {
  case XtermLeft:
    return LeftButtonBit;
  case XtermMiddle:
    return MiddleButtonBit;
  case XtermRight:
    return RightButtonBit;
  default:
    return 0;
  }
}

bool isCsiParam(std::uint8_t b) { return b >= 0x20 && b <= 0x3F; }
bool isControl(std::uint8_t b) { return b < 0x20 || b == 0x7F; }
// A legacy report's bytes are 32 + a number, so 0x7F (column or row 95) is
// one of them; only a byte below 0x20 cuts a report.
bool cutsLegacyReport(std::uint8_t b) { return b < 0x20; }
bool isCsiFinal(std::uint8_t b) { return b >= 0x40 && b <= 0x7E; }

/// The event of a mouse report's button code, if it is a button's press or
/// release: wheel, motion and extra-button reports are none.
void mouseEvent(unsigned code, bool release, bool legacy,
                std::vector<InputEvent> &out) {
  if (code & (WheelFlag | ExtraFlag | MotionFlag))
    return;
  unsigned button = code & ButtonBits;
  if (button == LegacyRelease) {
    // Only the legacy encoding uses 3, and it means "all released".
    if (legacy || release)
      out.push_back({InputEvent::Kind::ReleaseAll});
    return;
  }
  out.push_back({release ? InputEvent::Kind::ButtonRelease
                         : InputEvent::Kind::ButtonPress,
                 driverButtonBit(button)});
}

/// "<b;x;y" with each number in range; the button code is what matters.
bool parseSgr(std::string_view params, unsigned &code) {
  params.remove_prefix(1);
  unsigned fields[SgrFields] = {};
  for (unsigned i = 0; i < SgrFields; ++i) {
    std::size_t end = params.find(';');
    if ((end == std::string_view::npos) != (i + 1 == SgrFields))
      return false;
    std::string_view field = params.substr(0, end);
    auto [stop, ec] =
        std::from_chars(field.data(), field.data() + field.size(), fields[i]);
    if (field.empty() || ec != std::errc() ||
        stop != field.data() + field.size())
      return false;
    params.remove_prefix(end == std::string_view::npos ? params.size()
                                                       : end + 1);
  }
  code = fields[0];
  return code <= MaxButtonCode;
}

/// The sequences that are not keys, by their parameters and final byte;
/// every other complete sequence is one key that is no character.
enum class CsiMeaning { SgrPress, SgrRelease, Attributes };
struct CsiShape {
  std::string_view params;
  bool paramsArePrefix; // else they must be all the parameters
  std::uint8_t final;
  CsiMeaning meaning;
};
constexpr std::string_view SgrMarker = "<";
constexpr CsiShape CsiShapes[] = {
    {SgrMarker, true, 'M', CsiMeaning::SgrPress},
    {SgrMarker, true, 'm', CsiMeaning::SgrRelease},
    {"?", true, 'c', CsiMeaning::Attributes},
};

const CsiShape *csiShapeOf(std::string_view params, std::uint8_t final) {
  for (const CsiShape &shape : CsiShapes) {
    bool paramsMatch = shape.paramsArePrefix ? params.starts_with(shape.params)
                                             : params == shape.params;
    if (shape.final == final && paramsMatch)
      return &shape;
  }
  return nullptr;
}

} // namespace

enum class InputDecoder::State : std::uint8_t {
  Ground,
  Escape,      // after an ESC
  Csi,         // after ESC [
  Ss3,         // after ESC O
  LegacyMouse, // after ESC [ M
};

InputDecoder::InputDecoder() : state_(State::Ground) {}

bool InputDecoder::pending() const { return state_ != State::Ground; }

void InputDecoder::feed(std::span<const std::uint8_t> bytes,
                        std::vector<InputEvent> &out) {
  for (std::uint8_t byte : bytes)
    feedByte(byte, out);
}

void InputDecoder::feedByte(std::uint8_t byte, std::vector<InputEvent> &out) {
  switch (state_) {
  case State::Ground:
    return ground(byte, out);
  case State::Escape:
    return afterEscape(byte, out);
  case State::Csi:
    return inCsi(byte, out);
  case State::Ss3:
    return afterSs3(byte, out);
  case State::LegacyMouse:
    return inLegacyMouse(byte, out);
  }
}

void InputDecoder::sequenceKey(std::vector<InputEvent> &out) {
  out.push_back({InputEvent::Kind::SequenceKey, SequenceKeyCode});
  state_ = State::Ground;
}

void InputDecoder::ground(std::uint8_t byte, std::vector<InputEvent> &out) {
  if (byte == Esc)
    state_ = State::Escape;
  else
    out.push_back({InputEvent::Kind::Key, byte});
}

void InputDecoder::afterEscape(std::uint8_t byte,
                               std::vector<InputEvent> &out) {
  switch (byte) {
  case CsiIntroducer:
    state_ = State::Csi;
    params_.clear();
    overlong_ = false;
    return;
  case Ss3Introducer:
    state_ = State::Ss3;
    return;
  case Esc:
    // Escape pressed twice: the first is the key, the second starts anew.
    out.push_back({InputEvent::Kind::Key, Esc});
    return;
  default:
    // ESC and a key at once: an Alt combination.
    sequenceKey(out);
  }
}

void InputDecoder::afterSs3(std::uint8_t byte, std::vector<InputEvent> &out) {
  sequenceKey(out);
  // "ESC O" was Alt+O; a control byte or ESC after it is input of its own.
  if (isControl(byte))
    feedByte(byte, out);
}

void InputDecoder::inCsi(std::uint8_t byte, std::vector<InputEvent> &out) {
  if (params_.empty() && !overlong_ && byte == LegacyMouseFinal) {
    state_ = State::LegacyMouse;
    legacyCount_ = 0;
    return;
  }
  if (isCsiFinal(byte)) {
    finishCsi(byte, out);
    state_ = State::Ground;
    return;
  }
  if (isCsiParam(byte)) {
    if (params_.size() < MaxCsiParams)
      params_.push_back(static_cast<char>(byte));
    else
      overlong_ = true;
    return;
  }
  // Not a sequence after all: drop what came so far, then take the byte
  // afresh.
  sequenceKey(out);
  feedByte(byte, out);
}

void InputDecoder::inLegacyMouse(std::uint8_t byte,
                                 std::vector<InputEvent> &out) {
  if (cutsLegacyReport(byte)) {
    // Report bytes are never controls: the report was cut off.
    sequenceKey(out);
    feedByte(byte, out);
    return;
  }
  legacy_[legacyCount_++] = byte;
  if (legacyCount_ < LegacyMouseBytes)
    return;
  state_ = State::Ground;
  mouseEvent(static_cast<unsigned>(legacy_[0] - LegacyMouseBias), false, true,
             out);
}

void InputDecoder::finishCsi(std::uint8_t final, std::vector<InputEvent> &out) {
  const CsiShape *shape = csiShapeOf(params_, final);
  if (overlong_) {
    // A mouse report too long for its fields is none, and no key either;
    // a terminal with many features lists them all in its attributes.
    if (!shape)
      out.push_back({InputEvent::Kind::SequenceKey, SequenceKeyCode});
    else if (shape->meaning == CsiMeaning::Attributes)
      out.push_back({InputEvent::Kind::Attributes});
    return;
  }
  if (!shape) {
    out.push_back({InputEvent::Kind::SequenceKey, SequenceKeyCode});
    return;
  }
  unsigned code = 0;
  switch (shape->meaning) {
  case CsiMeaning::Attributes:
    out.push_back({InputEvent::Kind::Attributes});
    return;
  case CsiMeaning::SgrPress:
  case CsiMeaning::SgrRelease:
    if (parseSgr(params_, code))
      mouseEvent(code, shape->meaning == CsiMeaning::SgrRelease, false, out);
    return;
  }
}

void InputDecoder::timeout(std::vector<InputEvent> &out) {
  if (state_ == State::Escape)
    out.push_back({InputEvent::Kind::Key, Esc});
  else if (state_ != State::Ground)
    out.push_back({InputEvent::Kind::SequenceKey, SequenceKeyCode});
  state_ = State::Ground;
}

TerminalStreamDecoder::TerminalStreamDecoder() {
  // A read of ReadChunk bytes gives at most one event per byte, plus one.
  events_.reserve(ReadChunk + 1);
}

void TerminalStreamDecoder::feed(std::span<const std::uint8_t> bytes,
                                 InputState &state) {
  decoder_.feed(bytes, events_);
  for (const InputEvent &event : events_)
    state.apply(event);
  events_.clear();
}

void TerminalStreamDecoder::drain(ByteStream &stream, InputState &state) {
  std::array<std::uint8_t, ReadChunk> buffer;
  for (;;) {
    // Only the rest of a sequence is worth waiting for.
    auto wait =
        decoder_.pending() ? EscapeSequenceWait : std::chrono::milliseconds(0);
    std::size_t got = stream.read(buffer, wait);
    if (got == 0)
      break;
    feed(std::span(buffer.data(), got), state);
  }
  if (decoder_.pending()) {
    decoder_.timeout(events_);
    for (const InputEvent &event : events_)
      state.apply(event);
    events_.clear();
  }
}

} // namespace tvx
