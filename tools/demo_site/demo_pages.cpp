// SPDX-License-Identifier: MIT
#include "tools/demo_site/demo_pages.h"

#include <array>
#include <charconv>
#include <vector>

#include "testsupport/advertisement_pages.h"
#include "testsupport/contact_block.h"
#include "testsupport/listing_pages.h"

namespace vorlane::demo {
namespace {

// AdvertisementId cuts any query first and then requires both ends. A target with both is at least
// nine bytes long, because "/" and "." cannot overlap, so taking the middle never underflows.
constexpr std::string_view kAdPrefix = "/ad/";
constexpr std::string_view kAdSuffix = ".html";

// SellerName takes the surname from seed % 12 and the given name from (seed / 12) % 16, giving 192
// names. For example, seed 25 gives surname index 1 and given-name index 2.
constexpr std::array<std::string_view, 12> kSurnames = {"王", "李", "张", "刘", "陈", "杨",
                                                        "赵", "黄", "周", "吴", "孙", "马"};
constexpr std::array<std::string_view, 16> kGivenNames = {
    "伟",   "芳", "秀兰", "敏", "静",   "磊",   "强",   "军",
    "晓燕", "勇", "海涛", "杰", "建国", "丽娟", "志明", "先生"};
constexpr std::array<std::string_view, 8> kCars = {
    "大众朗逸 1.6L 自动", "丰田卡罗拉 1.8L", "本田雅阁 2.0L",   "别克英朗 1.5L 手动",
    "日产轩逸 1.6L",      "福特福克斯 两厢", "现代伊兰特 1.6L", "比亚迪F3 1.5L"};
// Each prefix has three digits starting with '1'. PhoneNumber adds eight more, giving the eleven
// digits the demo test checks.
constexpr std::array<std::string_view, 8> kPhonePrefixes = {"138", "139", "150", "151",
                                                            "186", "187", "135", "158"};

// A fixed scramble, so that every run serves the same made-up sellers.
std::uint64_t Scramble(std::int64_t id) {
  // Unsigned arithmetic wraps, so any id, negative ones included, maps to the same value on every
  // run.
  auto x = static_cast<std::uint64_t>(id) + 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

std::string SellerName(std::uint64_t seed) {
  std::string name(kSurnames[seed % kSurnames.size()]);
  name += kGivenNames[(seed / kSurnames.size()) % kGivenNames.size()];
  return name;
}

// The prefix comes from bits 8 and up of the seed and the tail from bits 16 and up, while the name
// uses the seed's low end.
std::string PhoneNumber(std::uint64_t seed) {
  std::string phone(kPhonePrefixes[(seed >> 8) % kPhonePrefixes.size()]);
  std::uint64_t digits = (seed >> 16) % 100000000ull;
  std::string tail(8, '0');
  // Fills the tail from its last digit backwards, so short numbers keep their leading zeros:
  // digits 42 gives "00000042".
  for (auto it = tail.rbegin(); it != tail.rend(); ++it, digits /= 10) {
    *it = static_cast<char>('0' + digits % 10);
  }
  return phone + tail;
}

// Uses a different input from the seller's seed, so a listing link and its advertisement page show
// the same car for an id.
std::string_view CarOf(std::int64_t id) { return kCars[Scramble(id * 31 + 7) % kCars.size()]; }

std::optional<std::int64_t> ParseNumber(std::string_view digits) {
  // Fifteen digits always fit in int64. from_chars accepts a leading '-' but not '+', and the
  // check below rejects negative values, so "-1" gives nothing.
  if (digits.empty() || digits.size() > 15) return std::nullopt;
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size() || value < 0)
    return std::nullopt;
  return value;
}

// Most sellers write their contact plainly; one in seven leaves none, others write their tags in
// capitals or put the name and the telephone lines apart.
std::string ContactBlockOf(std::int64_t id, const std::string& name, const std::string& phone) {
  // The ids are never negative, so only cases 4 to 6 differ. Ids 4, 11, 18 and so on get no
  // contact block.
  switch (id % 7) {
    case 4:
      return std::string(test::kNoContactBlock);
    case 5:
      return test::ContactBlock(name, phone, test::ContactLayout::kCapitals);
    case 6:
      return test::ContactBlock(name, phone, test::ContactLayout::kLinesApart);
    default:
      return test::ContactBlock(name, phone);
  }
}

}  // namespace

std::string ListingPage(std::int64_t page, std::string_view hostAndPort) {
  std::vector<test::ListingLink> links;
  for (int pos = 0; pos < kLinksPerListingPage; ++pos) {
    // Page 0 links ids 1 to 10 and page 2 links ids 21 to 30. The addresses are absolute and have
    // the form that AdvertisementId parses back.
    const std::int64_t id = page * kLinksPerListingPage + pos + 1;
    links.push_back({"http://" + std::string(hostAndPort) + "/ad/" + std::to_string(id) + ".html",
                     std::string(CarOf(id))});
  }
  // The title counts pages from one, while targets count them from zero.
  return test::ListingPage(links, "北京二手车 第" + std::to_string(page + 1) + "页");
}

std::string AdvertisementPage(std::int64_t id) {
  // A single seed feeds both the name and the phone number.
  const std::uint64_t seed = Scramble(id);
  return test::AdvertisementPage(ContactBlockOf(id, SellerName(seed), PhoneNumber(seed)),
                                 {.car = CarOf(id)});
}

std::optional<std::int64_t> ListingPageNumber(std::string_view target) {
  if (!target.starts_with(kListingTargetPrefix)) return std::nullopt;
  return ParseNumber(target.substr(kListingTargetPrefix.size()));
}

std::optional<std::int64_t> AdvertisementId(std::string_view target) {
  if (const auto query = target.find('?'); query != std::string_view::npos) {
    target = target.substr(0, query);
  }
  if (!target.starts_with(kAdPrefix) || !target.ends_with(kAdSuffix)) return std::nullopt;
  // For "/ad/35.html", 11 - 4 - 5 = 2 bytes leaves "35". "/ad/.html" leaves an empty string, which
  // ParseNumber refuses.
  return ParseNumber(
      target.substr(kAdPrefix.size(), target.size() - kAdPrefix.size() - kAdSuffix.size()));
}

}  // namespace vorlane::demo
