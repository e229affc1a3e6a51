// The time inside identifiers, recognised by their shape:
//
// - a UUID: 32 hexadecimal digits grouped 8-4-4-4-12, also in braces or
//   after "urn:uuid:", or without hyphens where their version (1, 6 or 7)
//   and variant are ones that hold a time. A
//   text that begins with 8 and 4 such digits, each with its hyphen, or
//   with a brace, is one: any other fault in it (a length, a character) is
//   a malformed UUID. Version 7 holds 48 bits of Unix milliseconds;
//   versions 1 and 6 hold 60 bits of 100 ns since 1582-10-15T00:00:00Z
//   (RFC 9562), in different orders.
// - a ULID: 26 characters of Crockford's base 32, the first a digit, the
//   first 10 holding 48 bits of Unix milliseconds. 26 letters and digits,
//   the first a digit, are one: I, L, O or U in them is a malformed ULID.
// - a MongoDB ObjectId: 24 hexadecimal digits, the first 8 holding 32 bits
//   of Unix seconds; also as ObjectId("..."), ObjectId('...'), new
//   ObjectId("...") and {"$oid":"..."}, whatever is inside. 8 hexadecimal
//   digits and 16 letters and digits are one.
// - a KSUID: 27 characters of base 62 (0-9, A-Z, a-z), a 160-bit number
//   whose top 32 bits are seconds since 1400000000 of Unix time
//   (2014-05-13T16:53:20Z). 27 letters and digits are one.
//
// Any case is read. A text of 24 decimal digits is an ObjectId and one of
// 26 a ULID, as the writers give them for moments whose digits are all
// decimal. The writers give the smallest identifier of the moment's
// millisecond (second for an ObjectId, 100 ns for v1 and v6): every random
// bit zero, the version and variant set, for range queries on a key. UUIDs
// and ObjectIds are written in lower case, as RFC 9562 asks, ULIDs in upper
// case, as their specification does; each writer answers nullptr for a
// moment its bits cannot hold.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tessarin/instant.hpp"

namespace tessarin {

// The lengths of text that each reader claims by shape; it declines any
// other, so that the driver asks it for these lengths alone.
// A UUID with digits missing or too many, in braces or not:
// (and "urn:uuid:" before one):
inline constexpr std::size_t uuid_claimed_from = 30, uuid_claimed_to = 45;
// 24 digits, also as ObjectId("...") around a wrong count of them:
inline constexpr std::size_t objectid_claimed_from = 24, objectid_claimed_to = 42;
// A TAI64, TAI64N or TAI64NA label, with "@" or without.
inline constexpr std::uint64_t tai64_claimed_lengths =
    std::uint64_t{1} << 16 | std::uint64_t{1} << 17 | std::uint64_t{1} << 24 | std::uint64_t{1} << 25 |
    std::uint64_t{1} << 33;

// A UUID of version 1, 6 or 7 answers read_done; of another version or
// variant, read_rejected with "Error: this UUID holds no time.".
int read_uuid(const char* text, std::size_t length, Instant& instant);
char* put_uuid7(const Instant& instant, char* out);
char* put_uuid1(const Instant& instant, char* out);
char* put_uuid6(const Instant& instant, char* out);

int read_ulid(const char* text, std::size_t length, Instant& instant);
char* put_ulid(const Instant& instant, char* out);

int read_objectid(const char* text, std::size_t length, Instant& instant);
char* put_objectid(const Instant& instant, char* out);

int read_ksuid(const char* text, std::size_t length, Instant& instant);
char* put_ksuid(const Instant& instant, char* out);

// TAI64 labels, as daemontools, runit and s6 stamp log lines: "@" and 16
// hexadecimal digits of 2^62 + 10 + the Unix seconds (TAI64), then 8 of
// nanoseconds (TAI64N) and 8 of attoseconds (TAI64NA). These programs count
// no leap seconds (their labels are Unix time plus 10 s), and neither do
// the readers and writers here, so that a label reads as tai64nlocal reads
// it. With "@", the digits begin with 4 to 7 (from 1970 on) or 3f (before);
// others, and nanoseconds or attoseconds beyond 999999999, are no label
// (GNU date's "@" seconds are read as such). Without "@", 16 digits that
// begin with 40000000 (1970 to 2106) are a label; 24 such digits are
// refused as ambiguous with an ObjectId of 2004-01-10T13:37:04Z, and 32 are
// a UUID's. The writers give "@" and 16 or 24 lower-case digits, the
// seconds and nanoseconds rounded down.
inline constexpr char tai64_range_message[] =
    "Error: a TAI64 label holds moments up to 2^62 - 11 s after 1970 (labels below 2^63).";
int read_tai64(const char* text, std::size_t length, Instant& instant);
char* put_tai64(const Instant& instant, char* out);
char* put_tai64n(const Instant& instant, char* out);

}  // namespace tessarin
