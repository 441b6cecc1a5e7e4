// SPDX-License-Identifier: MIT
#include "harvest/fetch_text.h"

#include "web/web_request.h"

namespace vorlane {

Text FetchText(const Text& url) { return TextFromBytes(WebRequest(url)); }

}  // namespace vorlane
