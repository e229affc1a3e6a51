// The engine's one reading of the platform's clock: the current time, for
// an empty input and for the texts whose meaning depends on it (a two-digit
// year that slides with the century, as RFC 9110 reads RFC 850's).
#pragma once

#include "tessarin/instant.hpp"

namespace tessarin {

// Fills instant with the current UTC time in whole seconds (no leap
// seconds, as every instant). False, instant untouched, when the clock
// cannot tell it or its time lies outside the instant's range.
bool read_clock(Instant& instant);

// What the clock says from now on, for every thread: a fixed moment
// (--now, and a batch's one reading of the clock), or nullptr for the
// platform's clock again.
void set_clock(const Instant* fixed);

}  // namespace tessarin
