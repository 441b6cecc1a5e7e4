// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace vorlane::test {

// How an advertisement writes its seller's contact.
enum class ContactLayout {
  kPlain,       // the name's paragraph, then the telephone's
  kCapitals,    // the same in upper-case tags
  kLinesApart,  // the name and the telephone several lines apart, a blank one among them
};

// A seller's contact block as the site writes it, over lines, in UTF-8: the "联系人：" paragraph
// with `name` and the kind of seller, then the "电话：" paragraph with `phone`.
std::string ContactBlock(std::string_view name, std::string_view phone,
                         ContactLayout layout = ContactLayout::kPlain);

// What an advertisement whose seller left no contact shows in its place.
inline constexpr std::string_view kNoContactBlock =
    "<p class=\"note\">卖家未留联系方式，请在线留言。</p>\n";

}  // namespace vorlane::test
