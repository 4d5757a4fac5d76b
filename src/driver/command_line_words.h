// A Windows command line split into its arguments, as the C runtime's
// startup code documents it, without the shell library that
// CommandLineToArgvW would load.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tvx {

/// The arguments of `commandLine`, the program name first. Blanks and tabs
/// separate them. The program name ends at the first blank or tab outside
/// double quotes; its quotes are dropped and its backslashes are literal.
/// In the others a double quote opens or closes a quoted part (in which
/// blanks separate nothing), a pair of double quotes inside a quoted part
/// is one literal double quote, and backslashes are literal except before a
/// double quote: 2n of them then give n and the quote opens or closes, 2n+1
/// give n and a literal quote. A quoted part left open runs to the end.
std::vector<std::u16string> splitCommandLine(std::u16string_view commandLine);

} // namespace tvx
