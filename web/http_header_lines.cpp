// SPDX-License-Identifier: MIT
#include "web/http_header_lines.h"

#include <algorithm>
#include <string_view>

namespace vorlane {

namespace {

bool OnlyBlanks(std::string_view text) {
  // Also true for empty text.
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; });
}

bool NameIs(std::string_view line, std::string_view name) {
  // The name must be followed directly by ':' or ';', so "Cookies: x" does not match but "Cookie;"
  // does. Setting bit 0x20 on both sides folds ASCII letter case, so "cookie: a" matches "Cookie".
  if (line.size() <= name.size() || (line[name.size()] != ':' && line[name.size()] != ';')) {
    return false;
  }
  return std::equal(name.begin(), name.end(), line.begin(),
                    [](char a, char b) { return (a | 0x20) == (b | 0x20); });
}

std::string CurlLine(std::string_view line) {
  std::string clean;
  clean.reserve(line.size());
  for (char c : line) {
    if (c != '\r' && c != '\n') clean.push_back(c);
  }
  const auto colon = clean.find(':');
  // Only blanks after the first colon, as in "X-Empty:  ", turns the line into "X-Empty;".
  if (colon != std::string::npos && OnlyBlanks(std::string_view(clean).substr(colon + 1))) {
    clean.resize(colon);
    clean.push_back(';');
  }
  return clean;
}

}  // namespace

std::vector<std::string> CurlHeaderLines(const Text& headerBlock) {
  std::vector<std::string> lines;
  std::string_view rest = headerBlock;
  while (!rest.empty()) {
    // A final piece with no CRLF is taken whole. "A: 1\r\n\r\nB:" yields "A: 1", "B;" and then
    // "Expect:".
    const auto end = rest.find("\r\n");
    std::string line = CurlLine(rest.substr(0, end));
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 2);
    if (!line.empty()) lines.push_back(std::move(line));
  }
  lines.emplace_back("Expect:");
  return lines;
}

std::vector<std::string> WithoutCredentialLines(const std::vector<std::string>& lines) {
  std::vector<std::string> kept;
  for (const auto& line : lines) {
    // Works on lines already converted, so the "Cookie;" form is dropped too.
    if (!NameIs(line, "Cookie") && !NameIs(line, "Authorization")) kept.push_back(line);
  }
  return kept;
}

std::string SingleLineValue(const Text& value) {
  // A value with no CR or LF is returned whole.
  return value.substr(0, value.find_first_of("\r\n"));
}

}  // namespace vorlane
