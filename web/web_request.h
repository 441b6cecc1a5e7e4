// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "common/text_types.h"

namespace vorlane {

// One GET (0), POST (1) or HEAD (2) request with browser-like default headers. Returns the body.
// `cookies` is the only parameter whose presence counts: supplied (even empty), the routine
// sends and merges cookies itself; absent, the HTTP layer keeps its own cookie store.
Bytes WebRequest(const Text& url, int method = 0, const Text& postText = {},
                 Text* cookies = nullptr, Text* returnedCookies = nullptr,
                 const Text& extraHeaders = {}, Text* returnedHeaders = nullptr,
                 bool noRedirect = false, const Bytes& postBytes = {}, const Text& proxy = {});

// The pure steps of WebRequest, declared so that each can be checked on its own.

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

// The address as a Referer value: CR and LF percent-encoded, as in the request target, so that
// no byte of an address can end the header line and start one of its own.
Text RefererValue(const Text& url);

// The extra headers with every missing default added, in order; then the supplied cookies.
Text RequestHeaderBlock(const Text& extraHeaders, const Text& url, const Text& cookies);

// The body of a POST or HEAD: `postBytes` when not empty, else the bytes of `postText`.
Bytes RequestBody(const Text& postText, const Bytes& postBytes);

}  // namespace vorlane
