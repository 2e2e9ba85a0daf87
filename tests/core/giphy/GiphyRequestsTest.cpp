// The GIF client against the emulator's GIF API over HTTPS on loopback: the requests as sent (path
// and exact query), search with paging, one GIF by id, the no-results error, ids from peers that
// must never reach the URL as anything but a plain id, and the key kept out of the log.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageReader>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThread>
#include <memory>
#include <mutex>

#include "ApiTestSupport.h"
#include "LogCapture.h"
#include "NetworkDrain.h"
#include "TestSupport.h"
#include "core/api/UrlSession.h"
#include "core/giphy/DNMR_AXCGiphy.h"
#include "core/giphy/GiphySettings.h"
#include "platform/Deployment.h"

namespace {

// What one completion brought, and whether it ran off the GUI thread.
struct Outcome {
  // Guards the fields below: the completion writes them on another thread while the test thread
  // polls them in wait().
  std::mutex lock;
  // A count and not a flag, so that a completion that runs twice is noticed.
  int calls = 0;
  bool offMainThread = false;
  // Unset when the request failed, which keeps "no list" apart from a list with nothing in it.
  // Only search() fills this field, and only byID() fills the next.
  std::optional<DNMR_AXCGiphy::List> gifs;
  DNMR_AXCGiphy::Ptr gif;
  std::optional<platform::Error> error;
};

// Turns the asynchronous client into blocking calls: search() and byID() start a request, hold the
// test in wait() until the completion has run, and hand back what it brought.
class GiphyRequestsTest : public apitest::EmulatorTest {
 protected:
  static QString key() { return platform::Deployment::stringForKey(giphy::kApiKeyKey); }

  std::shared_ptr<Outcome> search(const QString& term, quint64 limit, quint64 offset) {
    // Shared with the completion, which holds its own reference. If wait() gives up first, a late
    // completion still writes to live memory.
    auto out = std::make_shared<Outcome>();
    DNMR_AXCGiphy::searchGiphyWithTerm(term, limit, offset, [out](const auto& gifs, const auto& error) {
      std::lock_guard guard(out->lock);
      ++out->calls;
      out->offMainThread = QThread::currentThread() != qApp->thread();
      out->gifs = gifs;
      out->error = error;
    });
    wait(*out);
    return out;
  }
  // Same course as search(), for the single-GIF call; refused ids pass through here as well, so
  // they too must complete exactly once and off the GUI thread.
  std::shared_ptr<Outcome> byID(const QString& id) {
    auto out = std::make_shared<Outcome>();
    DNMR_AXCGiphy::gifForID(id, [out](const DNMR_AXCGiphy::Ptr& gif, const auto& error) {
      std::lock_guard guard(out->lock);
      ++out->calls;
      out->offMainThread = QThread::currentThread() != qApp->thread();
      out->gif = gif;
      out->error = error;
    });
    wait(*out);
    return out;
  }
  static void wait(Outcome& out) {
    // The lock is taken anew for each poll and let go in between, otherwise the completion could
    // never get in to raise the count.
    EXPECT_TRUE(testsupport::spinUntil([&] {
      std::lock_guard guard(out.lock);
      return out.calls > 0;
    }));
    // Exactly once, and nothing more arrives.
    testsupport::drain();
    // Taken only after the drain: holding it meanwhile would block the second completion that the
    // drain is there to let through.
    std::lock_guard guard(out.lock);
    EXPECT_EQ(out.calls, 1);
    EXPECT_TRUE(out.offMainThread);
  }
  // The ASSERT leaves only this helper, not the calling test, which goes on with its next step.
  // Both result fields must be unset, so one helper serves searches and single GIFs alike.
  static void expectNoResults(const Outcome& out) {
    ASSERT_TRUE(out.error);
    EXPECT_EQ(out.error->domain, DNMR_AXCGiphy::kErrorDomain);
    EXPECT_EQ(out.error->code, -1);
    EXPECT_EQ(out.error->userInfo.value("error_message").toString(), "No results were found");
    EXPECT_FALSE(out.gifs);
    EXPECT_FALSE(out.gif);
  }
  static QStringList ids(const DNMR_AXCGiphy::List& gifs) {
    QStringList out;
    for (const auto& gif : gifs) out << gif->gifID;
    return out;
  }
  // The query of a recorded request, every value as text.
  static QVariantMap queryOf(const QJsonObject& request) { return request.value("query").toObject().toVariantMap(); }
};

TEST_F(GiphyRequestsTest, SearchAsksTheSearchPathWithExactlyItsParametersAndTheKey) {
  const auto found = search(QStringLiteral("lol"), 20, 0);
  ASSERT_FALSE(found->error);
  ASSERT_TRUE(found->gifs);
  EXPECT_EQ(ids(*found->gifs), (QStringList{"EmuLolCat01", "EmuLolDog02", "EmuLolOwl03"}));
  const DNMR_AXCGiphy::Ptr first = found->gifs->front();
  // The emulator writes sizes as texts, as the service does.
  EXPECT_EQ(first->fixedHeightImage.width, 266.0);
  EXPECT_EQ(first->fixedHeightImage.height, 200.0);
  EXPECT_EQ(first->fixedHeightImage.url.path(), "/media/EmuLolCat01/fixed_height.gif");

  // The filter takes in longer paths too, "/v1/gifs/search" among them. A size of 1 shows that one
  // search costs one request.
  const QJsonArray sent = emulator->requests(QStringLiteral("/v1/gifs"));
  ASSERT_EQ(sent.size(), 1);
  const QJsonObject request = sent[0].toObject();
  EXPECT_EQ(request.value("method").toString(), "GET");
  EXPECT_EQ(request.value("via").toString(), "https");
  EXPECT_EQ(request.value("rawPath").toString(), "/v1/gifs/search");
  // Equality of the whole map: a missing parameter fails, and so does an additional one. Numbers
  // compare as text, "20" and not 20.
  EXPECT_EQ(queryOf(request), (QVariantMap{{"api_key", key()}, {"limit", "20"}, {"offset", "0"}, {"q", "lol"}}));
  // None of the messaging service's headers go to the GIF host.
  const QJsonObject headers = request.value("headers").toObject();
  for (const char* header : {"authorization", "x-request-id", "language", "jwt"})
    EXPECT_FALSE(headers.contains(QLatin1String(header))) << header;
}

TEST_F(GiphyRequestsTest, SearchPagesByOffsetAndAnUnknownTermIsNoResults) {
  // "lol" has three matches. Offset 1 with limit 1 gives the second alone; offset 2 with limit 5
  // gives just the third, as fewer are left than asked for.
  const auto second = search(QStringLiteral("lol"), 1, 1);
  ASSERT_TRUE(second->gifs);
  EXPECT_EQ(ids(*second->gifs), QStringList{"EmuLolDog02"});
  const auto rest = search(QStringLiteral("lol"), 5, 2);
  ASSERT_TRUE(rest->gifs);
  EXPECT_EQ(ids(*rest->gifs), QStringList{"EmuLolOwl03"});
  // Past the end and an unknown term: "data" is [], which is the no-results error.
  expectNoResults(*search(QStringLiteral("lol"), 5, 3));
  expectNoResults(*search(QStringLiteral("nothingmatches"), 20, 0));
}

TEST_F(GiphyRequestsTest, ATermIsOneQueryValueWhateverItHolds) {
  // Left unescaped, each "&" would begin another parameter, a second api_key among them, and "#"
  // would cut off the rest as a fragment. All of it has to arrive inside "q", with path, key and
  // limit unchanged.
  search(QStringLiteral("lol&api_key=evil&limit=99 #x/../"), 20, 0);
  const QJsonObject request = emulator->lastRequest(QStringLiteral("/v1/gifs"));
  EXPECT_EQ(request.value("rawPath").toString(), "/v1/gifs/search");
  EXPECT_EQ(
      queryOf(request),
      (QVariantMap{{"api_key", key()}, {"limit", "20"}, {"offset", "0"}, {"q", "lol&api_key=evil&limit=99 #x/../"}}));
}

TEST_F(GiphyRequestsTest, OneGifByIdAsksTheIdsPathWithTheKeyOnly) {
  const auto found = byID(QStringLiteral("EmuCry05"));
  ASSERT_FALSE(found->error);
  ASSERT_TRUE(found->gif);
  EXPECT_EQ(found->gif->gifID, "EmuCry05");
  EXPECT_EQ(found->gif->fixedHeightImage.width, 180.0);
  EXPECT_EQ(found->gif->fixedHeightImage.height, 200.0);
  EXPECT_TRUE(found->gif->trendingDateTime);
  const QJsonObject request = emulator->lastRequest(QStringLiteral("/v1/gifs"));
  EXPECT_EQ(request.value("rawPath").toString(), "/v1/gifs/EmuCry05");
  // No limit or offset here, unlike a search: the key is the sole parameter.
  EXPECT_EQ(queryOf(request), (QVariantMap{{"api_key", key()}}));

  // An id the service does not know answers an empty object.
  expectNoResults(*byID(QStringLiteral("EmuNoSuchGif")));
}

TEST_F(GiphyRequestsTest, ScriptedRepliesEmptyBrokenOrRefused) {
  emulator->respond({{"path", "/v1/gifs/search"}, {"json", QJsonObject{{"data", QJsonArray()}}}});
  expectNoResults(*search(QStringLiteral("lol"), 20, 0));
  emulator->respond({{"path", "/v1/gifs/EmuCry05"}, {"json", QJsonObject{{"data", QJsonObject()}}}});
  expectNoResults(*byID(QStringLiteral("EmuCry05")));
  // A body that is no JSON: the parse error.
  emulator->respond({{"path", "/v1/gifs/EmuCry05"}, {"status", 200}, {"body", "<html>busy</html>"}});
  const auto broken = byID(QStringLiteral("EmuCry05"));
  ASSERT_TRUE(broken->error);
  // A broken body must stay distinguishable from an empty result, so its error may not carry the
  // client's own domain.
  EXPECT_NE(broken->error->domain, DNMR_AXCGiphy::kErrorDomain);
  EXPECT_FALSE(broken->gif);
  // A key the service does not take: its refusal carries no "data".
  emulator->control(QStringLiteral("giphy.setKey"), {{"key", "SomeOtherKey"}});
  // The client goes on sending its configured key, which the emulator now refuses. Callers can't
  // tell this from a search without matches: both give the no-results error.
  expectNoResults(*search(QStringLiteral("lol"), 20, 0));
}

TEST_F(GiphyRequestsTest, ACallersOwnKeyIsReplaced) {
  // Only builds the address; nothing is sent. The endpoint is appended to "/v1/gifs", and the
  // configured key takes the place of the one passed in.
  const QUrl url = DNMR_AXCGiphy::requestForEndPoint(QStringLiteral("/search"), {{"api_key", "evil"}, {"q", "cat"}});
  EXPECT_EQ(url.scheme(), "https");
  EXPECT_EQ(url.path(), "/v1/gifs/search");
  // The whole query is compared as text, so the key must appear once and "evil" nowhere.
  EXPECT_EQ(url.query(QUrl::FullyDecoded), QStringLiteral("api_key=%1&q=cat").arg(key()));
}

TEST_F(GiphyRequestsTest, AnIdFromAPeerReachesTheURLOnlyAsAPlainId) {
  // Each entry would change the address in its own way: a slash or ".." moves the path, "?" and
  // "#" end it, "%2F" and "%3F" are escapes that a later decoding could turn back. Blanks, a line
  // break, a non-ASCII letter and the empty id are refused as well.
  for (const char* id : {"abc/../search?q=x", "a?api_key=evil", "%2F", "a b", "", "a#b", "..", "a/b", "gif\xc3\xa4",
                         "abc%3Fq=1", " abc", "abc\n"}) {
    const QString text = QString::fromUtf8(id);
    EXPECT_FALSE(DNMR_AXCGiphy::isPlainGifID(text)) << id;
    // Empties the record so that the check at the end of the round speaks for this id alone.
    emulator->clearRequests();
    const auto refused = byID(text);
    ASSERT_TRUE(refused->error) << id;
    // The refusal has the URL error domain, which sets it apart from an id that is well formed but
    // unknown.
    EXPECT_EQ(refused->error->domain, platform::urlerror::kDomain) << id;
    EXPECT_FALSE(refused->gif);
    // Gives a request sent by mistake the time to reach the emulator; checking at once could pass
    // merely because it had not arrived yet.
    testsupport::drainWithNetwork();
    EXPECT_TRUE(emulator->requests().isEmpty()) << id;
  }
  EXPECT_TRUE(DNMR_AXCGiphy::isPlainGifID(QStringLiteral("xT4uQulxzV39haRFjG")));
}

// Covers an empty host, a host that brings a path and query along, one with a user name, and an
// empty key. Each must fail before the network is touched, with the completion still called.
TEST_F(GiphyRequestsTest, WithoutAUsableHostOrKeyNothingIsSent) {
  for (const QJsonObject& settings :
       {QJsonObject{{"giphyApiHost", ""}}, QJsonObject{{"giphyApiHost", "127.0.0.1/evil?x="}},
        QJsonObject{{"giphyApiHost", "user@127.0.0.1"}}, QJsonObject{{"giphyApiKey", ""}}}) {
    // Kept so that the end of the round can restore it; otherwise the settings of one case would
    // carry over into the next.
    const QJsonObject before = emulator->deployment();
    emulator->setDeployment(settings);
    emulator->clearRequests();
    const auto out = byID(QStringLiteral("EmuCry05"));
    ASSERT_TRUE(out->error);
    EXPECT_EQ(out->error->domain, platform::urlerror::kDomain);
    testsupport::drainWithNetwork();
    EXPECT_TRUE(emulator->requests().isEmpty());
    emulator->setDeployment(before);
  }
}

TEST_F(GiphyRequestsTest, TheKeyNeverReachesTheLog) {
  // Without a key the searches through the log below would prove nothing.
  ASSERT_FALSE(key().isEmpty());
  testlog::LogCapture log;
  // The requests that follow take different routes through the client: a result, an unknown id, a
  // status 500 and a failed connection. Each could log the address, which holds the key in its
  // query.
  search(QStringLiteral("lol"), 20, 0);
  byID(QStringLiteral("EmuNoSuchGif"));
  emulator->respond({{"path", "/v1/gifs/EmuCry05"}, {"status", 500}, {"body", "oops"}});
  byID(QStringLiteral("EmuCry05"));
  // A transport failure: Qt's own error texts name the whole address.
  emulator->setDeployment({{"giphyApiHost", testsupport::ServiceEmulator::deadHost() + ":1"}});
  const auto failed = byID(QStringLiteral("EmuCry05"));
  ASSERT_TRUE(failed->error);
  // The error itself is checked too, as a caller may log or show its message or description.
  EXPECT_FALSE(failed->error->message.contains(key()));
  EXPECT_FALSE(failed->error->description().contains(key()));
  // Lets late log lines arrive before they are read.
  testsupport::drainWithNetwork();
  const QStringList lines = log.lines();
  // An empty capture would let the loop below pass without checking a single line.
  EXPECT_FALSE(lines.isEmpty());
  for (const QString& line : lines) EXPECT_FALSE(line.contains(key())) << line.toStdString();
}

TEST_F(GiphyRequestsTest, TheServedRenditionsAreAnimatedGifsOfTheirSize) {
  const auto found = byID(QStringLiteral("EmuLolCat01"));
  ASSERT_TRUE(found->gif);
  const QUrl url = found->gif->fixedHeightImage.url;
  // Shared because the reply is handled on the session's side and its handler may outlive a test
  // that gave up waiting.
  auto bytes = std::make_shared<QByteArray>();
  // Set after the bytes are written. The atomic store and load order the two, so the test may read
  // the bytes without a lock once it sees true.
  auto done = std::make_shared<std::atomic<bool>>(false);
  api::UrlSession::shared().perform([url, bytes, done](QNetworkAccessManager& manager) {
    QNetworkReply* reply = manager.get(api::UrlSession::makeRequest(url));
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, bytes, done] {
      *bytes = reply->readAll();
      // The handler runs inside the reply's own signal, so the reply may not be deleted on the
      // spot.
      reply->deleteLater();
      *done = true;
    });
  });
  ASSERT_TRUE(testsupport::spinUntil([&] { return done->load(); }));
  // Points at the array without owning it, so "bytes" has to outlive the buffer and the reader.
  QBuffer buffer(bytes.get());
  QImageReader reader(&buffer, "gif");
  EXPECT_TRUE(reader.supportsAnimation());
  // The size of the real image has to agree with the width and height the JSON states for this
  // rendition, 266 by 200.
  EXPECT_EQ(reader.size(), QSize(266, 200));
  int frames = 0;
  // Each read() gives the next frame, and a null image ends the loop. A decoding error gives a
  // null image as well, which is why the exact count is checked.
  for (QImage frame = reader.read(); !frame.isNull(); frame = reader.read()) ++frames;
  EXPECT_EQ(frames, 3);
}

}  // namespace
