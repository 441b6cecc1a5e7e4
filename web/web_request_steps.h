// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "common/text_types.h"

// The pure steps of WebRequest, kept apart so that each can be checked on its own.
namespace vorlane {

inline constexpr const char* kDefaultAgent = "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";

// 0 GET, 1 POST, 2 HEAD; any other method counts as 0.
int RequestMethod(int method);
const char* RequestVerb(int method);

// "https" in any letter case as the first five bytes.
bool IsSecureUrl(const Text& url);

// The default agent, or the one a User-Agent line of the extra headers gives.
Text RequestAgent(const Text& extraHeaders);

// The proxy list for the session: a plain http URL gets a proxy for http only ("http=").
Text RequestProxyName(const Text& proxy, bool secure);

std::uint32_t RequestFlags(bool cookiesSupplied, bool noRedirect, bool secure);

// The extra headers with every missing default added, in order; then the supplied cookies.
Text RequestHeaderBlock(const Text& extraHeaders, const Text& url, const Text& cookies);

// The body of a POST or HEAD: `postBytes` when not empty, else the bytes of `postText`.
Bytes RequestBody(const Text& postText, const Bytes& postBytes);

}  // namespace vorlane
