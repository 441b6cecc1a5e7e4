// SPDX-License-Identifier: MIT
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testsupport/test_http_routes.h"
#include "testsupport/test_http_server.h"
#include "testsupport/test_tls_identity.h"
#include "web/tests/http_test_support.h"
#include "web/web_request.h"

namespace vorlane {
namespace {

using test::TestHttpServer;
using test::TestServerOptions;
namespace routes = test::routes;

using test::AsString;
using test::LayerFetch;

// A TLS server with a certificate made for this test, which no system store trusts.
class HttpTlsTest : public ::testing::Test {
 protected:
  // Each call makes a new self-signed identity; options_ keeps it so SetUp can write out the same
  // certificate the server presents.
  static TestServerOptions TlsOptions() {
    TestServerOptions options;
    options.tls = test::MakeSelfSignedIdentity();
    return options;
  }

  void SetUp() override {
    ASSERT_FALSE(tlsServer_.Origin().empty());
    tlsServer_.Route("/secret", routes::Body("over tls"));
    ASSERT_TRUE(tlsServer_.Start());
    // Trust is granted by CA file path, so the certificate goes to a file; a test that wants the
    // handshake to succeed passes certificateFile_ to TrustCaFile.
    ASSERT_TRUE(test::WriteTextFile(certificateFile_, options_.tls->certificatePem));
  }

  // Declaration order matters: tlsServer_ is built from options_, and certificateFile_ from
  // folder_, so each comes after what it uses.
  TestServerOptions options_ = TlsOptions();
  TestHttpServer tlsServer_{options_};
  test::TemporaryFolder folder_;
  std::string certificateFile_ = folder_.File("server.pem");
  // Settings made through this member, such as trusted CA files, last only as long as it does.
  ScopedHttpSettings httpSettings_;
};

TEST_F(HttpTlsTest, SelfSignedCertificateIsRefusedUntilTrusted) {
  Text headers;
  EXPECT_TRUE(WebRequest(tlsServer_.Url("/secret"), 0, {}, nullptr, nullptr, {}, &headers).empty());
  // A failed WebRequest still fills the headers, here with 5000 spaces, so the cause is checked
  // through the layer instead.
  EXPECT_EQ(headers, Text(5000, ' '));
  EXPECT_EQ(test::FetchThroughLayer(tlsServer_.Url("/secret")).cause.code,
            CURLE_PEER_FAILED_VERIFICATION);
  // Verification fails during the handshake, so no HTTP request reaches the server.
  EXPECT_EQ(tlsServer_.RequestCount(), 0u);

  httpSettings_.TrustCaFile(certificateFile_);
  EXPECT_EQ(AsString(WebRequest(tlsServer_.Url("/secret"), 0, {}, nullptr, nullptr, {}, &headers)),
            "over tls");
  EXPECT_THAT(headers, ::testing::StartsWith("HTTP/1.1 200 OK\r\n"));
  ASSERT_EQ(tlsServer_.RequestCount(), 1u);
  EXPECT_EQ(tlsServer_.Requests()[0].requestLine, "GET /secret HTTP/1.1");
}

TEST_F(HttpTlsTest, SchemeInAnyLetterCaseMeansTls) {
  httpSettings_.TrustCaFile(certificateFile_);
  const std::string address = tlsServer_.HostAndPort() + "/secret";
  EXPECT_EQ(AsString(WebRequest("HtTpS://" + address)), "over tls");
  EXPECT_EQ(AsString(WebRequest("HTTPS://" + address)), "over tls");
  EXPECT_TRUE(WebRequest("http://" + address).empty());  // plain text to a TLS port
  // The layer shows that the plain-text request never got a whole response.
  const LayerFetch plainToTls = test::FetchThroughLayer("http://" + address);
  EXPECT_FALSE(plainToTls.sent);
  // The server drops a connection whose first bytes are no TLS handshake: a reset, or a close.
  EXPECT_THAT(plainToTls.cause.code, ::testing::AnyOf(CURLE_RECV_ERROR, CURLE_GOT_NOTHING));
}

TEST_F(HttpTlsTest, HttpAddressMayBeRedirectedToHttps) {
  // Trust is set first because the redirect leads to the TLS server; the headers checked are those
  // of the final response after the 301.
  httpSettings_.TrustCaFile(certificateFile_);
  TestHttpServer plain;
  plain.Route("/go", routes::Redirect(tlsServer_.Url("/secret"), 301));
  ASSERT_TRUE(plain.Start());
  Text headers;
  EXPECT_EQ(AsString(WebRequest(plain.Url("/go"), 0, {}, nullptr, nullptr, {}, &headers)),
            "over tls");
  EXPECT_THAT(headers, ::testing::StartsWith("HTTP/1.1 200 OK\r\n"));
}

}  // namespace
}  // namespace vorlane
