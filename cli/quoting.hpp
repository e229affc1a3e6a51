// How the program shows a user's text in a diagnostic: between single
// quotes, with every byte that a terminal could act on written out, so that
// a text can never change what the terminal does or shows around it.
#pragma once

#include <string>
#include <string_view>

namespace tessarin::cli {

// 'text', with each byte below 0x20, 0x7F and each byte above 0x7F as \xhh,
// a backslash as \\ and a quote as \'. The same bytes on every platform.
std::string quoted(std::string_view text);

}  // namespace tessarin::cli
