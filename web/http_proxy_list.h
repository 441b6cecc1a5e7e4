// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string_view>

#include "common/text_types.h"

namespace vorlane {

// A proxy list as the Internet functions take it: entries separated by spaces or ';', each
// either "host:port" (a proxy for every scheme) or "scheme=host:port" (for that scheme only).
// Only http and https matter here; other schemes are ignored, and a later entry for a scheme
// does not replace an earlier one. An entry without a host ("http://") still takes its schemes:
// it names a proxy that cannot be reached, and requests through it fail.
class HttpProxyList {
 public:
  static HttpProxyList Parse(const Text& list);

  // The proxy ("host:port", empty for an entry without a host) for a request of this scheme
  // ("http" or "https"), or none.
  std::optional<Text> For(std::string_view scheme) const;
  bool Empty() const { return !http_ && !https_; }

 private:
  std::optional<Text> http_;
  std::optional<Text> https_;
};

}  // namespace vorlane
