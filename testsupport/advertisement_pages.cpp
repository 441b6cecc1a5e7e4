// SPDX-License-Identifier: MIT
#include "testsupport/advertisement_pages.h"

#include "testsupport/contact_block.h"

namespace vorlane::test {

// Builds the page by concatenation: the title and the h1 both carry look.car, then
// look.descriptionLines copies of one fixed paragraph, then contactBlock unchanged inside the
// "contact" div. With the default look, the page has no description paragraphs at all.
std::string AdvertisementPage(std::string_view contactBlock, const AdvertisementLook& look) {
  const std::string car(look.car);
  std::string page = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + car +
                     "</title></head>\n<body>\n<h1>" + car + "</h1>\n";
  for (int line = 0; line < look.descriptionLines; ++line) {
    page += "<p class=\"detail\">车况良好，无事故，定期保养，手续齐全，可按揭，欢迎看车。</p>\n";
  }
  page += "<div class=\"contact\">\n";
  page += contactBlock;
  return page + "</div>\n</body></html>\n";
}

// Adds id to 10000000 before appending, so ids 0 to 89999999 give exactly eight digits: id 42
// gives "13810000042". Id 90000000 gives nine digits and id -1 gives seven.
std::string SellerPhone(int id) { return "138" + std::to_string(10000000 + id); }

std::string SellerAdvertisementPage(std::string_view name, int id) {
  return AdvertisementPage(ContactBlock(name, SellerPhone(id)), {.descriptionLines = 12});
}

std::string LongAdvertisementPage(std::string_view name, int id, std::size_t size) {
  std::string page = "<html><body><div class=\"contact\"><p><span>联系人：</span>" +
                     std::string(name) + "<span>(个人)</span></p>\n";
  const std::string ending =
      "<p><span>电话：</span><span>" + SellerPhone(id) + "</span></p></div></body></html>\n";
  // Stops once the page plus the ending reaches size. The result is therefore at least size bytes
  // and can go past it by less than one paragraph. A size the start and ending already meet gets
  // no paragraph.
  while (page.size() + ending.size() < size) {
    page += "<p><span>车况：</span><span>无事故，定期保养，手续齐全，随时看车。</span></p>\n";
  }
  return page + ending;
}

}  // namespace vorlane::test
