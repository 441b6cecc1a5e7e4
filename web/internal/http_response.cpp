// SPDX-License-Identifier: MIT
#include "web/internal/http_response.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

namespace vorlane {

// The request's header lines.

bool StartsWithHeaderName(std::string_view line, std::string_view name) {
  return line.size() >= name.size() &&
         std::equal(name.begin(), name.end(), line.begin(),
                    [](char a, char b) { return (a | 0x20) == (b | 0x20); });
}

namespace {

bool OnlyBlanks(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; });
}

// A request line "Name: value", or "Name;" as CurlHeaderLines writes an empty one.
bool NameIs(std::string_view line, std::string_view name) {
  if (line.size() <= name.size() || (line[name.size()] != ':' && line[name.size()] != ';')) {
    return false;
  }
  return StartsWithHeaderName(line, name);
}

std::string CurlLine(std::string_view line) {
  std::string clean;
  clean.reserve(line.size());
  for (char c : line) {
    if (c != '\r' && c != '\n') clean.push_back(c);
  }
  const auto colon = clean.find(':');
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
    if (!NameIs(line, "Cookie") && !NameIs(line, "Authorization")) kept.push_back(line);
  }
  return kept;
}

std::string SingleLineValue(const Text& value) {
  return value.substr(0, value.find_first_of("\r\n"));
}

// The response.

namespace {

// Far beyond any header block a caller can take (the request routine's buffer is 5000 bytes).
constexpr std::size_t kMaxHeaderBlock = std::size_t{1} << 20;

std::string_view WithoutLineEnd(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  return line;
}

// "HTTP/1.1 100 Continue" and the like: another head follows.
bool IsInterimStatusLine(std::string_view block) {
  const auto space = block.find(' ');
  return space != std::string_view::npos && block.substr(space + 1, 1) == "1";
}

}  // namespace

HttpResponse::HttpResponse(std::size_t maxBodyBytes) : maxBodyBytes_(maxBodyBytes) {}

bool HttpResponse::AddHeaderLine(std::string_view line) {
  if (line.substr(0, 5) == "HTTP/") {
    headerBlock_.clear();
    headComplete_ = false;
    headOverflow_ = false;
    body_.clear();
    readOffset_ = 0;
  } else if (headComplete_) {
    return true;
  }
  const std::string_view content = WithoutLineEnd(line);
  if (headerBlock_.size() + content.size() + 2 > kMaxHeaderBlock) {
    headOverflow_ = true;
    return true;
  }
  headerBlock_.append(content);
  headerBlock_.append("\r\n");
  if (content.empty()) headComplete_ = true;
  return !(stopAfterHead_ && headComplete_ && !IsInterimStatusLine(headerBlock_));
}

// The room made for an announced length is only address space until bytes arrive in it, so a
// false announcement costs no memory; the cap keeps it bounded all the same.
bool HttpResponse::AddBody(std::string_view bytes, std::size_t expectedSize) {
  if (body_.empty() && expectedSize > 0) body_.reserve(std::min(expectedSize, maxBodyBytes_));
  const std::size_t kept = std::min(maxBodyBytes_ - body_.size(), bytes.size());
  body_.insert(body_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(kept));
  return kept == bytes.size();
}

std::uint32_t HttpResponse::Read(std::uint8_t* buffer, std::uint32_t size) {
  const auto count = static_cast<std::uint32_t>(std::min<std::size_t>(size, Unread()));
  if (count > 0) std::memcpy(buffer, body_.data() + readOffset_, count);
  readOffset_ += count;
  return count;
}

Bytes HttpResponse::TakeUnread() {
  body_.erase(body_.begin(), body_.begin() + static_cast<std::ptrdiff_t>(readOffset_));
  // Room made for an announced length that never came is given back, not handed on.
  if (body_.capacity() - body_.size() > body_.size() / 8 + 4096) body_.shrink_to_fit();
  Bytes rest = std::move(body_);
  body_ = Bytes();
  readOffset_ = 0;
  return rest;
}

}  // namespace vorlane
