// SPDX-License-Identifier: MIT
#include "bench/bare_regex_search.h"

#include <vector>

#include "bench/cpu_clock.h"

namespace vorlane::bench {
namespace {

IcuConverter OpenConverter(const char* name) {
  UErrorCode status = U_ZERO_ERROR;
  return IcuConverter(ucnv_open(name, &status));
}

// The cap's state during one search. The CPU clock is read at every 1,024th start position only:
// reading it costs a system call.
struct CpuCap {
  // The thread-CPU time at which the search must stop: the clock at the start of FindAll plus the
  // cap.
  std::chrono::nanoseconds deadline;
  unsigned calls = 0;
  bool reached = false;
};

int StopAtCpuCap(pcre2_callout_block* /*block*/, void* data) {
  auto* cap = static_cast<CpuCap*>(data);
  // The callout runs at each start position. On calls 1024, 2048 and so on it reads the clock.
  // Once the cap is reached it stays reached, so every later call returns PCRE2_ERROR_CALLOUT, a
  // negative value that ends pcre2_match with that error.
  if (++cap->calls % 1024 == 0 && ThreadCpuTime() >= cap->deadline) cap->reached = true;
  return cap->reached ? PCRE2_ERROR_CALLOUT : 0;
}

std::u16string GbkToUtf16(UConverter* gbk, const Text& page) {
  // A GBK character of one or two bytes becomes one UTF-16 unit, so page.size() units are enough;
  // the +1 leaves room for the terminator. The buffer is then cut to the n units written.
  std::u16string units(page.size() + 1, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  const int32_t n = ucnv_toUChars(gbk, units.data(), static_cast<int32_t>(units.size()),
                                  page.data(), static_cast<int32_t>(page.size()), &status);
  units.resize(static_cast<std::size_t>(n));
  return units;
}

Text Utf16ToGbk(UConverter* gbk, std::u16string_view units) {
  // Each UTF-16 unit becomes at most two GBK bytes, hence twice the units, plus one for the
  // terminator.
  Text text(2 * units.size() + 1, '\0');
  UErrorCode status = U_ZERO_ERROR;
  const int32_t n = ucnv_fromUChars(gbk, text.data(), static_cast<int32_t>(text.size()),
                                    units.data(), static_cast<int32_t>(units.size()), &status);
  text.resize(static_cast<std::size_t>(n));
  return text;
}

// Between two converters through ICU's pivot buffer, in one pass.
std::string Convert(UConverter* to, UConverter* from, std::string_view text) {
  // Going from GBK to UTF-8, a two-byte character grows to three bytes, so twice the input plus 16
  // holds the output. With the two `true` flags, the converters are reset first and flushed at the
  // end of input, and the output is cut to what was written.
  std::string out(2 * text.size() + 16, '\0');
  char* target = out.data();
  const char* source = text.data();
  UErrorCode status = U_ZERO_ERROR;
  ucnv_convertEx(to, from, &target, out.data() + out.size(), &source, text.data() + text.size(),
                 nullptr, nullptr, nullptr, nullptr, true, true, &status);
  out.resize(static_cast<std::size_t>(target - out.data()));
  return out;
}

}  // namespace

BarePcre2Search::BarePcre2Search(std::u16string_view pattern,
                                 std::optional<std::chrono::nanoseconds> cpuCap)
    : gbk_(OpenConverter("windows-936-2000")), cpuCap_(cpuCap) {
  // The cap's callout stands at the start of the pattern, as (?C) written before it.
  const std::u16string compiled = (cpuCap ? u"(?C)" : u"") + std::u16string(pattern);
  int error = 0;
  PCRE2_SIZE errorOffset = 0;
  code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(compiled.data()), compiled.size(),
                        PCRE2_UTF | PCRE2_CASELESS, &error, &errorOffset, nullptr);
  pcre2_jit_compile(code_, PCRE2_JIT_COMPLETE);
  pcre2_pattern_info(code_, PCRE2_INFO_CAPTURECOUNT, &groupCount_);
  // The JIT stack starts at 32 KiB and may grow to 4 MiB. Assigned to the match context, it is
  // used by every match made with that context.
  jitStack_ = pcre2_jit_stack_create(32 * 1024, 4 * 1024 * 1024, nullptr);
  context_ = pcre2_match_context_create(nullptr);
  pcre2_jit_stack_assign(context_, nullptr, jitStack_);
}

BarePcre2Search::~BarePcre2Search() {
  pcre2_match_context_free(context_);
  pcre2_jit_stack_free(jitStack_);
  pcre2_code_free(code_);
}

BareMatches BarePcre2Search::FindAll(const Text& gbkPage) {
  const std::u16string page = GbkToUtf16(gbk_.get(), gbkPage);
  // Without a cap the deadline is unused, because no callout is set.
  CpuCap cap{ThreadCpuTime() + cpuCap_.value_or(std::chrono::nanoseconds(0))};
  if (cpuCap_) pcre2_set_callout(context_, StopAtCpuCap, &cap);
  pcre2_match_data* data = pcre2_match_data_create_from_pattern(code_, nullptr);
  BareMatches found;
  const auto* units = reinterpret_cast<PCRE2_SPTR>(page.data());
  std::size_t start = 0;
  std::uint32_t options = 0;
  int rc = 0;
  // The loop ends when pcre2_match finds nothing, returns an error (the cap included), or start
  // passes the end of the page.
  while (start <= page.size() &&
         (rc = pcre2_match(code_, units, page.size(), start, options, data, context_)) > 0) {
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
    TextList groups;
    // rc is one more than the highest group that was set. So when rc is 3, groups 3 and above read
    // back as empty even if the pattern has more groups.
    for (std::uint32_t group = 1; group <= groupCount_; ++group) {
      const PCRE2_SIZE from = ovector[2 * group];
      const PCRE2_SIZE to = ovector[2 * group + 1];
      // A group that took no part reads back as the empty text.
      groups.push_back(
          static_cast<int>(group) >= rc || from == PCRE2_UNSET
              ? Text()
              : Utf16ToGbk(gbk_.get(), std::u16string_view(page.data() + from, to - from)));
    }
    found.groups.push_back(std::move(groups));
    // The next search starts where this match ended. After an empty match, it starts one unit on:
    // an empty match at 5 continues from 6.
    start = ovector[1] > ovector[0] ? ovector[1] : ovector[1] + 1;
    // The page is checked for valid UTF-16 on the first match only; later calls skip the check.
    options = PCRE2_NO_UTF_CHECK;
  }
  // cutShort is true only for a negative code other than no-match, such as the callout's
  // PCRE2_ERROR_CALLOUT. A loop ended by start passing the end leaves rc positive, so cutShort is
  // false.
  found.cutShort = rc < 0 && rc != PCRE2_ERROR_NOMATCH;
  pcre2_match_data_free(data);
  return found;
}

BareRe2Search::BareRe2Search(std::string_view utf8Pattern)
    : gbk_(OpenConverter("windows-936-2000")),
      utf8_(OpenConverter("UTF-8")),
      // As a std::string: RE2 takes a std::string_view only where abseil's string_view is one.
      regex_(std::string(utf8Pattern), [] {
        RE2::Options options;
        options.set_case_sensitive(false);
        options.set_log_errors(false);
        return options;
      }()) {}

BareMatches BareRe2Search::FindAll(const Text& gbkPage) {
  // The whole page is converted from GBK to UTF-8 once, before any matching.
  const std::string page = Convert(utf8_.get(), gbk_.get(), gbkPage);
  const re2::StringPiece text(page);
  // Slot 0 receives the whole match, and slots 1..n the capturing groups.
  std::vector<re2::StringPiece> submatches(1 + regex_.NumberOfCapturingGroups());
  BareMatches found;
  std::size_t start = 0;
  // Passing the whole text with a start offset lets ^ and \b see the characters before `start`.
  while (start <= text.size() &&
         regex_.Match(text, start, text.size(), RE2::UNANCHORED, submatches.data(),
                      static_cast<int>(submatches.size()))) {
    TextList groups;
    for (std::size_t group = 1; group < submatches.size(); ++group) {
      const re2::StringPiece& part = submatches[group];
      // A group that took no part has size 0, so it converts to the empty text.
      groups.push_back(
          Convert(gbk_.get(), utf8_.get(), std::string_view(part.data(), part.size())));
    }
    found.groups.push_back(std::move(groups));
    const std::size_t end =
        static_cast<std::size_t>(submatches[0].data() - text.data()) + submatches[0].size();
    if (!submatches[0].empty()) {
      start = end;
    } else {  // one whole character on
      // After an empty match, start skips one byte and then every continuation byte (10xxxxxx).
      // For example, an empty match at 10, before a three-byte character, moves start to 13.
      start = end + 1;
      while (start < text.size() && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
        ++start;
    }
  }
  return found;
}

}  // namespace vorlane::bench
