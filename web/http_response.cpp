// SPDX-License-Identifier: MIT
#include "http_response.h"

#include <algorithm>
#include <cstring>

namespace vorlane {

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
  // Looks at the first byte after the first space: "HTTP/1.1 100 Continue" gives "1", "HTTP/1.1
  // 200 OK" does not.
  return space != std::string_view::npos && block.substr(space + 1, 1) == "1";
}

}  // namespace

HttpResponse::HttpResponse(std::size_t maxBodyBytes) : maxBodyBytes_(maxBodyBytes) {}

bool HttpResponse::AddHeaderLine(std::string_view line) {
  // A status line resets the block, both flags and any body kept so far, so an interim or proxy
  // response's body never mixes with the final one's.
  if (line.substr(0, 5) == "HTTP/") {
    headerBlock_.clear();
    headComplete_ = false;
    headOverflow_ = false;
    bodyChunks_.clear();
    bodyBytes_ = 0;
    readOffset_ = 0;
  } else if (headComplete_) {
    // Trailers after a complete head are accepted but not kept.
    return true;
  }
  const std::string_view content = WithoutLineEnd(line);
  // The 2 counts the "\r\n" appended below. An oversized line is dropped and HeadComplete stays
  // false, yet the transfer goes on.
  if (headerBlock_.size() + content.size() + 2 > kMaxHeaderBlock) {
    headOverflow_ = true;
    return true;
  }
  headerBlock_.append(content);
  headerBlock_.append("\r\n");
  if (content.empty()) headComplete_ = true;
  // Ends the transfer only when told to stop, the head is complete and its status is not 1xx;
  // after "100 Continue" it returns true, so the next status line starts the final block.
  return !(stopAfterHead_ && headComplete_ && !IsInterimStatusLine(headerBlock_));
}

bool HttpResponse::AddBody(std::string_view bytes) {
  // bodyBytes_ never exceeds maxBodyBytes_, so this cannot wrap. With a cap of 10, 8 kept and 5
  // offered: 2 are kept and false is returned.
  const std::size_t room = maxBodyBytes_ - bodyBytes_;
  const std::size_t kept = std::min(room, bytes.size());
  if (kept > 0) {
    bodyChunks_.emplace_back(bytes.substr(0, kept));
    bodyBytes_ += kept;
  }
  return kept == bytes.size();
}

std::uint32_t HttpResponse::Read(std::uint8_t* buffer, std::uint32_t size) {
  std::uint32_t delivered = 0;
  while (delivered < size && !bodyChunks_.empty()) {
    const std::string& chunk = bodyChunks_.front();
    // readOffset_ counts within the front chunk only; it goes back to 0 each time a used-up chunk
    // is popped.
    const std::size_t count = std::min<std::size_t>(size - delivered, chunk.size() - readOffset_);
    std::memcpy(buffer + delivered, chunk.data() + readOffset_, count);
    delivered += static_cast<std::uint32_t>(count);
    readOffset_ += count;
    if (readOffset_ == chunk.size()) {
      bodyChunks_.pop_front();
      readOffset_ = 0;
    }
  }
  return delivered;
}

}  // namespace vorlane
