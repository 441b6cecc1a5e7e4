// SPDX-License-Identifier: MIT
#include "testsupport/contact_block.h"

namespace vorlane::test {

// kCapitals writes the plain block in upper-case tags. kLinesApart writes "商家" as the seller kind
// and puts three fixed paragraphs and a blank line between the name and the telephone. kPlain, and
// any other value, reaches the plain block after the switch.
std::string ContactBlock(std::string_view name, std::string_view phone, ContactLayout layout) {
  const std::string nameText(name);
  const std::string phoneText(phone);
  switch (layout) {
    case ContactLayout::kCapitals:
      return "<P><SPAN>联系人：</SPAN>" + nameText + "<SPAN>个人</SPAN></P>\n" +
             "<P><SPAN>电话：</SPAN><SPAN>" + phoneText + "</SPAN></P>\n";
    case ContactLayout::kLinesApart:
      return "<p><span>联系人：</span>" + nameText + "<span>商家</span></p>\n" +
             "<p>看车地点：北京市朝阳区</p>\n"
             "<p>发布时间：三天前</p>\n"
             "<p>车况：无事故，定期保养</p>\n\n"
             "<p><span>电话：</span><span>" +
             phoneText + "</span></p>\n";
    // Leaves the switch for the shared plain return below.
    case ContactLayout::kPlain:
      break;
  }
  return "<p><span>联系人：</span>" + nameText + "<span>个人</span></p>\n" +
         "<p><span>电话：</span><span>" + phoneText + "</span></p>\n";
}

}  // namespace vorlane::test
