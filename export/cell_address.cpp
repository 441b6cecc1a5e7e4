// SPDX-License-Identifier: MIT
#include "export/cell_address.h"

#include <algorithm>

namespace vorlane {

namespace {

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// OR-ing 0x20 turns an ASCII capital into its small letter, so 'C' and 'c' both give 3.
int LetterValue(char c) { return (c | 0x20) - 'a' + 1; }

void SkipDollar(std::string_view& text) {
  if (!text.empty() && text.front() == '$') text.remove_prefix(1);
}

}  // namespace

// Bijective base 26 with no zero digit: subtracting 1 before each step makes 26 "z" rather than
// "a" plus a zero. For 28: 27%26=1 gives 'b' and the column becomes 1, then 0 gives 'a', and
// reversing gives "ab".
Text ColumnLetters(int column) {
  Text letters;
  while (column > 0) {
    const int digit = (column - 1) % 26;
    letters.push_back(static_cast<char>('a' + digit));
    column = (column - 1) / 26;
  }
  std::reverse(letters.begin(), letters.end());
  return letters;
}

Text CellAddress(int column, int row) { return ColumnLetters(column) + std::to_string(row); }

std::optional<CellPosition> ParseCellAddress(std::string_view address) {
  SkipDollar(address);
  int column = 0;
  std::size_t letters = 0;
  while (letters < address.size() && IsLetter(address[letters])) {
    column = column * 26 + LetterValue(address[letters]);
    // Checked after every letter, so a long run of letters stops before the int overflows. "iw" is
    // 9*26+23=257, one past the last column, and gives nothing.
    if (column > kSheetColumns) return std::nullopt;
    ++letters;
  }
  if (letters == 0) return std::nullopt;
  address.remove_prefix(letters);
  SkipDollar(address);
  // A row starting with 0 is refused, so "a0" and "a01" give nothing.
  if (address.empty() || address.front() == '0') return std::nullopt;
  int row = 0;
  for (char c : address) {
    if (!IsDigit(c)) return std::nullopt;
    row = row * 10 + (c - '0');
    if (row > kSheetRows) return std::nullopt;
  }
  // The text counts from 1 and the result from 0: "c7" gives row 6, column 2.
  return CellPosition{row - 1, column - 1};
}

}  // namespace vorlane
