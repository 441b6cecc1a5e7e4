// SPDX-License-Identifier: MIT
#include "tools/demo_site/demo_routes.h"

#include <utility>

#include "tools/demo_site/demo_pages.h"

namespace vorlane::demo {
namespace {

// Every demo response, the 404 page included, declares UTF-8 HTML so that clients decode its
// Chinese text.
test::TestResponse Page(std::string body, int status = 200) {
  test::TestResponse response;
  response.status = status;
  response.headers = {{"Content-Type", "text/html; charset=utf-8"}};
  response.body = std::move(body);
  return response;
}

test::TestResponse NotFound() { return Page("<html><body>没有这个页面</body></html>\n", 404); }

}  // namespace

void AddDemoRoutes(test::TestHttpServer& server, const std::string& hostAndPort) {
  // `hostAndPort` is captured by value, so the handler does not depend on the caller's string. The
  // handler checks the whole target, query included, so any other query answers 404.
  server.Route("/bj/ershouche/", [hostAndPort](const test::ReceivedRequest& request) {
    const auto page = ListingPageNumber(request.target);
    return page ? Page(ListingPage(*page, hostAndPort)) : NotFound();
  });
  server.RoutePrefix("/ad/", [](const test::ReceivedRequest& request) {
    const auto id = AdvertisementId(request.target);
    // An id that does not parse, such as "/ad/x.html", falls to NotFound.
    return id ? Page(AdvertisementPage(*id)) : NotFound();
  });
  server.SetFallback([](const test::ReceivedRequest&) { return NotFound(); });
}

}  // namespace vorlane::demo
