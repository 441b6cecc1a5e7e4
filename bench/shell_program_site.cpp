// SPDX-License-Identifier: MIT
#include "bench/shell_program_site.h"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "harvest/worker_control.h"
#include "testsupport/advertisement_pages.h"
#include "testsupport/listing_pages.h"

namespace vorlane::bench {

namespace {

// Builds one listing page of kSiteLinks absolute links: with "/ad/" and id 7 the link is origin +
// "/ad/7.html", so the page links ids 0 through 999.
std::string Listing(const std::string& origin, const std::string& advertisementPath) {
  std::vector<test::ListingLink> links;
  for (int id = 0; id < kSiteLinks; ++id) {
    links.push_back({origin + advertisementPath + std::to_string(id) + ".html"});
  }
  return test::ListingPage(links);
}

test::TestResponse Html(std::string body) {
  test::TestResponse response;
  response.headers = {{"Content-Type", "text/html; charset=utf-8"}};
  response.body = std::move(body);
  return response;
}

// atoi stops at the first non-digit, so "/ad/42.html" gives 42 and a non-numeric name gives 0;
// with no '/', npos + 1 wraps to 0 and parsing starts at the beginning.
int IdInPath(const std::string& path) {
  return std::atoi(path.c_str() + path.find_last_of('/') + 1);
}

}  // namespace

void AddProgramSiteRoutes(test::TestHttpServer& server) {
  // The two listings and the giant page are built once, when the routes are added; each handler
  // then copies from the shared string instead of rebuilding 1000 links or 200,000 characters per
  // request.
  auto listing = std::make_shared<const std::string>(Listing(server.Origin(), "/ad/"));
  auto giantListing = std::make_shared<const std::string>(Listing(server.Origin(), "/giant/"));
  std::string giantName;
  for (int i = 0; i < kGiantNameCharacters; ++i) giantName += "王";
  // Every "/giant/" request gets this same page, with id 0, whatever id its path names.
  auto giantPage = std::make_shared<const std::string>(test::SellerAdvertisementPage(giantName, 0));
  server.Route("/list", [listing](const test::ReceivedRequest&) { return Html(*listing); });
  server.Route("/giantlist",
               [giantListing](const test::ReceivedRequest&) { return Html(*giantListing); });
  // Ordinary advertisements are made per request from the id in the path, so "/ad/42.html" names
  // 王先生42 with id 42.
  server.RoutePrefix("/ad/", [](const test::ReceivedRequest& request) {
    const int id = IdInPath(request.Path());
    return Html(test::SellerAdvertisementPage("王先生" + std::to_string(id), id));
  });
  server.RoutePrefix("/giant/",
                     [giantPage](const test::ReceivedRequest&) { return Html(*giantPage); });
}

long BareFetchRound(const std::string& origin, const BareCurlShare& share, int threads,
                    const std::function<void()>& afterAdvertisement, BareConnection connection) {
  // Each thread adds its own count once at its end, so the atomic sees one add per thread.
  std::atomic<long> fetched{0};
  std::vector<std::thread> fetchers;
  for (int thread = 0; thread < threads; ++thread) {
    // The lambda captures by reference; every thread is joined below before the locals go out of
    // scope, which that capture depends on.
    fetchers.emplace_back([&] {
      RunBelowNormalPriority();
      // Each non-empty body counts 1, so a full round of 4 threads returns 4 * (1000 + 1) = 4004.
      long pages = !BareCurlFetch(origin + "/list?page=0", share, connection).empty();
      for (int id = 0; id < kSiteLinks; ++id) {
        const std::string ad = origin + "/ad/" + std::to_string(id) + ".html?";
        pages += !BareCurlFetch(ad, share, connection).empty();
        // This callback runs on several fetching threads at once, so it must tolerate concurrent
        // calls.
        if (afterAdvertisement) afterAdvertisement();
      }
      fetched += pages;
    });
  }
  for (std::thread& fetcher : fetchers) fetcher.join();
  return fetched;
}

}  // namespace vorlane::bench
