// SPDX-License-Identifier: MIT
#include "bench/shell_program_site.h"

#include <cstdlib>
#include <memory>
#include <string>

namespace vorlane::bench {

namespace {

std::string AdvertisementPage(const std::string& name, int id) {
  std::string page =
      "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>二手车 大众朗逸 1.6L "
      "自动</title></head>\n<body>\n<div class=\"nav\"><a href=\"/\">首页</a> &gt; <a "
      "href=\"/bj/\">北京二手车</a></div>\n<h1>大众朗逸 1.6L 自动 舒适版</h1>\n";
  for (int line = 0; line < 12; ++line) {
    page += "<p class=\"detail\">车况良好，无事故，定期保养，手续齐全，可按揭，欢迎看车。</p>\n";
  }
  page += "<div class=\"contact\">\n<p><span>联系人：</span>" + name +
          "<span>个人</span></p>\n<p>看车地点：北京市朝阳区</p>\n"
          "<p><span>电话：</span><span>138" +
          std::to_string(10000000 + id) + "</span></p>\n</div>\n</body></html>\n";
  return page;
}

std::string Listing(const std::string& origin, const std::string& advertisementPath) {
  std::string listing = "<html><head><meta charset=\"utf-8\"></head><body><ul>\n";
  for (int id = 0; id < kSiteLinks; ++id) {
    listing += "<li><a href=\"" + origin + advertisementPath + std::to_string(id) +
               ".html?type=d&pos=" + std::to_string(id) + "\">车</a></li>\n";
  }
  return listing + "</ul></body></html>\n";
}

test::TestResponse Html(std::string body) {
  test::TestResponse response;
  response.headers = {{"Content-Type", "text/html; charset=utf-8"}};
  response.body = std::move(body);
  return response;
}

int IdInPath(const std::string& path) {
  return std::atoi(path.c_str() + path.find_last_of('/') + 1);
}

}  // namespace

void AddProgramSiteRoutes(test::TestHttpServer& server) {
  auto listing = std::make_shared<const std::string>(Listing(server.Origin(), "/ad/"));
  auto giantListing = std::make_shared<const std::string>(Listing(server.Origin(), "/giant/"));
  std::string giantName;
  for (int i = 0; i < kGiantNameCharacters; ++i) giantName += "王";
  auto giantPage = std::make_shared<const std::string>(AdvertisementPage(giantName, 0));
  server.Route("/list", [listing](const test::ReceivedRequest&) { return Html(*listing); });
  server.Route("/giantlist",
               [giantListing](const test::ReceivedRequest&) { return Html(*giantListing); });
  server.RoutePrefix("/ad/", [](const test::ReceivedRequest& request) {
    const int id = IdInPath(request.Path());
    return Html(AdvertisementPage("王先生" + std::to_string(id), id));
  });
  server.RoutePrefix("/giant/",
                     [giantPage](const test::ReceivedRequest&) { return Html(*giantPage); });
}

}  // namespace vorlane::bench
