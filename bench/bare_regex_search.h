// SPDX-License-Identifier: MIT
#pragma once

#ifndef PCRE2_CODE_UNIT_WIDTH
#define PCRE2_CODE_UNIT_WIDTH 16
#endif
#include <pcre2.h>
#include <re2/re2.h>
#include <unicode/ucnv.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/text_types.h"

// The bare libraries doing the search the program does, for the benchmarks' baselines: the GBK
// page into the library's encoding, every match from the end of the one before (one character on
// after an empty match), every group of every match back into GBK. Case ignored, one line. The
// pattern is compiled once, when the search is made, as the program keeps its compiled patterns.
namespace vorlane::bench {

// What a bare search found: every match's groups 1..n in GBK, in order, and whether a limit
// ended the search before the end of the page.
struct BareMatches {
  std::vector<TextList> groups;
  bool cutShort = false;
};

struct IcuConverterClose {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using IcuConverter = std::unique_ptr<UConverter, IcuConverterClose>;

// PCRE2's 16-bit library with its JIT and its own limits, on a JIT stack as large as the
// program's. With `cpuCap`, a callout at the pattern's start ends a search once it has taken that
// much CPU time: only for pages where the search would run for minutes.
class BarePcre2Search {
 public:
  explicit BarePcre2Search(std::u16string_view pattern,
                           std::optional<std::chrono::nanoseconds> cpuCap = std::nullopt);
  ~BarePcre2Search();
  BarePcre2Search(const BarePcre2Search&) = delete;
  BarePcre2Search& operator=(const BarePcre2Search&) = delete;

  BareMatches FindAll(const Text& gbkPage);

 private:
  IcuConverter gbk_;
  pcre2_code* code_ = nullptr;
  pcre2_jit_stack* jitStack_ = nullptr;
  pcre2_match_context* context_ = nullptr;
  std::uint32_t groupCount_ = 0;
  std::optional<std::chrono::nanoseconds> cpuCap_;
};

// RE2 with its default options but case folding, on the page in UTF-8.
class BareRe2Search {
 public:
  explicit BareRe2Search(std::string_view utf8Pattern);

  BareMatches FindAll(const Text& gbkPage);

 private:
  IcuConverter gbk_;
  IcuConverter utf8_;
  RE2 regex_;
};

}  // namespace vorlane::bench
