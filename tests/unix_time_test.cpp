/*
 * Checks read_unix, which turns a U text into an instant's whole seconds, and the two writers that
 * turn the seconds back into decimal or hexadecimal text. U0 stands at second 62135769600, so a
 * count is added to or subtracted from that number. Two things outlive a call: the range-error
 * flag, which the tests clear before a read whose flag they check, and the queue of shown
 * messages, which take_messages empties. Fixed tables pin the spellings and limits, then seeded
 * random runs cover the round trip and the digit arithmetic.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "engine_fixture.hpp"
#include "tessarin/unix_time.hpp"

namespace tessarin {
namespace {

using UnixTime = testing::EngineTest;

// The writers give one normal form whatever was read: U-0 becomes U0, and case and leading zeros
// are lost. The rows reach both ends of the range: U-62135769600 is second 0, and 62135769600 +
// 18446744011573782015 is the largest 64-bit value.
TEST_F(UnixTime, ReadingsAndBothWriters) {
  struct {
    const char* text;
    U64 seconds;
    const char* decimal;
    const char* hexadecimal;
  } const rows[] = {
      {"U0", 62135769600, "U0", "U0x0"},
      {"U-1", 62135769599, "U-1", "U-0x1"},
      {"U0x10", 62135769616, "U16", "U0x10"},
      {"u1000000000", 63135769600, "U1000000000", "U0x3b9aca00"},
      {"U-0", 62135769600, "U0", "U0x0"},
      {"U-0x10", 62135769584, "U-16", "U-0x10"},
      {"U0XABC", 62135772348, "U2748", "U0xabc"},
      {"U0001", 62135769601, "U1", "U0x1"},
      {"U-62135769600", 0, "U-62135769600", "U-0xe77949a00"},
      {"U18446744011573782015", 18446744073709551615u, "U18446744011573782015",
       "U0xfffffff1886b65ff"},
      {"u-0X0000e77949A00", 0, "U-62135769600", "U-0xe77949a00"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    // Starts from values no row expects, so a reader that left the fraction alone would fail with
    // 99.
    Instant instant{1, 99};
    clear_range_error();
    ASSERT_EQ(read_unix(row.text, instant), read_done);
    EXPECT_FALSE(range_error_raised());
    EXPECT_EQ(instant.seconds, row.seconds);
    EXPECT_EQ(instant.fraction, 0u);
    EXPECT_STREQ(write_unix(instant), row.decimal);
    EXPECT_STREQ(write_unix_hex(instant), row.hexadecimal);
  }
  EXPECT_EQ(take_messages(), testing::no_message());
}

TEST_F(UnixTime, OutOfRangeIsReadWithTheRangeError) {
  // The first two counts miss the range by one at either end. The third fits 64 bits but lies far
  // below second 0, and the last two are 2^64 itself, too large before the epoch is even applied.
  for (const char* text : {"U-62135769601", "U18446744011573782016", "U-0xffffffffffffffff",
                           "U18446744073709551616", "U0x10000000000000000"}) {
    SCOPED_TRACE(text);
    Instant instant;
    clear_range_error();
    EXPECT_EQ(read_unix(text, instant), read_done);
    EXPECT_TRUE(range_error_raised());
  }
  EXPECT_EQ(take_messages(), testing::no_message());
}

TEST_F(UnixTime, MalformedTextsShowOneMessageAndLeaveTheInstant) {
  const char* const texts[] = {
      "U", "u-", "U0x", "Ux10", "U--1", "U+1", "U1f", "U00x10", "U1.5x", "U1.", "U.5", "U0x1.8", "U0x1g",
      "U 1", "U1 ", "U-0x", "U0x-1", "U\xb9", "U1\xb9",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    Instant instant{7, 8};
    EXPECT_EQ(read_unix(text, instant), read_rejected);
    EXPECT_EQ(instant.seconds, 7u);
    EXPECT_EQ(instant.fraction, 8u);
    // Taken in each pass, so one text's message can't be counted for the next.
    EXPECT_EQ(take_messages(), testing::one_message("Error: malformed Unix date."));
  }
}

TEST_F(UnixTime, OtherTextsAreNotMine) {
  // A leading blank is not skipped here, and 0xD5 is 'U' with the high bit set, which must not
  // pass for the letter.
  for (const char* text : {"x10", "1000", " U0", "", ("\xd5" "0"), "[0]0000", "1970-01-01"}) {
    SCOPED_TRACE(text);
    Instant instant{7, 8};
    EXPECT_EQ(read_unix(text, instant), read_not_mine);
    EXPECT_EQ(instant.seconds, 7u);
  }
  EXPECT_EQ(take_messages(), testing::no_message());
}

// Dropping the fraction rounds towards the earlier second, also before the epoch: half a second
// before U0 is U-1, not U0.
TEST_F(UnixTime, WritersDropTheFraction) {
  EXPECT_STREQ(write_unix({62135769599, 0x80000000}), "U-1");
  EXPECT_STREQ(write_unix({62135769600, 0x80000000}), "U0");
  EXPECT_STREQ(write_unix({62135769600, 0xFFFFFFFF}), "U0");
  EXPECT_STREQ(write_unix_hex({62135769599, 0xFFFFFFFF}), "U-0x1");
}

// Every instant reads back from both of its texts to the same whole second.
TEST_F(UnixTime, RoundTripOverTheWholeRange) {
  std::mt19937_64 random(1970);
  for (int i = 0; i < 100000; ++i) {
    // The random shift spreads the values over all bit widths; unshifted ones would nearly all be
    // huge.
    const Instant instant{random() >> (random() % 64), static_cast<std::uint32_t>(random())};
    for (const Writer writer : {write_unix, write_unix_hex}) {
      Instant back;
      clear_range_error();
      ASSERT_EQ(read_unix(writer(instant), back), read_done);
      ASSERT_FALSE(range_error_raised());
      ASSERT_EQ(back.seconds, instant.seconds);
    }
  }
}

// Decimal counts of every length from 1 to 22 digits, some with one byte
// spoiled, against an exact reading in 128 bits: the digits are taken
// several at a time, and a fault in that would show at some length or place.
TEST_F(UnixTime, DecimalCountsOfEveryLength) {
  __extension__ typedef unsigned __int128 Wide;
  std::mt19937_64 random(2038);
  // '/' and ':' are the neighbours of '0' and '9' in ASCII, and 0xB9 is '9' with its high bit set.
  const char spoilers[] = {'/', ':', 'a', 'x', ' ', '\x80', '\xB9'};
  for (int i = 0; i < 200000; ++i) {
    const auto digits = static_cast<std::size_t>(1 + random() % 22);
    std::string text = random() % 4 == 0 ? "U-" : "U";
    const std::size_t first = text.size();
    for (std::size_t d = 0; d < digits; ++d) text += static_cast<char>('0' + random() % 10);
    const bool spoiled = random() % 3 == 0;
    if (spoiled) text[first + random() % digits] = spoilers[random() % std::size(spoilers)];
    SCOPED_TRACE(text);

    Instant instant;
    clear_range_error();
    const int result = read_unix(text.c_str(), instant);
    if (spoiled) {
      // "U0x..." is hexadecimal, which its own tests cover.
      const std::vector<std::string> shown = take_messages();
      // The messages were taken above, before this skip, so none are left for the next pass.
      if (text[first] == '0' && text[first + 1] == 'x') continue;
      ASSERT_EQ(result, read_rejected);
      ASSERT_EQ(shown, testing::one_message("Error: malformed Unix date."));
      continue;
    }

    Wide count = 0;  // modulo 2^64, as the reader keeps it
    // Stays set once true, since the masked count can look small again: 18446744073709551616
    // leaves 0.
    bool beyond_64_bits = false;
    for (std::size_t at = first; at < text.size(); ++at) {
      count = count * 10 + static_cast<unsigned>(text[at] - '0');
      beyond_64_bits = beyond_64_bits || count > ~U64{0};
      count &= ~U64{0};
    }
    // The digits start at 2 only after "U-".
    const bool negative = first == 2;
    // A negative count beyond the epoch wraps here, but out_of_range then keeps the value from
    // being compared.
    const Wide seconds = negative ? Wide{unix_epoch} - count : Wide{unix_epoch} + count;
    const bool out_of_range =
        beyond_64_bits || (negative ? count > unix_epoch : seconds > ~U64{0});
    ASSERT_EQ(result, read_done);
    ASSERT_EQ(range_error_raised(), out_of_range);
    if (!out_of_range) {
      ASSERT_EQ(instant.seconds, static_cast<U64>(seconds));
    }
  }
}

}  // namespace
}  // namespace tessarin
