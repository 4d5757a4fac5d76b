// The adapters between a platform's input and what the listing reads.
#include "console/console_input.h"

namespace tvx {

void ButtonStatePointer::call(PointerRegisters &r) {
  if (r.ax == ResetFunction) {
    reader_.switchMouseOn();
    r.ax = ResetAnswerAx;
    r.bx = ResetAnswerButtons;
    return;
  }
  if (r.ax == ButtonStatusFunction) {
    reader_.drain(state_);
    r.bx = state_.buttons();
  }
}

ConsoleInput::ConsoleInput(InputReader *console, ByteReader &stream,
                           ConsoleOutput &output, bool keyboardIsConsole,
                           bool pointerPresent)
    : keyboardIsConsole_(keyboardIsConsole && console),
      queuedKeys_(console, state_), streamKeys_(stream, output),
      waiter_(console, state_) {
  if (pointerPresent && console)
    pointer_.emplace(*console, state_);
}

KeySource &ConsoleInput::keys() {
  if (keyboardIsConsole_)
    return queuedKeys_;
  return streamKeys_;
}

PointerDevice *ConsoleInput::pointer() {
  return pointer_ ? &*pointer_ : nullptr;
}

KeyRead ConsoleInput::QueuedKeys::takeKey() {
  reader_->drain(state_);
  if (!state_.hasKey())
    return {};
  return {KeyRead::Status::Key, state_.takeKey()};
}

KeyRead ConsoleInput::StreamKeys::takeKey() {
  if (!stream_.ready())
    output_.flush();
  if (std::optional<std::uint8_t> byte = stream_.readByte())
    return {KeyRead::Status::Key, *byte};
  return {KeyRead::Status::InputEnded};
}

void ConsoleInput::InputWaiter::pause() {
  reader_->sleep(PauseLength);
  // What happened during the pause is known only as its end state.
  reader_->drain(state_);
  state_.forgetPresses();
}

bool ConsoleInput::InputWaiter::waitForInput() {
  state_.forgetPresses();
  return reader_->waitForInput();
}

} // namespace tvx
