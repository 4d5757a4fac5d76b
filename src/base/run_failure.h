// The program's one failure type: whatever goes wrong with the image or the
// output ends the run with the same message, so causes are never told apart.
#pragma once

#include <stdexcept>

namespace tvx {

/// Thrown by the thin operating-system layer (opening or reading the image,
/// writing the output) and caught once, by the run's failure path.
class RunFailure : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

} // namespace tvx
