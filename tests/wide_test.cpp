#include <gtest/gtest.h>

#include <charconv>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tessarin/wide.hpp"

namespace tessarin {
namespace {

constexpr U64 all_ones = u64_all_ones;

// One operation's outcome beside what it should be. The operation has already run when the row is
// built, so the loop over the rows only compares.
struct Row {
  const char* name;
  U64 result;
  U64 expected;
  bool raised;  // whether the operation raised the range error
  bool expected_raised;
};

// Runs op with the flag clear and reports the result and whether it was raised.
template <typename Op>
Row run(const char* name, Op op, U64 expected, bool expected_raised) {
  // Without the clear, a raise from an earlier row would count against this one, because the
  // operations leave a raised flag alone. The result is stored before the flag is read, so the
  // flag tells of op.
  clear_range_error();
  const U64 result = op();
  return {name, result, expected, range_error_raised(), expected_raised};
}

// Wrapped rows check the value too: all-ones plus all-ones is 2^65 - 2, which leaves 2^64 - 2, or
// all_ones - 1. (2^32 - 1)^2 is 2^64 - 2^33 + 1 and still fits, so the flag must stay down.
TEST(WideArithmetic, ResultsAndRangeErrors) {
  const Row rows[] = {
      run("inc all-ones wraps", [] { return u64_inc(all_ones); }, 0, true),
      run("inc 2^32-1 carries", [] { return u64_inc(0xFFFFFFFF); }, 0x100000000, false),
      run("dec 0 wraps", [] { return u64_dec(0); }, all_ones, true),
      run("dec 2^32 borrows", [] { return u64_dec(0x100000000); }, 0xFFFFFFFF, false),
      run("add all-ones 1", [] { return u64_add(all_ones, 1); }, 0, true),
      run("add all-ones all-ones", [] { return u64_add(all_ones, all_ones); }, all_ones - 1, true),
      run("add fits exactly", [] { return u64_add(all_ones - 5, 5); }, all_ones, false),
      run("sub a a", [] { return u64_sub(12345, 12345); }, 0, false),
      run("sub 0 1", [] { return u64_sub(0, 1); }, all_ones, true),
      run("sub 0 all-ones", [] { return u64_sub(0, all_ones); }, 1, true),
      run("sub borrow across words", [] { return u64_sub(0x100000000, 1); }, 0xFFFFFFFF, false),
      run("mul all-ones 1", [] { return u64_mul(all_ones, 1); }, all_ones, false),
      run("mul 2^32 by 2^32-1", [] { return u64_mul(u64_make(1, 0), 0xFFFFFFFF); },
          u64_make(0xFFFFFFFF, 0), false),
      run("mul all-ones 2", [] { return u64_mul(all_ones, 2); }, all_ones - 1, true),
      run("mul (2^32-1)^2", [] { return u64_mul(0xFFFFFFFF, 0xFFFFFFFF); },
          0xFFFFFFFE00000001, false),
      run("mul 0 by anything", [] { return u64_mul(0, 0xFFFFFFFF); }, 0, false),
      run("div all-ones 10", [] { return u64_div(all_ones, 10); }, 1844674407370955161, false),
      run("div small by large", [] { return u64_div(7, 86400); }, 0, false),
      run("mod all-ones 10", [] { return u64_mod(all_ones, 10); }, 5, false),
      run("mod small by large", [] { return u64_mod(7, 86400); }, 7, false),
      run("mod all-ones 2^32-1", [] { return u64_mod(all_ones, 0xFFFFFFFF); }, 0, false),
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.result, row.expected);
    EXPECT_EQ(row.raised, row.expected_raised);
  }
}

// None of these calls leaves the range, yet the earlier raise must survive them, so a chain of
// operations can be checked once at its end. The flag is still raised after this test.
TEST(WideArithmetic, NoOperationClearsARaisedFlag) {
  raise_range_error();
  u64_add(1, 2);
  u64_sub(2, 1);
  u64_mul(3, 4);
  u64_inc(5);
  u64_dec(6);
  EXPECT_TRUE(range_error_raised());
}

TEST(WideArithmetic, MakeAndComparisons) {
  // The high word comes first: 0xE * 2^32 + 0x77949A00 is 62135769600.
  EXPECT_EQ(u64_make(0x0000000E, 0x77949A00), 62135769600u);
  EXPECT_EQ(u64_make(0xFFFFFFFF, 0xFFFFFFFF), all_ones);
  EXPECT_EQ(u64_is_zero(0), 1);
  EXPECT_EQ(u64_is_zero(u64_make(1, 0)), 0);
  // Both words count: equal high words are told apart by the low ones.
  EXPECT_EQ(u64_le(u64_make(1, 5), u64_make(1, 5)), 1);
  EXPECT_EQ(u64_le(u64_make(1, 6), u64_make(1, 5)), 0);
  EXPECT_EQ(u64_le(u64_make(0, 0xFFFFFFFF), u64_make(1, 0)), 1);
  EXPECT_EQ(u64_eq(u64_make(1, 0), u64_make(0, 1)), 0);
}

// min_digits pads with zeros but cuts nothing: 5 at four digits is 0005, while 12345 stays whole.
// Zero has no digits of its own, so with a minimum of 0 its text is empty.
TEST(DigitText, Writing) {
  struct {
    U64 value;
    unsigned base, min_digits;
    const char* text;
  } const rows[] = {
      {0, 10, 1, "0"},         {0, 10, 0, ""},         {0, 10, 4, "0000"},
      {5, 10, 4, "0005"},      {12345, 10, 4, "12345"}, {255, 16, 1, "ff"},
      {all_ones, 10, 1, "18446744073709551615"},        {all_ones, 16, 1, "ffffffffffffffff"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    clear_range_error();
    EXPECT_STREQ(u64_to_digits(row.value, row.base, row.min_digits), row.text);
    EXPECT_FALSE(range_error_raised());
  }
  // Padding stops at the buffer's 32 digits, however many are asked for.
  const std::string padded_five = std::string(31, '0') + "5";
  for (const unsigned min_digits : {32u, 33u, 4294967295u}) {
    SCOPED_TRACE(min_digits);
    EXPECT_EQ(u64_to_digits(5, 10, min_digits), padded_five);
  }
}

// std::to_chars is the reference for every digit count from 1 to 20.
TEST(DigitText, WritingAgreesWithToChars) {
  std::mt19937_64 random(20261222);
  for (int i = 0; i < 20000; ++i) {
    const U64 value = random() >> (random() % 64);
    for (const unsigned base : {10u, 16u}) {
      // to_chars writes no terminator, so one byte is held back for it; the longest text is the 20
      // digits of all-ones.
      char expected[24];
      *std::to_chars(expected, expected + sizeof expected - 1, value, static_cast<int>(base))
           .ptr = '\0';
      ASSERT_STREQ(u64_to_digits(value, base, 1), expected) << value;
    }
  }
}

// The decimal writer against std::to_chars: random values of every width,
// both sides of every power of ten, and nothing written past the 20
// characters of room it may use.
TEST(DigitText, DecimalWriterAgreesWithToChars) {
  std::vector<U64> values = {0, all_ones};
  // The bound keeps power * 10 within 64 bits: the last round has power 10^18 and adds 10^19 - 1.
  for (U64 power = 1; power <= all_ones / 10; power *= 10) {
    values.insert(values.end(), {power - 1, power, power * 10 - 1});
  }
  std::mt19937_64 random(1582);
  for (int i = 0; i < 20000; ++i) values.push_back(random() >> (random() % 64));
  for (const U64 value : values) {
    char expected[24];
    const char* expected_end = std::to_chars(expected, expected + sizeof expected, value).ptr;
    char out[24];
    std::memset(out, '#', sizeof out);
    const char* end = put_decimal(out, value);
    ASSERT_EQ(std::string(out, static_cast<std::size_t>(end - out)),
              std::string(expected, static_cast<std::size_t>(expected_end - expected)))
        << value;
    // Looks from out + 20 rather than from end, as the writer may use all 20 characters of room
    // even for a short number.
    ASSERT_EQ(std::string(out + 20, 4), "####") << value;
  }
}

// value is the number modulo the reader's word size; a U64 holds it for the 32-bit reader as well.
struct ReadRow {
  const char* text;
  unsigned base;
  U64 value;
  int end;  // offset of the first character after the number
  bool raised;
};

// Reads each row's text with the flag clear: value, end and flag as the row says.
template <std::size_t N, typename Digits>
void expect_reads(const ReadRow (&rows)[N], Digits digits) {
  for (const ReadRow& row : rows) {
    SCOPED_TRACE(std::string(row.text) + " base " + std::to_string(row.base));
    clear_range_error();
    // Starts null, so a reader that finds no digit must still set it, to the start of the text.
    const char* end = nullptr;
    EXPECT_EQ(digits(row.text, &end, row.base), row.value);
    EXPECT_EQ(end - row.text, row.end);
    EXPECT_EQ(range_error_raised(), row.raised);
  }
}

// Overflow does not stop the reading: 99999999999 is 23 * 2^32 + 1215752191, so the value is
// 1215752191, the flag goes up and end lies after all 11 digits.
TEST(DigitText, Reading32) {
  const ReadRow rows[] = {
      {"4294967295", 10, 4294967295, 10, false},
      {"4294967296", 10, 0, 10, true},         // the number mod 2^32, end after it
      {"00004294967295", 10, 4294967295, 14, false},
      {"99999999999", 10, 99999999999 % (U64{1} << 32), 11, true},
      {"12:30", 10, 12, 2, false},
      {"1a", 10, 1, 1, false},
      {"1a", 16, 26, 2, false},
      {"FfaA", 16, 0xFFAA, 4, false},
      {"", 10, 0, 0, false},
      {"x1", 10, 0, 0, false},
      {" 1", 10, 0, 0, false},                  // nothing is skipped
      {"-1", 10, 0, 0, false},
  };
  expect_reads(rows, digits_to_u32);
}

// Overflow is a matter of value, not of length: 25 digits that make 1 raise nothing, while
// 1ffffffffffffffff wraps to all-ones, a value that alone would not show the overflow.
TEST(DigitText, Reading64) {
  const ReadRow rows[] = {
      {"18446744073709551615", 10, all_ones, 20, false},
      {"18446744073709551616", 10, 0, 20, true},
      {"184467440737095516150", 10, all_ones - 9, 21, true},  // all-ones * 10 mod 2^64
      {"ffffffffffffffff", 16, all_ones, 16, false},
      {"1ffffffffffffffff", 16, all_ones, 17, true},
      {"10000000000000000", 16, 0, 17, true},
      {"0000000000000000000000001", 10, 1, 25, false},  // leading zeros never overflow
      {"3b9aCA00z", 16, 1000000000, 8, false},
      {"", 16, 0, 0, false},
      {"g", 16, 0, 0, false},
  };
  expect_reads(rows, digits_to_u64);
}

TEST(DigitText, ReadersKeepARaisedFlagAndAcceptNoEnd) {
  raise_range_error();
  EXPECT_EQ(digits_to_u32("12", nullptr, 10), 12u);
  EXPECT_EQ(digits_to_u64("12", nullptr, 16), 0x12u);
  EXPECT_TRUE(range_error_raised());
}

// A byte >= 0x80 is never a digit, whatever a sign-extending char makes of it.
TEST(DigitText, HighBytesAreNeverDigits) {
  for (int byte = 128; byte < 256; ++byte) {
    // The '1' after the byte would come out as the value if the reader skipped the byte instead of
    // stopping at it.
    const char text[] = {static_cast<char>(byte), '1', '\0'};
    const char* end = nullptr;
    EXPECT_EQ(digits_to_u64(text, &end, 16), 0u) << byte;
    EXPECT_EQ(end, text) << byte;
    EXPECT_FALSE(is_ascii_alnum(text[0])) << byte;
  }
}

// Every byte in every place of a load, beside random bytes: the eight-byte
// lowering agrees with ascii_lower byte for byte, so that no byte lowers
// into a digit or a ':' (0x1A, 0x11) and no high byte changes.
TEST(LeadingWords, EightBytesLowerAsEachByteDoes) {
  std::mt19937_64 random(20270103);
  for (int byte = 0; byte < 256; ++byte) {
    for (unsigned place = 0; place < 8; ++place) {
      for (int round = 0; round < 16; ++round) {
        U64 bytes = random();
        bytes = (bytes & ~(U64{0xFF} << (8 * place))) | (U64(byte) << (8 * place));
        const U64 lowered = detail::lower_case_eight(bytes);
        for (unsigned i = 0; i < 8; ++i) {
          const auto in = static_cast<char>((bytes >> (8 * i)) & 0xFF);
          const auto out = static_cast<unsigned char>((lowered >> (8 * i)) & 0xFF);
          ASSERT_EQ(out, static_cast<unsigned char>(ascii_lower(in))) << byte << " at " << i;
        }
      }
    }
  }
}

// Every byte in every place of eight, beside hexadecimal digits of both
// cases: the eight are read when each byte is one (its value as
// digit_value gives it, the first the most significant), and refused
// otherwise.
TEST(DigitText, EightHexadecimalDigitsAtOnce) {
  std::mt19937_64 random(20270103);
  const char digits[] = "0123456789abcdefABCDEF";
  for (int byte = 0; byte < 256; ++byte) {
    for (unsigned place = 0; place < 8; ++place) {
      char text[8];
      for (char& c : text) c = digits[random() % 22];
      text[place] = static_cast<char>(byte);
      std::uint32_t expected = 0;
      bool all = true;
      for (const char c : text) {
        all = all && digit_value(c) < 16;
        expected = expected << 4 | (digit_value(c) & 15);
      }
      std::uint32_t value = 0;
      ASSERT_EQ(detail::read_eight_hex(text, value), all) << byte << " at " << place;
      if (all) {
        EXPECT_EQ(value, expected) << byte << " at " << place;
      }
    }
  }
}

// A word found at the start of texts of every length around the loads'
// 16 bytes, in any case of its letters, and not when one byte differs (by a
// letter's case of the word, or by any other byte).
TEST(LeadingWords, FoundInAnyCaseAndOnlyThere) {
  constexpr LeadingWord word = leading_word("excel1904");
  const std::string base = "excel1904:44189.500000000000";  // 28 bytes
  for (std::size_t length = 0; length <= base.size(); ++length) {
    for (unsigned cases = 0; cases < 32; ++cases) {
      std::string text = base.substr(0, length);
      for (std::size_t i = 0; i < 5 && i < text.size(); ++i) {
        if ((cases >> i) & 1) text[i] = static_cast<char>(text[i] & ~0x20);  // "ExCEL"
      }
      EXPECT_EQ(begins_with_word(text.data(), text.size(), word), length >= 10) << text;
    }
    for (std::size_t at = 0; at < 10 && at < length; ++at) {
      for (int byte = 0; byte < 256; ++byte) {
        std::string text = base.substr(0, length);
        if (ascii_lower(static_cast<char>(byte)) == text[at]) continue;
        text[at] = static_cast<char>(byte);
        EXPECT_FALSE(begins_with_word(text.data(), text.size(), word)) << at << " " << byte;
      }
    }
  }
}

}  // namespace
}  // namespace tessarin
