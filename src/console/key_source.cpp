// The Escape check.
#include "console/key_source.h"

namespace tvx {

// Each call takes at most one keystroke, so a key other than Escape is used up and dropped.
EscapeCheck pollEscape(KeySource &keys) {
  KeyRead key = keys.takeKey();
  if (key.status == KeyRead::Status::InputEnded)
    return EscapeCheck::InputEnded;
  if (key.status == KeyRead::Status::Key && key.code == EscapeKeyCode)
    return EscapeCheck::Escape;
  return EscapeCheck::None;
}

} // namespace tvx
