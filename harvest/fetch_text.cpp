// SPDX-License-Identifier: MIT
#include "harvest/fetch_text.h"

#include <cstring>

#include "web/web_request.h"

namespace vorlane {

// memchr finds the end of the text at memory speed, unlike a loop over every byte of the page.
Text FetchText(const Text& url) {
  const Bytes body = WebRequest(url);
  if (body.empty()) return {};
  const auto* zero = static_cast<const std::uint8_t*>(std::memchr(body.data(), 0, body.size()));
  const std::size_t size =
      zero != nullptr ? static_cast<std::size_t>(zero - body.data()) : body.size();
  return Text(reinterpret_cast<const char*>(body.data()), size);
}

}  // namespace vorlane
