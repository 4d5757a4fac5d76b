// The adapters between a platform's input and what the listing reads.
#include "console/console_input.h"

namespace tvx {

// Any other function leaves the registers as they came.
void ConsoleMouseDriver::call(PointerRegisters &r) {
  if (r.ax == ResetFunction) {
    reader_.switchMouseOn();
    r.ax = ResetAnswerAx;
    r.bx = ResetAnswerButtons;
    return;
  }
  if (r.ax == ButtonStatusFunction) {
    // Waiting events are applied first, so the buttons reported are those held now, not at the
    // last call.
    reader_.drain(state_);
    r.bx = state_.buttons();
  }
}

std::unique_ptr<ConsoleInput> ConsoleInput::terminal(InputReader &console,
                                                     bool withPointer) {
  std::unique_ptr<ConsoleInput> input(new ConsoleInput(&console));
  // The key source lives inside the object and refers to its `state_`; both stay valid because the
  // object is on the heap and cannot be copied.
  input->keys_ = &input->queuedKeys_.emplace(console, input->state_);
  if (withPointer)
    input->pointer_.emplace(console, input->state_);
  return input;
}

std::unique_ptr<ConsoleInput> ConsoleInput::redirected(RedirectedInput &keys,
                                                       ConsoleOutput &output,
                                                       InputReader *buttons) {
  // Null `buttons` also reaches the waiter, whose waits then return at once.
  std::unique_ptr<ConsoleInput> input(new ConsoleInput(buttons));
  input->keys_ = &input->streamKeys_.emplace(keys, output);
  if (buttons)
    input->pointer_.emplace(*buttons, input->state_);
  return input;
}

// Keys are looked for before `gone()`, so those still queued when the console goes are handed out
// before the end is told.
KeyRead ConsoleInput::QueuedKeys::takeKey() {
  reader_.drain(state_);
  if (state_.hasKey())
    return {KeyRead::Status::Key, state_.takeKey()};
  if (reader_.gone())
    return {KeyRead::Status::InputEnded};
  return {};
}

KeyRead ConsoleInput::StreamKeys::takeKey() {
  // Flushing only when the read would block lets output stay buffered while bytes are at hand.
  if (!stream_.ready())
    output_.flush();
  if (std::optional<std::uint8_t> byte = stream_.readByte())
    return {KeyRead::Status::Key, *byte};
  return {KeyRead::Status::InputEnded};
}

void ConsoleInput::InputWaiter::pause() {
  if (!reader_)
    return;
  reader_->sleep(PauseLength);
  // What happened during the pause is known only as its end state.
  reader_->drain(state_);
  state_.forgetPresses();
}

bool ConsoleInput::InputWaiter::waitForChange() {
  // False here means the same as from `waitForInput`: no change will ever come, so waiting again
  // is useless.
  if (!reader_)
    return false;
  // Presses are forgotten before blocking, so those drained after the wait ends are not lost.
  state_.forgetPresses();
  return reader_->waitForInput();
}

} // namespace tvx
