// A call between our side and headless chromium on loopback: the page answers our offer, or
// offers itself, and media must flow both ways (our received audio and video bytes and decoded
// frames, the page's inbound bytes and decoded frames, each still growing). No chromium, or one
// that dies at start, skips the test with the reason.
#include <gtest/gtest.h>

#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>

#include "BrowserInteropSides.h"
#include "ChromiumPage.h"
#include "LoopbackSignalling.h"
#include "TestSupport.h"

namespace {

using browserinterop::LocalSide;
using browserinterop::Received;

// The browser's counterpart of Received, all zero until its first stats message.
struct PageStats {
  qint64 audioBytes = 0;
  qint64 videoBytes = 0;
  qint64 framesDecoded = 0;
};

// Holds a function that makes a side, not a side itself: gtest copies its parameters, which a
// unique_ptr does not allow, and each test needs a fresh side.
struct CallCase {
  const char* name;
  std::unique_ptr<LocalSide> (*make)();
  bool browserOffers;
};

// Names the case in test listings and failures.
void PrintTo(const CallCase& c, std::ostream* out) {
  *out << c.name;
}

// Runs a page server, a relay and a browser for each test. The page and the test talk only through
// the relay: client_ sends, and onPage() sorts what comes back into flags, statistics or calls on
// side_.
class BrowserInterop : public ::testing::TestWithParam<CallCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    QString error;
    ASSERT_TRUE(pages_.listen(&error)) << error.toStdString();
    ASSERT_TRUE(relay_.listen(&error)) << error.toStdString();
    // Connected before the client opens, so no message from the page can slip by unseen.
    QObject::connect(&client_, &browserpeer::RelayClient::message, [this](const QJsonObject& m) { onPage(m); });
    client_.open(relay_.port());
    ASSERT_TRUE(testsupport::spinUntil([this] { return client_.isOpen(); }));

    QUrl url(QStringLiteral("http://127.0.0.1:%1/").arg(pages_.port()));
    url.setQuery(QUrlQuery({{QStringLiteral("relay"), QString::number(relay_.port())}}));
    QString whyNot;
    if (!chromium_.start(url, dir_.path() + QStringLiteral("/profile"), &whyNot)) {
      std::printf("skipped: %s\n", qPrintable(whyNot));
      GTEST_SKIP() << whyNot.toStdString();
    }
    // A browser that starts loads the page within seconds, even on a loaded machine.
    testsupport::spinUntil([this] { return ready_ || chromium_.finished() || !pageError_.isEmpty(); }, 30000);
    // A browser that ended before the page was ready counts as unable to run here, so the test is
    // skipped. A page that ran and reported an error fails it instead.
    if (!ready_ && chromium_.finished()) {
      const QString reason = chromium_.endReason();
      std::printf("skipped: %s\n", qPrintable(reason));
      GTEST_SKIP() << reason.toStdString();
    }
    ASSERT_TRUE(pageError_.isEmpty()) << pageError_.toStdString();
    ASSERT_TRUE(ready_) << "the page did not get its camera and microphone";
  }

  // gtest calls this after a skip or a failed SetUp() too, so side_ may be null. The side goes
  // first, after which onPage() drops late descriptions and candidates. The wait lets the browser
  // end before dir_, which holds its profile, is deleted.
  void TearDown() override {
    side_.reset();
    chromium_.stop();
    testsupport::spinUntil([this] { return chromium_.finished(); }, 15000);
  }

  // The first matching key decides what a message is. Descriptions and candidates need a side to
  // go to and are ignored without one; the other kinds are accepted at any time.
  void onPage(const QJsonObject& m) {
    if (m.contains(QStringLiteral("ready"))) {
      ready_ = true;
    } else if (m.contains(QStringLiteral("error"))) {
      pageError_ = m.value(QStringLiteral("error")).toString();
    } else if (m.contains(QStringLiteral("stats"))) {
      const QJsonObject s = m.value(QStringLiteral("stats")).toObject();
      // Each message replaces all three totals; a missing number reads as 0.
      page_ = {s.value(QStringLiteral("audioBytes")).toInteger(), s.value(QStringLiteral("videoBytes")).toInteger(),
               s.value(QStringLiteral("framesDecoded")).toInteger()};
    } else if (m.contains(QStringLiteral("sdp")) && side_) {
      side_->setRemoteDescription(m.value(QStringLiteral("type")).toString(),
                                  m.value(QStringLiteral("sdp")).toString());
    } else if (m.contains(QStringLiteral("candidate")) && side_) {
      side_->addIceCandidate(m.value(QStringLiteral("candidate")).toString(),
                             m.value(QStringLiteral("sdpMid")).toString(),
                             m.value(QStringLiteral("sdpMLineIndex")).toInt());
    }
  }

  QTemporaryDir dir_;
  browserpeer::PageServer pages_;
  browserpeer::Relay relay_;
  browserpeer::RelayClient client_;
  browserpeer::ChromiumPage chromium_;
  std::unique_ptr<LocalSide> side_;
  bool ready_ = false;
  // For both error strings, empty means that nothing has failed, and a later reason overwrites an
  // earlier one.
  QString pageError_;
  QString sideError_;
  PageStats page_;
};

TEST_P(BrowserInterop, MediaFlowsBothWays) {
  // All three signals are connected before start(), so a failure or candidate raised during
  // start-up is not lost.
  side_ = GetParam().make();
  QObject::connect(side_.get(), &LocalSide::localDescription,
                   [this](const QString& type, const QString& sdp) { client_.sendDescription(type, sdp); });
  QObject::connect(side_.get(), &LocalSide::iceCandidate,
                   [this](const QString& candidate, const QString& mid, int index) {
                     client_.sendCandidate(candidate, mid, index);
                   });
  QObject::connect(side_.get(), &LocalSide::failed, [this](const QString& reason) { sideError_ = reason; });
  QString error;
  ASSERT_TRUE(side_->start(&error)) << error.toStdString();
  // When the browser offers, nothing more is asked of our side: its offer arrives through
  // onPage(), and setRemoteDescription() produces the answer.
  if (GetParam().browserOffers) {
    client_.send({{QStringLiteral("command"), QStringLiteral("offer")}});
  } else {
    side_->createOffer();
  }

  // Lets both waits end as soon as either end breaks, instead of running to their limit. A true
  // wait can thus mean failure, which is why the error checks come before the check of flowing.
  const auto failedSoFar = [this] { return !pageError_.isEmpty() || !sideError_.isEmpty() || chromium_.finished(); };
  // At least a second of pictures each way (30 frames at 30 fps).
  const bool flowing = testsupport::spinUntil(
      [&] {
        const Received ours = side_->received();
        return failedSoFar() || (ours.audioBytes > 0 && ours.videoBytes > 0 && ours.videoFrames >= 30 &&
                                 page_.audioBytes > 0 && page_.videoBytes > 0 && page_.framesDecoded >= 30);
      },
      40000);
  ASSERT_TRUE(pageError_.isEmpty()) << pageError_.toStdString();
  ASSERT_TRUE(sideError_.isEmpty()) << sideError_.toStdString();
  ASSERT_FALSE(chromium_.finished()) << chromium_.endReason().toStdString();
  // The baseline for the second wait, and the numbers printed if the first one timed out.
  const Received first = side_->received();
  const PageStats pageFirst = page_;
  ASSERT_TRUE(flowing) << "ours: audio " << first.audioBytes << " B, video " << first.videoBytes << " B, "
                       << first.videoFrames << " frames; page: audio " << pageFirst.audioBytes << " B, video "
                       << pageFirst.videoBytes << " B, " << pageFirst.framesDecoded << " frames";

  // Still flowing: every count grows again (half a second of pictures more).
  EXPECT_TRUE(testsupport::spinUntil(
      [&] {
        // Measured from the baseline: with 32 frames at first, 47 are needed. Bytes need only
        // exceed their old value, but both ends refresh them in steps, so the wait must outlast at
        // least one refresh.
        const Received ours = side_->received();
        return failedSoFar() ||
               (ours.audioBytes > first.audioBytes && ours.videoBytes > first.videoBytes &&
                ours.videoFrames >= first.videoFrames + 15 && page_.audioBytes > pageFirst.audioBytes &&
                page_.videoBytes > pageFirst.videoBytes && page_.framesDecoded >= pageFirst.framesDecoded + 15);
      },
      20000));
  // Needed because the wait above also succeeds when something fails.
  EXPECT_TRUE(pageError_.isEmpty()) << pageError_.toStdString();
  EXPECT_TRUE(sideError_.isEmpty()) << sideError_.toStdString();
  EXPECT_FALSE(chromium_.finished());
}

// Each kind of side is run in both directions, since offering and answering take different paths.
// The flag is true when the browser makes the offer.
const CallCase kCases[] = {
    {"PlainWebrtcbinOffers", &browserinterop::makeBareSide, false},
    {"BrowserOffersToPlainWebrtcbin", &browserinterop::makeBareSide, true},
    {"LayerOffers", &browserinterop::makeLayerSide, false},
    {"BrowserOffersToLayer", &browserinterop::makeLayerSide, true},
};

// The name becomes the end of the test's name, as in
// Calls/BrowserInterop.MediaFlowsBothWays/LayerOffers, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Calls, BrowserInterop, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CallCase>& info) { return std::string(info.param.name); });

}  // namespace
