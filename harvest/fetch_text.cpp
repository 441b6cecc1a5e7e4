// SPDX-License-Identifier: MIT
#include "fetch_text.h"

#include "web_request.h"

namespace vorlane {

Text FetchText(const Text& url) { return TextFromBytes(WebRequest(url)); }

}  // namespace vorlane
