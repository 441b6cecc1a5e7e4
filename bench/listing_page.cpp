// SPDX-License-Identifier: MIT
#include "bench/listing_page.h"

#include <string>

#include "encoding/code_page.h"

namespace vorlane::bench {

const Text& ListingPage() {
  // Built once on first call by this lambda; later calls return the same page.
  static const Text page = [] {
    constexpr std::size_t kPageSize = 1 << 20;
    std::string html =
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>北京二手车</title></head>\n"
        "<body>\n";
    // 2048 bytes below 1 MiB are left for the header, the closing tags and the filler.
    const std::size_t itemBudget = kPageSize - 2048;
    for (int i = 0; i < kListingPageLinks; ++i) {
      std::string item = "<li class=\"item\">\n<a href=\"/bj/ershouche/list" + std::to_string(i) +
                         ".html\">上一页 下一页 北京二手车</a>\n";
      item += "<A HREF=\"http://m.site.example/bj/ershouche/" + std::to_string(40000000 + i) +
              "x.shtml?psid=" + std::to_string(9000 + i) + "&entinfo=" + std::to_string(i) +
              "&type=d&pos=" + std::to_string(i) + "\" class=\"t\">";
      item += "2015款 大众 速腾 1.6L 自动舒适型 个人一手车 车况良好 无事故</a>\n";
      item += "<p class=\"info\">2015年 | 6.2万公里 | 北京 朝阳 | 价格：<b>8.5</b>万元</p>\n";
      // Each item is padded with descriptions until the page reaches its share of the budget. For
      // example, item 0 grows until the page holds 1046528 / 2000 = 523 bytes.
      while (html.size() + item.size() < (i + 1) * itemBudget / kListingPageLinks) {
        item += "<span class=\"desc\">车主自用，定期保养，手续齐全，可以随时看车。</span>\n";
      }
      html += item + "</li>\n";
    }
    while (html.size() < kPageSize - 20) html += "<!-- -->\n";
    html += "</body></html>\n";
    // All sizes above count UTF-8 bytes, measured before this conversion.
    return Utf8ToAnsi(html);
  }();
  return page;
}

}  // namespace vorlane::bench
