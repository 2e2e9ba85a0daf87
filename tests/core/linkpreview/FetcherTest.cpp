#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "LinkPreviewTestServer.h"
#include "LogCapture.h"
#include "core/linkpreview/LinkPreviewAddressGuard.h"

using namespace linkpreview;
using namespace previewtest;

namespace {

class FetcherTest : public ::testing::Test {
 protected:
  void SetUp() override { setAllowedAddressForTesting(QHostAddress(QStringLiteral("127.0.0.1"))); }
  void TearDown() override { setAllowedAddressForTesting(QHostAddress()); }
  QByteArray page(const QByteArray& head) {
    return answer("text/html; charset=utf-8", "<!doctype html><html><head>" + head + "</head><body>x</body></html>");
  }
  TestServer server;
};

TEST_F(FetcherTest, APageGivesItsTitleAndPicture) {
  server.routes["/article"] = page(
      "<title>Fallback</title><meta property=\"og:title\" content=\"Caf&eacute; &amp; tea &#x4F60;\">"
      "<meta name=\"description\" content=\"Where to sit\"><meta property='og:image' content='/pic.png'>");
  server.routes["/pic.png"] = answer("image/png", png(Qt::red));
  const FetchResult r = fetchOffThread(server.url("/article"));
  ASSERT_EQ(r.error, FetchError::None);
  // An unknown named reference stays as written.
  EXPECT_EQ(r.metadata.title, QString::fromUtf8("Caf&eacute; & tea \u4F60"));
  EXPECT_EQ(r.metadata.originalURL, server.url("/article"));
  EXPECT_TRUE(r.metadata.imageProvider);
  ASSERT_FALSE(r.metadata.image.isNull());
  EXPECT_LE(r.metadata.image.width(), 144);  // scaled for the card
  EXPECT_EQ(r.metadata.image.pixelColor(5, 5), QColor(Qt::red));

  const LinkPreviewInfo info = LinkPreviewInfo::fromMetadata(r.metadata);
  EXPECT_EQ(info.title, r.metadata.title);
  EXPECT_EQ(info.webDescription, QString::fromLatin1(server.base() + "/article"));
  EXPECT_EQ(info.finalUrl, server.url("/article"));
  EXPECT_TRUE(info.haveImage());

  // The title element when there is no Open Graph title; a page without a picture reserves none.
  server.routes["/plain"] = page("<TITLE lang=en>\n  Just   a page\n</TITLE>");
  const FetchResult plain = fetchOffThread(server.url("/plain"));
  ASSERT_EQ(plain.error, FetchError::None);
  EXPECT_EQ(plain.metadata.title, QStringLiteral("Just a page"));
  EXPECT_FALSE(LinkPreviewInfo::fromMetadata(plain.metadata).haveImage());
}

TEST_F(FetcherTest, APictureThatCannotBeHadKeepsItsSpaceAndTheRequestIsPlain) {
  server.routes["/a?x=1"] = page("<title>T</title><meta property=\"og:image\" content=\"/gone.png\">");
  const FetchResult r = fetchOffThread(server.url("/a?x=1"));
  ASSERT_EQ(r.error, FetchError::None);  // the page still counts
  EXPECT_TRUE(r.metadata.imageProvider);
  EXPECT_TRUE(r.metadata.image.isNull());
  ASSERT_GE(server.requests.size(), 1);
  EXPECT_TRUE(server.requests[0].startsWith("GET /a?x=1 HTTP/1.1\r\nHost: 127.0.0.1:")) << server.requests[0].data();
  EXPECT_FALSE(server.requests[0].toLower().contains("cookie"));
}

TEST_F(FetcherTest, RedirectsAreFollowedWithinTheCapAndEachTargetIsCheckedAgain) {
  server.routes["/title"] = page("<title>Arrived</title>");
  server.routes["/r1"] = redirectTo("/r2", "301 Moved Permanently");
  server.routes["/r2"] = redirectTo(server.base() + "/r3", "307 Temporary Redirect");
  server.routes["/r3"] = redirectTo("title");
  const FetchResult followed = fetchOffThread(server.url("/r1"));
  ASSERT_EQ(followed.error, FetchError::None);
  EXPECT_EQ(followed.metadata.title, QStringLiteral("Arrived"));
  EXPECT_EQ(followed.metadata.url, server.url("/title"));
  EXPECT_EQ(followed.metadata.originalURL, server.url("/r1"));

  server.routes["/r0"] = redirectTo("/r1");  // four hops
  EXPECT_EQ(fetchOffThread(server.url("/r0")).error, FetchError::TooManyRedirects);

  struct Case {
    QByteArray target;
    FetchError error;
  };
  const Case cases[] = {
      {"http://169.254.169.254/latest/meta-data/", FetchError::RefusedAddress},
      {"http://10.0.0.7/", FetchError::RefusedAddress},
      {"http://[::1]/", FetchError::RefusedAddress},
      {"http://127.0.0.2:" + QByteArray::number(server.url("/").port()) + "/title", FetchError::RefusedAddress},
      {"file:///etc/passwd", FetchError::NotFetchable},
      {"ftp://example.com/", FetchError::NotFetchable},
  };
  for (const Case& c : cases) {
    server.routes["/away"] = redirectTo(c.target);
    EXPECT_EQ(fetchOffThread(server.url("/away")).error, c.error) << c.target.data();
  }
}

TEST_F(FetcherTest, SizeTimeAndAnswerLimitsEndTheFetch) {
  Limits limits;
  limits.maxPageBytes = 4096;
  limits.timeoutMs = 400;
  server.routes["/big"] = page("<title>Big</title>" + QByteArray(8000, 'x'));
  // No length given: the cap is met while reading.
  server.routes["/stream"] = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n<title>S</title>" +
                             QByteArray(100000, 'y');
  server.routes["/chunked"] =
      "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n"
      "11\r\n<title>Ch</title>\r\n3\r\n<b>\r\n0\r\n\r\n";
  server.routes["/chunked-open"] = server.routes["/chunked"];
  server.keepOpen.insert("/chunked-open");
  server.routes["/slow"] = std::nullopt;
  server.routes["/json"] = answer("application/json", "{\"title\":\"no\"}");
  server.routes["/missing"] = answer("text/html", "<title>Not here</title>", "404 Not Found");
  server.routes["/garbage"] = QByteArray("SSH-2.0-OpenSSH\r\n\r\n");
  EXPECT_EQ(fetchOffThread(server.url("/big"), limits).error, FetchError::TooLarge);
  EXPECT_EQ(fetchOffThread(server.url("/stream"), limits).error, FetchError::TooLarge);
  const FetchResult chunked = fetchOffThread(server.url("/chunked"), limits);
  ASSERT_EQ(chunked.error, FetchError::None);
  EXPECT_EQ(chunked.metadata.title, QStringLiteral("Ch"));
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(fetchOffThread(server.url("/chunked-open"), limits).error, FetchError::None);
  EXPECT_LT(clock.elapsed(), 300);  // the last chunk ends the answer, not the time limit
  clock.restart();
  EXPECT_EQ(fetchOffThread(server.url("/slow"), limits).error, FetchError::TimedOut);
  EXPECT_LT(clock.elapsed(), 3000);
  EXPECT_EQ(fetchOffThread(server.url("/json"), limits).error, FetchError::WrongType);
  EXPECT_EQ(fetchOffThread(server.url("/missing"), limits).error, FetchError::HttpStatus);
  EXPECT_EQ(fetchOffThread(server.url("/garbage"), limits).error, FetchError::BadResponse);
}

// A chunk size near the end of its type, after a first chunk: no sum with it may wrap round.
TEST_F(FetcherTest, AChunkSizeNearTheEndOfItsTypeIsRefused) {
  for (const QByteArray& size : {QByteArray("7fffffffffffffff"), QByteArray("7ffffffffffffffd")}) {
    server.routes["/huge-chunk"] =
        "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n"
        "11\r\n<title>Ch</title>\r\n" +
        size + "\r\n<b>\r\n0\r\n\r\n";
    for (const qint64 cap : {qint64(512 * 1024), qint64(1) << 62}) {
      Limits limits;
      limits.maxPageBytes = cap;
      EXPECT_EQ(fetchOffThread(server.url("/huge-chunk"), limits).error, FetchError::TooLarge) << size.data();
    }
  }
}

TEST_F(FetcherTest, LoopbackIsRefusedWithoutTheAllowanceAndTheLogNamesNoLink) {
  testlog::LogCapture log;
  server.routes["/secret-path"] = page("<title>Local</title>");
  setAllowedAddressForTesting(QHostAddress());
  EXPECT_EQ(fetchOffThread(server.url("/secret-path")).error, FetchError::RefusedAddress);
  EXPECT_TRUE(server.requests.isEmpty());
  ASSERT_TRUE(log.waitFor(QStringLiteral("link preview fetch failed: 2")));
  for (const QString& line : log.lines())
    EXPECT_FALSE(line.contains(QStringLiteral("secret-path"))) << line.toStdString();
}

}  // namespace
