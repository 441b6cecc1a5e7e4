// SPDX-License-Identifier: MIT
#include "tools/minified_pages/minified_pages.h"

namespace vorlane::test {

std::string OneLineListingAddress(std::string_view advertisementBase, int index) {
  return std::string(advertisementBase) + std::to_string(index) + ".html";
}

std::string OneLineListing(std::string_view advertisementBase, int advertisements,
                           int footerLinks) {
  // Nothing written here or below contains a line break, so the whole page is one line.
  std::string html =
      "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>北京二手车</title></head><body>"
      "<ul class=\"list\">";
  // Indexes start at 0. Each item's link adds "?type=d&pos=N" after its address.
  for (int index = 0; index < advertisements; ++index) {
    html += "<li class=\"item\"><a href=\"" + OneLineListingAddress(advertisementBase, index) +
            "?type=d&pos=" + std::to_string(index) +
            "\" class=\"t\">2015款 大众 速腾 1.6L 自动舒适型</a><p class=\"info\">2015年 | "
            "6.2万公里 | 价格：<b>8.5</b>万元</p></li>";
  }
  html += "</ul><div class=\"footer\"><ul>";
  // Footer links are relative and carry no marker, so they start match attempts that cannot
  // finish.
  for (int link = 0; link < footerLinks; ++link) {
    const std::string number = std::to_string(link);
    html += "<li><a href=\"/city" + number + "/ershouche/pinpai" + number + "/\">二手车 " + number +
            "</a></li>";
  }
  return html + "</ul></div></body></html>";
}

// Padding is added only when the anchors take less than `size`. Otherwise the line is returned at
// its natural length.
std::string OneLineOfAnchors(int anchors, std::size_t size) {
  std::string html = "<html><body>";
  for (int anchor = 0; anchor < anchors; ++anchor) {
    html += "<a href=\"http://127.0.0.1:9/car/" + std::to_string(anchor) + ".html\">car</a>";
  }
  if (html.size() < size) html.resize(size, ' ');
  return html;
}

std::string OneLineAdvertisement(std::string_view name, std::string_view phone,
                                 std::size_t markupSize) {
  std::string html =
      "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>二手车 大众朗逸 1.6L "
      "自动</title></head><body><h1>大众朗逸 1.6L 自动 舒适版</h1><div class=\"contact\"><p><span>"
      "联系人：</span>";
  // The name and phone are inserted as given, without escaping.
  html += name;
  html += "<span>个人</span></p><p>看车地点：北京市朝阳区</p><p><span>电话：</span><span>";
  html += phone;
  // This shop block has a second "联系人" label with no telephone span after it.
  html +=
      "</span></p></div><div class=\"shop\"><p><span>联系人：</span>车行客服<span>在线咨询"
      "</span></p></div><div class=\"detail\">";
  // Only the paragraphs count toward `markupSize`. Whole paragraphs are appended, so the total can
  // overshoot by up to one paragraph, and a size of 0 adds none.
  const std::size_t markupStart = html.size();
  while (html.size() - markupStart < markupSize) {
    html += "<p><span>车况：</span>无事故，定期保养，手续齐全，可按揭，欢迎看车。</p>";
  }
  return html + "</div></body></html>";
}

}  // namespace vorlane::test
