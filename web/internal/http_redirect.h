// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace vorlane {

// How a browser follows a redirect: 301 and 302 turn a POST into a GET, 303 turns everything
// but HEAD into a GET (both drop the body); 307 and 308 keep the verb and the body.
struct RedirectedVerb {
  std::string verb;
  bool keepsBody;
};

bool IsFollowableRedirect(long status);
RedirectedVerb VerbAfterRedirect(long status, std::string_view verb);

// The absolute target of the Location line of a response head, resolved against the URL that
// was requested; empty without one. libcurl only reports this for transfers it ran to the end.
std::string RedirectTarget(const std::string& requestUrl, const std::string& headerBlock);

// The lower-case scheme and host of an absolute URL; empty when it does not parse.
std::string UrlScheme(const std::string& url);
std::string UrlHostName(const std::string& url);

}  // namespace vorlane
