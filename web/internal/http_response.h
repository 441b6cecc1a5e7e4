// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/text_types.h"

// What travels over one exchange besides the transfer itself: the request's header lines going
// out and the response coming in.
namespace vorlane {

// True when `line` starts with `name`, letters compared without regard to case (ASCII, as header
// names are).
bool StartsWithHeaderName(std::string_view line, std::string_view name);

// The lines of a request header block ("\r\n" between lines) in the form libcurl sends as
// written: a line with nothing after its colon becomes "Name;" (libcurl would drop "Name:"),
// stray CR and LF bytes inside a line are removed so that no line can smuggle in another, and
// empty lines are skipped (one would end the head early). Last comes "Expect:", which keeps
// libcurl from adding "Expect: 100-continue" to bodies of its own accord.
std::vector<std::string> CurlHeaderLines(const Text& headerBlock);

// The lines without Cookie and Authorization, for a redirect to another host.
std::vector<std::string> WithoutCredentialLines(const std::vector<std::string>& lines);

// The agent as a header value: cut at the first CR or LF.
std::string SingleLineValue(const Text& value);

// The final response of a request as libcurl hands it over: the raw header block and the body,
// which is read out in chunks.
class HttpResponse {
 public:
  explicit HttpResponse(std::size_t maxBodyBytes);

  // One header line with its line end, from libcurl's header callback. A status line starts a
  // new block, so that only the last response's block stays (after "100 Continue" or a proxy's
  // answer to CONNECT); lines after the empty line (trailers) are not part of it. Every line is
  // kept with "\r\n", also when the server ended it with a bare line feed.
  // Returns false to end the transfer once the head is complete, when told to stop there.
  bool AddHeaderLine(std::string_view line);

  // libcurl cannot send a body with HEAD and also know that no body comes back: such a request
  // goes out as a custom verb, and the transfer ends here as soon as the final head is in.
  void StopAfterHead() { stopAfterHead_ = true; }
  bool StoppedAfterHead() const { return stopAfterHead_ && HeadComplete(); }

  // Keeps body bytes up to the cap; false when some had to be dropped. `expectedSize` is the
  // announced length, if any: room for it (up to the cap) is made at once, so that a big page is
  // not moved while it grows.
  bool AddBody(std::string_view bytes, std::size_t expectedSize = 0);

  // True once the block ran from a status line to its empty line.
  bool HeadComplete() const { return headComplete_ && !headOverflow_; }
  const std::string& HeaderBlock() const { return headerBlock_; }

  // Up to `size` bytes of the body not read yet; 0 at its end.
  std::uint32_t Read(std::uint8_t* buffer, std::uint32_t size);
  std::size_t Unread() const { return body_.size() - readOffset_; }

  // The body not read yet, moved out in one piece: what reading to the end would give, without
  // holding the page twice. Nothing is left to read afterwards.
  Bytes TakeUnread();

 private:
  std::size_t maxBodyBytes_;
  std::string headerBlock_;
  bool headComplete_ = false;
  bool headOverflow_ = false;
  bool stopAfterHead_ = false;
  Bytes body_;
  std::size_t readOffset_ = 0;
};

}  // namespace vorlane
