// Moments relative to others and to now, read where no notation reads the
// whole text:
//   - "now"; "today", "yesterday", "tomorrow": 00:00 of that date, or a time
//     "tomorrow 09:00", "today 17:30:15", in the zone of a "[Zone]" after
//     them, else the zone of spans (set_span_zone), else UTC;
//   - MOMENT + SPAN and MOMENT - SPAN (span.hpp), blanks around the sign:
//     "now + 90d", "2026-12-24T18:00[Europe/Berlin] - PT3H";
//   - "3 hours ago" and "in 2 weeks": now less and plus the span (units
//     second, minute, hour, day, week, month, year, also in the plural, or
//     those of the short form);
//   - MOMENT/UNIT, the moment rounded down to the start of its unit (y, M,
//     w from Monday, d, h, m, s) on the wall clock: "now/d", as the date
//     math of Elasticsearch and Grafana has it.
// Calendar units and rounding are on the wall clock of the zone of spans, or
// of the moment's own "[Zone]" ("2026-03-28T12:00[Europe/Berlin] + 1d").
#pragma once

#include <cstddef>

#include "tessarin/driver.hpp"
#include "tessarin/instant.hpp"

namespace tessarin {

class TimeZone;

// The zone whose wall clock calendar spans and "today" count on (--zone), or
// nullptr for UTC again; for every thread.
void set_span_zone(const TimeZone* zone);
const TimeZone& span_zone();

// Whether text may be an expression: a word of them, or a sign between
// blanks. Cheap: the driver asks only where no notation read the text.
bool may_be_expression(const char* text, std::size_t length);

// Reads text as an expression; true with instant, or false with message.
bool read_expression(const char* text, std::size_t length, Instant& instant,
                     const char*& message, const Notation* numbers);

}  // namespace tessarin
