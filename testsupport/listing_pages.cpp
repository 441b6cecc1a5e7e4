// SPDX-License-Identifier: MIT
#include "testsupport/listing_pages.h"

#include <iterator>

#include "testsupport/gbk_reference.h"

namespace vorlane::test {

// Each address gets "?type=d&pos=" and its index from 0: links "/a" and "/b" give
// "/a?type=d&pos=0" and "/b?type=d&pos=1". Addresses and texts go in unescaped.
std::string ListingPage(const std::vector<ListingLink>& links, std::string_view title) {
  std::string html = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" +
                     std::string(title) + "</title></head>\n<body>\n<ul class=\"list\">\n";
  for (std::size_t index = 0; index < links.size(); ++index) {
    html += "<li><a href=\"" + links[index].address + "?type=d&pos=" + std::to_string(index) +
            "\">" + links[index].text + "</a></li>\n";
  }
  return html + "</ul>\n</body></html>\n";
}

const Text& MebibyteListingPage() {
  // The lambda runs once, on the first call. Every later call returns the same object.
  static const Text page = [] {
    constexpr std::size_t kPageSize = 1 << 20;
    std::string html =
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>北京二手车</title></head>\n"
        "<body>\n";
    // 2048 bytes are held back for the head and the ending. Item i grows by description spans only
    // while the page plus the item stays under (i+1)*itemBudget/2000, so item 999 stops near
    // 523264 bytes.
    const std::size_t itemBudget = kPageSize - 2048;
    for (int i = 0; i < kMebibyteListingLinks; ++i) {
      std::string item = "<li class=\"item\">\n<a href=\"/bj/ershouche/list" + std::to_string(i) +
                         ".html\">上一页 下一页 北京二手车</a>\n";
      item += "<A HREF=\"http://m.site.example/bj/ershouche/" + std::to_string(40000000 + i) +
              "x.shtml?psid=" + std::to_string(9000 + i) + "&entinfo=" + std::to_string(i) +
              "&type=d&pos=" + std::to_string(i) + "\" class=\"t\">";
      item += "2015款 大众 速腾 1.6L 自动舒适型 个人一手车 车况良好 无事故</a>\n";
      item += "<p class=\"info\">2015年 | 6.2万公里 | 北京 朝阳 | 价格：<b>8.5</b>万元</p>\n";
      while (html.size() + item.size() < (i + 1) * itemBudget / kMebibyteListingLinks) {
        item += "<span class=\"desc\">车主自用，定期保养，手续齐全，可以随时看车。</span>\n";
      }
      html += item + "</li>\n";
    }
    while (html.size() < kPageSize - 20) html += "<!-- -->\n";
    html += "</body></html>\n";
    return Gbk(html);
  }();
  return page;
}

// No byte of a GBK character is a line feed, so the lines' ends come out whole.
const Text& MebibyteListingPageOnOneLine() {
  static const Text page = [] {
    // A copy of the GBK page with every line feed removed, made once like the page itself.
    Text oneLine = MebibyteListingPage();
    std::erase(oneLine, '\n');
    return oneLine;
  }();
  return page;
}

std::string ListingOfWords(std::size_t size) {
  static constexpr std::string_view kWords[] = {
      "二手车", "北京",   "朝阳区", "个人", "急售", "车况良好", "一手",   "原版原漆",
      "联系人", "王先生", "李女士", "电话", "价格", "万元",     "公里",   "自动挡",
      "手动挡", "大众",   "丰田",   "本田", "别克", "无事故",   "可分期", "过户"};
  std::string page = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>二手车</title>";
  // Items are added until the page reaches size, and the resize below cuts off the surplus.
  for (unsigned item = 0; page.size() < size; ++item) {
    page += "<li class=\"item\" data-id=\"" + std::to_string(1000000 + item) + "\"><a href=\"/bj/";
    page += "ershouche/" + std::to_string(40000000 + item * 7) + "x.shtml\" target=\"_blank\">";
    // The words are chosen by (item*5 + w*3) modulo the 24 words: item 1 takes indices 5, 8, 11
    // and 14.
    for (unsigned w = 0; w < 4; ++w) page += kWords[(item * 5 + w * 3) % std::size(kWords)];
    page += "</a><span class=\"price\">" + std::to_string(3 + item % 40) + ".5万元</span><p>";
    page += kWords[(item + 8) % std::size(kWords)];
    page += " 138" + std::to_string(10000000 + item) + "</p></li>\n";
  }
  // A size smaller than the head cuts into the head itself.
  page.resize(size);
  // Cutting may leave part of a character at the end: end on an ASCII one.
  while (!page.empty() && (static_cast<unsigned char>(page.back()) & 0x80) != 0) page.pop_back();
  return page;
}

}  // namespace vorlane::test
