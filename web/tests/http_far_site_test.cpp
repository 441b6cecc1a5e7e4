// SPDX-License-Identifier: MIT
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "testsupport/far_site.h"
#include "testsupport/test_http_routes.h"
#include "web/tests/http_test_support.h"
#include "web/web_request.h"

namespace vorlane {
namespace {

using namespace std::chrono_literals;
using test::AsString;
using test::FarSite;
namespace routes = test::routes;

// The site at a host name over https, its listing host answering http with a redirect, at no
// distance: what is counted here are connections and sessions, not time.
class HttpFarSiteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    site_.Secure().RoutePrefix("/list", routes::Body("listing"));
    site_.Secure().RoutePrefix("/ad/", routes::Body("advertisement"));
    ASSERT_TRUE(site_.Start());
  }

  FarSite site_{0ms};
  ScopedHttpSettings settings_;
};

TEST_F(HttpFarSiteTest, ListingAtHttpAndItsAdvertisementsGoOverTwoKeptConnections) {
  test::UseFarSite(settings_, site_);
  std::vector<std::string> bodies;
  std::thread([&] {
    for (int page = 1; page <= 3; ++page) {
      bodies.push_back(AsString(WebRequest(site_.HttpUrl("/list?page=" + std::to_string(page)))));
      for (int ad = 0; ad < 5; ++ad) {
        bodies.push_back(AsString(WebRequest(site_.HttpsUrl("/ad/" + std::to_string(ad)))));
      }
    }
  }).join();
  ASSERT_EQ(bodies.size(), 18u);
  EXPECT_EQ(bodies[0], "listing");
  EXPECT_EQ(bodies[17], "advertisement");
  EXPECT_EQ(site_.Secure().RequestCount(), 18u);
  EXPECT_EQ(site_.ConnectionCount(), 2u);  // one http, one https
}

TEST_F(HttpFarSiteTest, ANewConnectionOfAnotherThreadResumesATlsSession) {
  test::UseFarSite(settings_, site_);
  for (int thread = 0; thread < 3; ++thread) {
    std::thread([&] {
      EXPECT_EQ(AsString(WebRequest(site_.HttpsUrl("/ad/1"))), "advertisement");
    }).join();
  }
  EXPECT_EQ(site_.Secure().ConnectionCount(), 3u);
  EXPECT_EQ(site_.Secure().ResumedSessionCount(), 2u);
}

TEST_F(HttpFarSiteTest, UnknownCertificateAuthorityAndWrongHostNameStillFail) {
  for (const int port : site_.Ports()) {
    settings_.Resolve(std::string(FarSite::kHost), port, "127.0.0.1");
    settings_.Resolve("other.far-site.test", port, "127.0.0.1");
  }
  EXPECT_EQ(test::FetchThroughLayer(site_.HttpsUrl("/ad/1")).cause.code,
            CURLE_PEER_FAILED_VERIFICATION);

  settings_.TrustCaFile(site_.CaFile());
  std::string otherName = site_.HttpsUrl("/ad/1");
  otherName.replace(otherName.find(FarSite::kHost), FarSite::kHost.size(), "other.far-site.test");
  std::thread([&] {
    EXPECT_EQ(test::FetchThroughLayer(site_.HttpsUrl("/ad/1")).body, "advertisement");
    // The same address under a name the certificate does not hold: no kept connection and no
    // resumed session may stand in for the check.
    EXPECT_EQ(test::FetchThroughLayer(otherName).cause.code, CURLE_PEER_FAILED_VERIFICATION);
  }).join();
  EXPECT_EQ(site_.Secure().RequestCount(), 1u);
}

TEST_F(HttpFarSiteTest, CertificateStoreIsReadOnceNotForEveryConnection) {
  test::UseFarSite(settings_, site_);
  std::thread([&] {
    EXPECT_EQ(AsString(WebRequest(site_.HttpsUrl("/ad/1"))), "advertisement");
  }).join();
  ASSERT_TRUE(test::WriteTextFile(site_.CaFile(), "no certificate here"));
  std::thread([&] {
    EXPECT_EQ(AsString(WebRequest(site_.HttpsUrl("/ad/2"))), "advertisement");
  }).join();
  EXPECT_EQ(site_.Secure().ConnectionCount(), 2u);
}

}  // namespace
}  // namespace vorlane
