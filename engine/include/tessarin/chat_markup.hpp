// Discord's timestamp markup, which a chat message shows as the moment in
// each reader's own zone and language: "<t:SECONDS>" or "<t:SECONDS:S>",
// SECONDS a signed count of Unix seconds and S its style:
//
// | style | shows                     | style | shows                       |
// | t     | 16:20 (short time)        | f     | 20 April 2021 16:20 (default) |
// | T     | 16:20:30 (long time)      | F     | Tuesday, 20 April 2021 16:20 |
// | d     | 20/04/2021 (short date)   | R     | 2 months ago (relative)     |
// | D     | 20 April 2021 (long date) |       |                             |
//
// The markup holds JavaScript's dates, up to +275760-09-13T00:00:00Z, in
// whole seconds: a moment's part of a second is dropped when written.
#pragma once

#include <cstddef>

#include "tessarin/instant.hpp"

namespace tessarin {

// The styles in the order of the keys' digits ("discord-markup:t" is 0).
inline constexpr char discord_markup_styles[] = "tTdDfFR";
inline constexpr char discord_markup_range_message[] =
    "Error: Discord's timestamp markup holds JavaScript's dates, up to +275760-09-13.";

// Reads "<t:1766548862>" or "<t:1766548862:F>"; read_not_mine for a text
// that does not begin with "<t:", read_rejected with a message for one
// that does but is no markup.
int read_discord_markup(const char* text, std::size_t length, Instant& instant);

// The style that put_discord_markup writes, for the calling thread: an
// index into discord_markup_styles, or -1 for F (the key alone).
void set_discord_markup_style(int style);
// "<t:1766548862:F>"; nullptr beyond the markup's range.
char* put_discord_markup(const Instant& instant, char* out);

}  // namespace tessarin
