// SPDX-License-Identifier: MIT
#include "bench/advertisement_page.h"

namespace vorlane::bench {
namespace {

// Builds "138" followed by 10000000 + id, so id 42 gives 13810000042: eleven digits for every id
// from 0 to 89,999,999.
std::string PhoneNumber(int id) { return "138" + std::to_string(10000000 + id); }

}  // namespace

std::string AdvertisementPage(const std::string& name, int id) {
  std::string page =
      "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>二手车 大众朗逸 1.6L "
      "自动</title></head>\n<body>\n<div class=\"nav\"><a href=\"/\">首页</a> &gt; <a "
      "href=\"/bj/\">北京二手车</a></div>\n<h1>大众朗逸 1.6L 自动 舒适版</h1>\n";
  // Twelve identical description paragraphs push the contact block towards the end of the page,
  // after the heading.
  for (int line = 0; line < 12; ++line) {
    page += "<p class=\"detail\">车况良好，无事故，定期保养，手续齐全，可按揭，欢迎看车。</p>\n";
  }
  page += "<div class=\"contact\">\n<p><span>联系人：</span>" + name +
          "<span>个人</span></p>\n<p>看车地点：北京市朝阳区</p>\n"
          "<p><span>电话：</span><span>" +
          PhoneNumber(id) + "</span></p>\n</div>\n</body></html>\n";
  return page;
}

std::string LongAdvertisementPage(const std::string& name, int id, std::size_t size) {
  std::string page = "<html><body><div class=\"contact\"><p><span>联系人：</span>" + name +
                     "<span>(个人)</span></p>\n";
  const std::string ending =
      "<p><span>电话：</span><span>" + PhoneNumber(id) + "</span></p></div></body></html>\n";
  // Adds paragraphs while the page and its ending together are still shorter than `size`, so the
  // result has at least `size` bytes. A `size` that the opening and the ending already reach adds
  // none.
  while (page.size() + ending.size() < size) {
    page += "<p><span>车况：</span><span>无事故，定期保养，手续齐全，随时看车。</span></p>\n";
  }
  return page + ending;
}

}  // namespace vorlane::bench
