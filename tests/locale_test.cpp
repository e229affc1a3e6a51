// The readers give the same answers in any locale: the dialog's toolkit
// switches the process to the user's locale, in which a byte such as 0xE9
// may be a letter for the C library's classification functions.
#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine_fixture.hpp"

namespace tessarin {
namespace {

class Locales : public testing::EngineTest {
 protected:
  // Every output key's result (or "-") and messages for each input, in order.
  std::vector<std::string> answers();
};

std::vector<std::string> Locales::answers() {
  static const char* const inputs[] = {
      "U0", "U0xAbC", "U\xb9", "U1\xe9", "u\xb2\xb3", "2000-01-01T12:30", "2000-01-01\xe9",
      ("\xb2" "000-01-01"), "2000-\xb9-01", "2000-01-01T1\xb2:00", "1969=12=19", "1970*01*01",
      "2000*02*29", "[19]7340.25", "[19]7340.\xb2", "[\xb9]7340", "[-1]9999.999999", "\xe9",
      "\xc9t\xe9", " U0", "\xa0U0", "U0\xa0",
  };
  std::vector<std::string> seen;
  for (const char* input : inputs) {
    for (const char* key : {"s6", "g", "q", "j", "u", "x"}) {
      const char* result = convert(input, key);
      seen.push_back(std::string(input) + " -> " + key + ": " + (result != nullptr ? result : "-"));
      for (const std::string& message : take_messages()) seen.push_back("  " + message);
    }
  }
  return seen;
}

// A locale with an 8-bit codeset in which 0xE9 is a letter, made with
// localedef when the machine has the sources; else any UTF-8 locale.
std::string other_locale() {
#ifdef _WIN32
  // Windows names its 8-bit locales by language and code page.
  if (std::setlocale(LC_ALL, "German_Germany.1252") != nullptr) return "German_Germany.1252";
#else
  const std::string folder = ::testing::TempDir() + "tessarin-locales";
  const std::string command = "mkdir -p '" + folder + "' && localedef -i de_DE -f ISO-8859-1 '" +
                              folder + "/de_DE.ISO-8859-1' >/dev/null 2>&1";
  if (std::system(command.c_str()) == 0) {
    setenv("LOCPATH", folder.c_str(), 1);
    if (std::setlocale(LC_ALL, "de_DE.ISO-8859-1") != nullptr) return "de_DE.ISO-8859-1";
    unsetenv("LOCPATH");
  }
#endif
  for (const char* name : {"de_DE.ISO-8859-1", "de_DE.UTF-8", "en_US.UTF-8", "C.UTF-8"}) {
    if (std::setlocale(LC_ALL, name) != nullptr) return name;
  }
  return "";
}

TEST_F(Locales, TheReadersAnswerAlikeInAnotherLocale) {
  apply_output_key("s2");
  ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
  const std::vector<std::string> in_c = answers();

  const std::string name = other_locale();
  if (name.empty()) GTEST_SKIP() << "no locale other than C can be set here";
  std::printf("comparing the C locale with %s (0xE9 a letter: %s)\n", name.c_str(),
              std::isalpha(0xE9) != 0 ? "yes" : "no");
  const std::vector<std::string> in_other = answers();
  std::setlocale(LC_ALL, "C");
  EXPECT_EQ(in_other, in_c);
  apply_output_key("s2");
}

}  // namespace
}  // namespace tessarin
