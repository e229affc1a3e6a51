// How the program shows a user's text in a diagnostic: between single
// quotes, with every byte that a terminal could act on written out, so that
// a text can never change what the terminal does or shows around it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tessarin::cli {

// 'text', with each byte below 0x20, 0x7F and each byte above 0x7F as \xhh,
// a backslash as \\ and a quote as \'. The same bytes on every platform. A
// text longer than longest_quoted bytes is cut there: 'its first bytes…'
// (100000 bytes), so that a diagnostic stays a line of a terminal's size.
std::string quoted(std::string_view text);
inline constexpr std::size_t longest_quoted = 64;

// A file's name in a diagnostic, as it stands before ":N:" (FILE:N): the
// name itself, with the bytes that quoted writes out written out the same
// way, so that no name can act on the terminal or break the line into two.
// A backslash stays one: it parts a Windows path.
std::string shown_file_name(std::string_view name);

}  // namespace tessarin::cli
