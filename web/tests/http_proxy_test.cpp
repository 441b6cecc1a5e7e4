// SPDX-License-Identifier: MIT
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testsupport/test_http_routes.h"
#include "testsupport/test_http_server.h"
#include "testsupport/test_proxy_process.h"
#include "testsupport/test_tls_identity.h"
#include "web/tests/http_test_support.h"
#include "web/web_request.h"

namespace vorlane {
namespace {

using test::TestHttpServer;
using test::TestServerOptions;
using ::testing::HasSubstr;
using ::testing::Not;
namespace routes = test::routes;

using test::AsString;
using test::LayerFetch;

TestServerOptions TlsOptions() {
  TestServerOptions options;
  options.tls = test::MakeSelfSignedIdentity();
  return options;
}

// A real tinyproxy between the request and two local servers, one plain and one TLS.
class HttpProxyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(proxy_.Start()) << "tinyproxy did not start";
    plain_.Route("/page", routes::Body("plain page"));
    tls_.Route("/page", routes::Body("tls page"));
    ASSERT_TRUE(plain_.Start());
    ASSERT_TRUE(tls_.Start());
    plain_.Route("/to-tls", routes::Redirect(tls_.Url("/page")));
    ASSERT_TRUE(test::WriteTextFile(folder_.File("tls.pem"), tlsOptions_.tls->certificatePem));
    httpSettings_.TrustCaFile(folder_.File("tls.pem"));
  }

  test::TestProxyProcess proxy_;
  TestServerOptions tlsOptions_ = TlsOptions();
  TestHttpServer plain_;
  TestHttpServer tls_{tlsOptions_};
  test::TemporaryFolder folder_;
  ScopedHttpSettings httpSettings_;
};

TEST_F(HttpProxyTest, HttpAddressGoesThroughTheProxy) {
  const Text url = plain_.Url("/page");
  Text headers;
  const Bytes body =
      WebRequest(url, 0, {}, nullptr, nullptr, {}, &headers, false, {}, proxy_.Address());
  EXPECT_EQ(AsString(body), "plain page");
  ASSERT_EQ(plain_.RequestCount(), 1u);
  EXPECT_THAT(plain_.Requests()[0].Header("Via"), HasSubstr("tinyproxy"));
  EXPECT_THAT(proxy_.Log(), HasSubstr("GET " + url + " HTTP/1.1"));
}

TEST_F(HttpProxyTest, HttpsAddressIsTunnelled) {
  const Bytes body = WebRequest(tls_.Url("/page"), 0, {}, nullptr, nullptr, {}, nullptr, false, {},
                                proxy_.Address());
  EXPECT_EQ(AsString(body), "tls page");
  ASSERT_EQ(tls_.RequestCount(), 1u);
  EXPECT_EQ(tls_.Requests()[0].HeaderCount("Via"), 0u);  // end to end: the proxy saw no request
  EXPECT_THAT(proxy_.Log(), HasSubstr("CONNECT " + tls_.HostAndPort() + " HTTP/1.1"));
}

TEST_F(HttpProxyTest, ProxyForHttpOnlyDoesNotCarryTheHttpsHop) {
  const Bytes body = WebRequest(plain_.Url("/to-tls"), 0, {}, nullptr, nullptr, {}, nullptr, false,
                                {}, proxy_.Address());
  EXPECT_EQ(AsString(body), "tls page");
  const std::string log = proxy_.Log();
  EXPECT_THAT(log, HasSubstr("GET " + plain_.Url("/to-tls")));
  EXPECT_THAT(log, Not(HasSubstr("CONNECT " + tls_.HostAndPort())));
  EXPECT_EQ(tls_.RequestCount(), 1u);
}

// An entry without a host names a proxy that cannot be reached. The request fails as through any
// unusable proxy (empty body, the unfilled header buffer) and never goes round it to the server,
// also when a usable proxy follows in the list.
TEST_F(HttpProxyTest, EntryWithoutAHostFailsInsteadOfGoingDirect) {
  const Text proxies[] = {"http://", "HTTP://", "http:// " + proxy_.Address()};
  for (const Text& url : {plain_.Url("/page"), tls_.Url("/page")}) {
    for (const Text& proxy : proxies) {
      SCOPED_TRACE(url + " through \"" + proxy + "\"");
      Text headers;
      EXPECT_TRUE(WebRequest(url, 0, {}, nullptr, nullptr, {}, &headers, false, {}, proxy).empty());
      EXPECT_EQ(headers, Text(5000, ' '));
    }
  }
  // The same lists as the layer's session takes them, with the cause of the failure.
  const Text sessionLists[] = {"http://",
                               "http=http://",
                               "http:// " + proxy_.Address(),
                               "http=http:// " + proxy_.Address(),
                               "http=",
                               "http= http=" + proxy_.Address(),
                               "https=" + proxy_.Address() + " http="};
  for (const Text& list : sessionLists) {
    SCOPED_TRACE(list);
    const LayerFetch fetch = test::FetchThroughLayer(plain_.Url("/page"), list);
    EXPECT_FALSE(fetch.sent);
    EXPECT_EQ(fetch.cause.code, CURLE_COULDNT_RESOLVE_PROXY);
  }
  EXPECT_EQ(plain_.RequestCount(), 0u);
  EXPECT_EQ(tls_.RequestCount(), 0u);
  EXPECT_THAT(proxy_.Log(), Not(HasSubstr(plain_.HostAndPort())));
  EXPECT_THAT(proxy_.Log(), Not(HasSubstr(tls_.HostAndPort())));
}

}  // namespace
}  // namespace vorlane
