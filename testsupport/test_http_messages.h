// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorlane::test {

using HeaderFields = std::vector<std::pair<std::string, std::string>>;

// One request as the server received it. The byte-exact parts (request line, header block,
// body) are kept so that tests can check what a client put on the wire.
struct ReceivedRequest {
  std::string requestLine;  // "GET /a?b=1 HTTP/1.1", without its CR LF
  std::string method;
  std::string target;  // path with query, as sent
  std::string version;
  // The header lines as received, each with its CR LF, without the request line and the empty
  // line that ends the block.
  std::string headerBlock;
  HeaderFields headers;  // parsed from headerBlock, in order, values trimmed
  std::string body;      // may hold zero bytes
  std::chrono::steady_clock::time_point arrival;  // when the header block was complete
  std::uint64_t connection = 0;                   // serial number of its connection, from 1

  std::string Path() const;   // target before any '?'
  std::string Query() const;  // target after the first '?', empty without one
  // Value of the first field of that name (ASCII case ignored); empty when there is none.
  std::string Header(std::string_view name) const;
  std::size_t HeaderCount(std::string_view name) const;
};

// A response for an ordinary route. The server adds Content-Length unless the headers hold
// Content-Length or Transfer-Encoding, and "Connection: close" when it closes the connection.
struct TestResponse {
  int status = 200;
  std::string reason;    // empty: the standard phrase of the status
  HeaderFields headers;  // sent in this order, exactly as given
  std::string body;      // may hold zero bytes; never sent for HEAD
  bool closeConnection = false;
};

// "HTTP/1.1 <status> <reason>\r\n", the fields, and the empty line.
std::string ResponseHead(int status, const HeaderFields& headers, std::string_view reason = {});

std::string_view StandardReason(int status);

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);

}  // namespace vorlane::test
