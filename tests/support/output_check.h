// What any output of tvx must be: valid UTF-8 with no control character
// other than CR and LF.
#pragma once

#include <string>
#include <string_view>

namespace tvx::test {

/// Empty when `text` is clean; otherwise what is wrong and where.
std::string outputProblem(std::string_view text);

} // namespace tvx::test
