// The key queue and the held buttons.
#include "console/input_state.h"

namespace tvx {

void InputState::apply(const InputEvent &event) {
  switch (event.kind) {
  case InputEvent::Kind::Key:
  case InputEvent::Kind::SequenceKey:
    // The slot wraps: with firstKey_ 1023 and one key waiting, the next goes to slot 0.
    if (keyCount_ < KeyQueueCapacity)
      keys_[(firstKey_ + keyCount_++) % KeyQueueCapacity] = event.value;
    return;
  case InputEvent::Kind::ButtonPress:
    held_ |= event.value;
    pressed_ |= event.value;
    return;
  case InputEvent::Kind::ButtonRelease:
    // pressed_ keeps its bit, so buttons() still shows the click.
    held_ &= static_cast<std::uint8_t>(~event.value);
    return;
  case InputEvent::Kind::ReleaseAll:
    held_ = 0;
    return;
  case InputEvent::Kind::Attributes:
    attributesSeen_ = true;
    return;
  }
}

// Call only when hasKey() is true: on an empty queue the unsigned keyCount_ would wrap round.
std::uint8_t InputState::takeKey() {
  std::uint8_t key = keys_[firstKey_];
  firstKey_ = (firstKey_ + 1) % KeyQueueCapacity;
  --keyCount_;
  return key;
}

} // namespace tvx
