// The case tables of tests/cases, as every runner reads them: one row a
// line, fields parted by tabs, "#" lines and empty lines skipped; "\xHH" is
// the byte HH and "\\" a backslash.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace tessarin::testing {

inline std::string unescaped_case_field(const std::string& field) {
  std::string text;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field.compare(i, 2, "\\\\") == 0) {
      text += '\\';
      ++i;
    } else if (field.compare(i, 2, "\\x") == 0 && i + 3 < field.size()) {
      text += static_cast<char>(std::stoi(field.substr(i + 2, 2), nullptr, 16));
      i += 3;
    } else {
      text += field[i];
    }
  }
  return text;
}

// The rows of the table at path: each the row as written (for a failure's
// trace), then its columns fields.
inline std::vector<std::vector<std::string>> read_case_table(const std::string& path,
                                                             std::size_t columns) {
  std::ifstream file(path, std::ios::binary);
  EXPECT_TRUE(file.good()) << "no " << path;
  std::vector<std::vector<std::string>> rows;
  for (std::string line; std::getline(file, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields{line};
    for (std::size_t start = 0;;) {
      const std::size_t tab = line.find('\t', start);
      fields.push_back(unescaped_case_field(line.substr(start, tab - start)));
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    EXPECT_EQ(fields.size(), columns + 1) << line;
    fields.resize(columns + 1);
    rows.push_back(fields);
  }
  return rows;
}

}  // namespace tessarin::testing
