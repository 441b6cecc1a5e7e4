// SPDX-License-Identifier: MIT
#include "testsupport/test_http_messages.h"

namespace vorlane::test {

namespace {

// Only A-Z are folded; every other byte, including UTF-8, compares as is.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

// Folding never changes a length, so unequal lengths fail at once: "Content-Length" matches
// "content-length" but not "Content-Length ".
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

// Without a '?' find returns npos and substr keeps the whole target: "/a?b=1" gives "/a", and "/a"
// stays "/a".
std::string ReceivedRequest::Path() const { return target.substr(0, target.find('?')); }

std::string ReceivedRequest::Query() const {
  const auto mark = target.find('?');
  return mark == std::string::npos ? std::string() : target.substr(mark + 1);
}

// Only the first match is returned; later values of a repeated field must be read from headers.
std::string ReceivedRequest::Header(std::string_view name) const {
  for (const auto& [field, value] : headers) {
    if (EqualsIgnoringAsciiCase(field, name)) return value;
  }
  return {};
}

std::size_t ReceivedRequest::HeaderCount(std::string_view name) const {
  std::size_t count = 0;
  for (const auto& field : headers) {
    if (EqualsIgnoringAsciiCase(field.first, name)) ++count;
  }
  return count;
}

std::string_view StandardReason(int status) {
  switch (status) {
    case 100:
      return "Continue";
    case 200:
      return "OK";
    case 204:
      return "No Content";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 303:
      return "See Other";
    case 304:
      return "Not Modified";
    case 307:
      return "Temporary Redirect";
    case 308:
      return "Permanent Redirect";
    case 400:
      return "Bad Request";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 431:
      return "Request Header Fields Too Large";
    case 500:
      return "Internal Server Error";
    case 503:
      return "Service Unavailable";
    // A status not listed gets the placeholder "Status", so the status line keeps its shape.
    default:
      return "Status";
  }
}

std::string ResponseHead(int status, const HeaderFields& headers, std::string_view reason) {
  std::string head = "HTTP/1.1 " + std::to_string(status) + " ";
  // An empty reason falls back to the standard phrase; names and values are written exactly as
  // given, without checks.
  head += reason.empty() ? StandardReason(status) : reason;
  head += "\r\n";
  for (const auto& [name, value] : headers) {
    head += name;
    head += ": ";
    head += value;
    head += "\r\n";
  }
  head += "\r\n";
  return head;
}

}  // namespace vorlane::test
