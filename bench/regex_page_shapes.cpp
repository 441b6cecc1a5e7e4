// SPDX-License-Identifier: MIT
// The harvest's two searches on pages whose shape, more than their size, decides what a
// backtracking engine costs: one-line listings with a long footer of links without the
// advertisement marker, one-line advertisements with a second contact label and a long tail,
// beside the ordinary pages over many lines. Each case runs three searches of the same page in
// the same run: bare PCRE2 16-bit JIT, bare RE2, then the program's own (RegexObject with the
// harvest's pattern and options, every group of every match read back). The program's row
// carries the case's figures as counters: its CPU time per search, the two baselines, the
// ratios, whether each result was right, the goal and whether it is met. The last benchmark
// prints them all as one table.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "bench/bare_regex_search.h"
#include "bench/cpu_clock.h"
#include "bench/goal_report.h"
#include "common/quote_marker.h"
#include "encoding/code_page.h"
#include "harvest/harvest_listing_page.h"
#include "regex/regex_object.h"
#include "testsupport/advertisement_pages.h"
#include "testsupport/listing_pages.h"
#include "tools/minified_pages/minified_pages.h"

namespace {

using vorlane::Text;
using vorlane::TextList;
using Groups = std::vector<TextList>;

constexpr char kAdvertisementBase[] = "http://m.site.example/bj/ershouche/4000";
constexpr int kAdvertisements = 100;
constexpr char kSellerName[] = "王先生";
constexpr char kSellerPhone[] = "13810000017";  // test::SellerPhone(17)
constexpr int kSellerId = 17;
// Bare PCRE2 would run for minutes on the 4 MiB page: there it stops after this much CPU time.
constexpr std::chrono::seconds kBarePcre2Cap{10};

// What the search must find on a case's page.
using RightCheck = std::function<bool(const Groups&)>;

struct PageCase {
  std::string name;
  std::function<Text()> makePage;  // GBK, as the harvest searches it
  std::string_view pattern;        // the harvest's
  RightCheck right;
  double goalMs = 0;          // the program's search at most this long...
  double goalTimesPcre2 = 0;  // ...or, when set, at most this many times bare PCRE2's
  // Bare PCRE2 runs for minutes: it stops at its cap. Only where needed, since the cap's callout
  // changes what PCRE2 does (it makes the one-line advertisement's search hit the match limit).
  bool capBarePcre2 = false;
  int harvestRows = -1;  // a listing: the rows HarvestListingPage must give
};

RightCheck AllAdvertisementLinks() {
  return [](const Groups& found) {
    if (found.size() != kAdvertisements) return false;
    for (int i = 0; i < kAdvertisements; ++i) {
      // Group 1 ends before the marker's "type", so it keeps the '?'.
      const std::string link = vorlane::test::OneLineListingAddress(kAdvertisementBase, i) + "?";
      if (found[i].empty() || found[i][0] != link) return false;
    }
    return true;
  };
}

RightCheck LinkCount(std::size_t links) {
  return [links](const Groups& found) { return found.size() == links; };
}

RightCheck TheSellersContact() {
  return [](const Groups& found) {
    return found.size() == 1 && found[0].size() == 2 &&
           found[0][0] == vorlane::Utf8ToAnsi(kSellerName) && found[0][1] == kSellerPhone;
  };
}

Text OneLineListing(int footerLinks) {
  return vorlane::Utf8ToAnsi(
      vorlane::test::OneLineListing(kAdvertisementBase, kAdvertisements, footerLinks));
}

Text OneLineAdvertisement(std::size_t markup) {
  return vorlane::Utf8ToAnsi(
      vorlane::test::OneLineAdvertisement(kSellerName, kSellerPhone, markup));
}

const std::vector<PageCase>& Cases() {
  using vorlane::ContactPattern;
  using vorlane::LinkPattern;
  static const std::vector<PageCase> cases = {
      {.name = "OneLineListing/100Ads+3000FooterLinks",
       .makePage = [] { return OneLineListing(3000); },
       .pattern = LinkPattern,
       .right = AllAdvertisementLinks(),
       .goalMs = 5,
       .harvestRows = kAdvertisements},
      {.name = "OneLineListing/100Ads+5000FooterLinks",
       .makePage = [] { return OneLineListing(5000); },
       .pattern = LinkPattern,
       .right = AllAdvertisementLinks(),
       .goalMs = 5,
       .harvestRows = kAdvertisements},
      {.name = "OneLineAnchors/4MiB+50000WithoutMarker",
       .makePage =
           [] { return vorlane::Utf8ToAnsi(vorlane::test::OneLineOfAnchors(50000, 4 << 20)); },
       .pattern = LinkPattern,
       .right = LinkCount(0),
       .goalMs = 20,
       .capBarePcre2 = true,
       .harvestRows = 0},
      {.name = "OneLineAdvertisement/SecondLabel+64KiBMarkup",
       .makePage = [] { return OneLineAdvertisement(64 << 10); },
       .pattern = ContactPattern,
       .right = TheSellersContact(),
       .goalMs = 2},
      {.name = "OneLineAdvertisement/SecondLabel+1MiBMarkup",
       .makePage = [] { return OneLineAdvertisement(1 << 20); },
       .pattern = ContactPattern,
       .right = TheSellersContact(),
       .goalMs = 32},  // 2 ms per 64 KiB
      {.name = "ListingOverLines/1MiB+2000Links",
       .makePage = [] { return vorlane::test::MebibyteListingPage(); },
       .pattern = LinkPattern,
       .right = LinkCount(vorlane::test::kMebibyteListingLinks),
       .goalTimesPcre2 = 1.0,
       .harvestRows = vorlane::test::kMebibyteListingLinks},
      {.name = "AdvertisementOverLines/1MiB",
       .makePage =
           [] {
             return vorlane::Utf8ToAnsi(
                 vorlane::test::LongAdvertisementPage(kSellerName, kSellerId, 1 << 20));
           },
       .pattern = ContactPattern,
       .right = TheSellersContact(),
       .goalMs = 5},
  };
  return cases;
}

// Each case's page, made on first use.
const Text& PageOf(const PageCase& pageCase) {
  static std::map<std::string, Text> pages;
  auto page = pages.find(pageCase.name);
  if (page == pages.end()) page = pages.emplace(pageCase.name, pageCase.makePage()).first;
  return page->second;
}

// The harvest's pattern as the bare libraries take it: a quote where the marker stands.
std::u16string BarePattern16(std::string_view pattern) {
  return vorlane::GbkToUtf16(vorlane::WithQuoteMarkersReplaced(Text(pattern)));
}
std::string BarePattern8(std::string_view pattern) {
  return vorlane::Utf16ToMultiByte(BarePattern16(pattern), vorlane::kCodePageUtf8);
}

double ThreadCpuMs() { return vorlane::bench::ThreadCpuSeconds() * 1e3; }

// One search's figure: CPU time per search, whether its result was right, whether a limit cut it.
struct Figure {
  double ms = 0;
  bool right = false;
  bool cutShort = false;
};

struct CaseFigures {
  std::optional<Figure> pcre2;
  std::optional<Figure> re2;
  std::optional<Figure> program;
  bool goalMet = false;
};

std::map<std::string, CaseFigures>& Figures() {
  static std::map<std::string, CaseFigures> figures;
  return figures;
}

// Runs `search` for the benchmark's iterations and gives its CPU time per search and the
// result of the last one.
template <typename Search>
Figure Measure(benchmark::State& state, const PageCase& pageCase, Search search) {
  const Text& page = PageOf(pageCase);
  double cpuMs = 0;
  Groups found;
  bool cutShort = false;
  for (auto _ : state) {
    const double started = ThreadCpuMs();
    std::tie(found, cutShort) = search(page);
    cpuMs += ThreadCpuMs() - started;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
  const Figure figure{cpuMs / static_cast<double>(state.iterations()), pageCase.right(found),
                      cutShort};
  state.counters["page_kb"] = static_cast<double>(page.size()) / 1000;
  state.counters["matches"] = static_cast<double>(found.size());
  state.counters["right"] = figure.right;
  state.counters["cut_short"] = figure.cutShort;
  state.counters["cpu_ms"] = figure.ms;
  return figure;
}

void BarePcre2(benchmark::State& state, const PageCase& pageCase) {
  vorlane::bench::BarePcre2Search search(
      BarePattern16(pageCase.pattern),
      pageCase.capBarePcre2 ? std::optional(kBarePcre2Cap) : std::nullopt);
  Figures()[pageCase.name].pcre2 = Measure(state, pageCase, [&](const Text& page) {
    vorlane::bench::BareMatches found = search.FindAll(page);
    return std::pair(std::move(found.groups), found.cutShort);
  });
}

void BareRe2(benchmark::State& state, const PageCase& pageCase) {
  vorlane::bench::BareRe2Search search(BarePattern8(pageCase.pattern));
  Figures()[pageCase.name].re2 = Measure(state, pageCase, [&](const Text& page) {
    vorlane::bench::BareMatches found = search.FindAll(page);
    return std::pair(std::move(found.groups), found.cutShort);
  });
}

// As the harvest searches (case ignored, one line, every match, quote marker on) and reads back.
Groups SearchAsTheHarvest(std::string_view pattern, const Text& page) {
  vorlane::RegexObject finder;
  finder.Create(Text(pattern), page, false, false, true, true);
  Groups found(static_cast<std::size_t>(finder.MatchCount()));
  for (int match = 1; match <= finder.MatchCount(); ++match) {
    for (int group = 1; group <= finder.SubMatchCount(); ++group) {
      found[match - 1].push_back(finder.SubMatchText(match, group));
    }
  }
  return found;
}

bool GoalMet(const PageCase& pageCase, const CaseFigures& figures) {
  if (!figures.program->right) return false;
  if (pageCase.goalTimesPcre2 > 0) {
    return figures.pcre2 && figures.program->ms <= pageCase.goalTimesPcre2 * figures.pcre2->ms;
  }
  return figures.program->ms <= pageCase.goalMs;
}

void Program(benchmark::State& state, const PageCase& pageCase) {
  CaseFigures& figures = Figures()[pageCase.name];
  figures.program = Measure(state, pageCase, [&](const Text& page) {
    return std::pair(SearchAsTheHarvest(pageCase.pattern, page), false);
  });
  if (figures.pcre2) {
    state.counters["pcre2_ms"] = figures.pcre2->ms;
    state.counters["pcre2_right"] = figures.pcre2->right;
    state.counters["x_pcre2"] = figures.program->ms / figures.pcre2->ms;
  }
  if (figures.re2) {
    state.counters["re2_ms"] = figures.re2->ms;
    state.counters["re2_right"] = figures.re2->right;
    state.counters["x_re2"] = figures.program->ms / figures.re2->ms;
  }
  if (pageCase.goalTimesPcre2 > 0) {
    state.counters["goal_x_pcre2"] = pageCase.goalTimesPcre2;
  } else {
    state.counters["goal_ms"] = pageCase.goalMs;
  }
  figures.goalMet = GoalMet(pageCase, figures);
  state.counters["goal_met"] = figures.goalMet;
}

class CountingRows : public vorlane::RowHandOver {
 public:
  void AddRowAtTop(const vorlane::Text& name, const vorlane::Text&,
                   const vorlane::Text& phone) override {
    rows_ += 1;
    withContact_ += !name.empty() && !phone.empty();
  }
  long rows_ = 0;
  long withContact_ = 0;
};

// What a user runs on a listing page: its links, then each advertisement (here served from
// memory, so that the figure is the searches') and its row.
void HarvestListing(benchmark::State& state, const PageCase& pageCase) {
  const int expectedRows = pageCase.harvestRows;
  const Text& page = PageOf(pageCase);
  const std::string advertisement = vorlane::test::SellerAdvertisementPage(kSellerName, kSellerId);
  const vorlane::PageFetch fetch = [&](const Text&) { return advertisement; };
  CountingRows rows;
  double cpuMs = 0;
  for (auto _ : state) {
    rows = CountingRows();
    const double started = ThreadCpuMs();
    benchmark::DoNotOptimize(vorlane::HarvestListingPage(
        page, [] { return false; }, rows, fetch));
    cpuMs += ThreadCpuMs() - started;
  }
  state.counters["cpu_ms"] = cpuMs / static_cast<double>(state.iterations());
  state.counters["rows"] = static_cast<double>(rows.rows_);
  state.counters["rows_with_contact"] = static_cast<double>(rows.withContact_);
  state.counters["right"] = rows.rows_ == expectedRows && rows.withContact_ == expectedRows;
}

const char* YesNo(bool value) { return value ? "yes" : "no"; }

std::string Ms(const std::optional<Figure>& figure) {
  if (!figure) return "-";
  char text[48];
  std::snprintf(text, sizeof text, "%.2f%s%s", figure->ms, figure->right ? "" : " wrong",
                figure->cutShort ? " cut" : "");
  return text;
}

// Runs last: every case's figures in one table.
void Summary(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Figures().size());
  std::vector<vorlane::bench::GoalRow> goalRows;
  std::printf("\n%-46s %14s %20s %14s %9s %6s %10s %5s\n", "case", "program ms", "bare PCRE2 ms",
              "bare RE2 ms", "x PCRE2", "right", "goal", "met");
  for (const PageCase& pageCase : Cases()) {
    const CaseFigures& figures = Figures()[pageCase.name];
    if (!figures.program) continue;
    char goal[24];
    if (pageCase.goalTimesPcre2 > 0) {
      std::snprintf(goal, sizeof goal, "%.1fx PCRE2", pageCase.goalTimesPcre2);
    } else {
      std::snprintf(goal, sizeof goal, "%.0f ms", pageCase.goalMs);
    }
    const double timesPcre2 = figures.pcre2 ? figures.program->ms / figures.pcre2->ms : 0;
    std::printf("%-46s %14.2f %20s %14s %9.2f %6s %10s %5s\n", pageCase.name.c_str(),
                figures.program->ms, Ms(figures.pcre2).c_str(), Ms(figures.re2).c_str(), timesPcre2,
                YesNo(figures.program->right), goal, YesNo(figures.goalMet));
    goalRows.push_back(
        {.benchmark = "PageShape/" + pageCase.name + "/RegexObject",
         .figure =
             vorlane::bench::Printed("%.2f ms CPU per search%s", figures.program->ms,
                                     figures.program->right ? "" : ", not the page's matches"),
         .baseline = "bare PCRE2 " + Ms(figures.pcre2) + ", bare RE2 " + Ms(figures.re2) + " (ms)",
         .goal = std::string("<= ") + goal,
         .met = figures.goalMet});
  }
  std::printf(
      "(CPU ms per search; \"cut\": stopped by a limit, \"wrong\": not the page's matches)\n");
  for (const vorlane::bench::GoalRow& row : goalRows) vorlane::bench::ReportGoal(row);
}

const bool registered = [] {
  for (const PageCase& pageCase : Cases()) {
    const std::string prefix = "PageShape/" + pageCase.name;
    benchmark::RegisterBenchmark((prefix + "/BarePcre2Jit").c_str(), BarePcre2, pageCase)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((prefix + "/BareRe2").c_str(), BareRe2, pageCase)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((prefix + "/RegexObject").c_str(), Program, pageCase)
        ->Unit(benchmark::kMillisecond);
    if (pageCase.harvestRows >= 0) {
      benchmark::RegisterBenchmark((prefix + "/HarvestListingPage").c_str(), HarvestListing,
                                   pageCase)
          ->Unit(benchmark::kMillisecond);
    }
  }
  benchmark::RegisterBenchmark("PageShape/Summary", Summary)->Iterations(1)->Repetitions(1);
  return true;
}();

}  // namespace
