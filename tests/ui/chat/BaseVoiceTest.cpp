// Voice playback of the chat view base: one message at a time, the playing message stopped by a
// second press, another message taking over with one timer, the end of the file, and files that
// cannot be played, which stop everything and say so instead of staying "playing".
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMediaPlayer>
#include <QSignalSpy>
#include <QTimer>
#include <QUrl>
#include <QtEndian>
#include <cmath>

#include "OpenAlerts.h"
#include "TestSupport.h"
#include "core/foundation/BundleEx.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/shell/PopupAlertViewController.h"
#include "ui/shell/PopupAlertWindowController.h"

namespace {

// A mono 16-bit PCM WAV of a quiet tone.
QByteArray wavBytes(double seconds) {
  // At 8000 samples a second and two bytes a sample, 0.4 seconds gives 3200 samples and 6400 bytes
  // of sound.
  const quint32 rate = 8000;
  const auto samples = static_cast<quint32>(seconds * rate);
  QByteArray data;
  for (quint32 i = 0; i < samples; ++i) {
    const auto v = static_cast<qint16>(2000 * std::sin(2 * M_PI * 440 * i / rate));
    // WAV samples are little-endian, so the low byte goes first whatever the byte order of the
    // machine.
    data.append(static_cast<char>(v & 0xff)).append(static_cast<char>((v >> 8) & 0xff));
  }
  auto le32 = [](quint32 v) {
    QByteArray b(4, 0);
    qToLittleEndian(v, b.data());
    return b;
  };
  auto le16 = [](quint16 v) {
    QByteArray b(2, 0);
    qToLittleEndian(v, b.data());
    return b;
  };
  // The RIFF size leaves out its own first 8 bytes. The 36 is "WAVE" (4), the whole fmt chunk (24)
  // and the header of the data chunk (8), so 6400 bytes of sound give 6436.
  QByteArray out = "RIFF" + le32(36 + data.size()) + "WAVE";
  // In order: chunk length 16, format 1 for PCM, one channel, the sample rate, bytes per second
  // (8000 * 2 = 16000), bytes per frame and bits per sample. These must agree with the loop above
  // or the file plays at the wrong speed or not at all.
  out += "fmt " + le32(16) + le16(1) + le16(1) + le32(rate) + le32(rate * 2) + le16(2) + le16(16);
  out += "data" + le32(data.size()) + data;
  return out;
}

QUrl voiceFile(const char* name, const QByteArray& bytes) {
  return QUrl::fromLocalFile(testsupport::writeFreshFile(QStringLiteral("voice"), QString::fromLatin1(name), bytes));
}

// Counts the progress ticks and the stops the chat views would draw their row from.
class VoiceView : public BaseMessageViewController {
 public:
  void playerUpdateTime() override { ++ticks; }
  // Counts and then lets the base do the real stop. Stops that the base makes itself come through
  // here too, which is how the tests see them.
  void stopVoicePlayer() override {
    ++stops;
    BaseMessageViewController::stopVoicePlayer();
  }
  // Timers still ticking and players still playing, dropped ones included.
  int timers() const {
    // Searches all children of the view and not just the current timer, so one that was replaced
    // but never stopped is still found.
    int n = 0;
    for (const QTimer* t : findChildren<QTimer*>()) n += t->isActive() ? 1 : 0;
    return n;
  }
  int players() const {
    int n = 0;
    // A player waiting for deletion is still a child of the view, so this shows whether it was
    // really stopped and not just forgotten.
    for (const QMediaPlayer* p : findChildren<QMediaPlayer*>())
      n += p->playbackState() == QMediaPlayer::PlayingState ? 1 : 0;
    return n;
  }
  int ticks = 0;
  int stops = 0;
};

using testsupport::openAlerts;

class BaseVoiceTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // The view goes first so that it cannot open another alert while the open ones are being
    // closed.
    view.reset();
    for (PopupAlertWindowController* alert : openAlerts()) alert->close();
    testsupport::spinUntil([] { return openAlerts().isEmpty(); });
  }
  std::unique_ptr<VoiceView> view = std::make_unique<VoiceView>();
};

TEST_F(BaseVoiceTest, PlaysToTheEndAndReturnsToIdle) {
  // The file is shorter than the timer's one second, so playback ends before the first timed tick
  // is due and the end of the file has to do the clean-up.
  const QUrl url = voiceFile("short.wav", wavBytes(0.4));
  view->playVoiceURL(url, 7);
  EXPECT_EQ(view->playingVoiceMessageIDForTesting(), 7);
  ASSERT_NE(view->voicePlayerForTesting(), nullptr);
  ASSERT_NE(view->playerTimerForTesting(), nullptr);
  EXPECT_EQ(view->playerTimerForTesting()->interval(), 1000);
  EXPECT_TRUE(view->playerTimerForTesting()->isActive());
  EXPECT_EQ(view->ticks, 1);  // at once, before the first second

  ASSERT_TRUE(testsupport::spinUntil([&] { return !view->playingVoiceMessageIDForTesting(); }, 10000));
  EXPECT_EQ(view->voicePlayerForTesting(), nullptr);
  EXPECT_EQ(view->playerTimerForTesting(), nullptr);
  // Reaching the end must stop once only, even if the player reports its end in more than one way.
  EXPECT_EQ(view->stops, 1);
  EXPECT_TRUE(openAlerts().isEmpty());
  EXPECT_EQ(view->timers(), 0);
}

TEST_F(BaseVoiceTest, ReportsTheProgressOfThePlayingMessageAndItsStop) {
  QSignalSpy progress(view.get(), &BaseMessageViewController::voicePlayerProgress);
  QSignalSpy stopped(view.get(), &BaseMessageViewController::voicePlayerStopped);
  // At 1.6 seconds the file outlasts one timer interval, so a second report arrives while it still
  // plays, and it is short enough to wait for its end.
  view->playVoiceURL(voiceFile("report.wav", wavBytes(1.6)), 9);
  ASSERT_EQ(progress.count(), 1);  // at once
  EXPECT_EQ(progress[0][0].toLongLong(), 9);
  ASSERT_TRUE(testsupport::spinUntil([&] { return progress.count() >= 2; }, 3000));
  EXPECT_EQ(progress.last()[0].toLongLong(), 9);
  // The signal carries the message id, the position and the duration. The position must have
  // moved, and the duration is compared with some room because the player works it out from the
  // file.
  EXPECT_GT(progress.last()[1].toDouble(), 0);
  EXPECT_NEAR(progress.last()[2].toDouble(), 1.6, 0.1);
  EXPECT_EQ(stopped.count(), 0);
  ASSERT_TRUE(testsupport::spinUntil([&] { return stopped.count() == 1; }, 10000));
  // A second press stops as well; a stop with nothing playing reports nothing.
  view->playVoiceURL(voiceFile("report2.wav", wavBytes(3)), 4);
  view->playVoiceURL(voiceFile("report2.wav", wavBytes(3)), 4);
  // One stop comes from the end of the first file and one from the second press. The call below
  // finds nothing playing, so the total stays at 2.
  EXPECT_EQ(stopped.count(), 2);
  view->stopVoicePlayer();
  EXPECT_EQ(stopped.count(), 2);
}

TEST_F(BaseVoiceTest, TicksEverySecondWhilePlaying) {
  view->playVoiceURL(voiceFile("long.wav", wavBytes(3)), 1);
  // The first tick comes at once and the second after about a second, so the file of three seconds
  // is still playing when the wait ends.
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->ticks >= 2; }, 3000));
  EXPECT_EQ(view->playingVoiceMessageIDForTesting(), 1);
}

TEST_F(BaseVoiceTest, PressingThePlayingMessageStopsIt) {
  const QUrl url = voiceFile("long.wav", wavBytes(3));
  view->playVoiceURL(url, 5);
  QMediaPlayer* first = view->voicePlayerForTesting();
  ASSERT_NE(first, nullptr);
  // The same message id makes this a second press. It stops the playback and does not start again,
  // so the tick count stays at the single one from the first press.
  view->playVoiceURL(url, 5);
  EXPECT_FALSE(view->playingVoiceMessageIDForTesting());
  EXPECT_EQ(view->voicePlayerForTesting(), nullptr);
  EXPECT_EQ(view->playerTimerForTesting(), nullptr);
  EXPECT_EQ(view->stops, 1);
  EXPECT_EQ(view->ticks, 1);
  // Stopped for good: no tick and no end arrive afterwards.
  EXPECT_EQ(view->timers(), 0);
  EXPECT_EQ(view->players(), 0);
}

TEST_F(BaseVoiceTest, PressingAnotherMessagePlaysThatOneWithOneTimer) {
  const QUrl a = voiceFile("a.wav", wavBytes(3));
  const QUrl b = voiceFile("b.wav", wavBytes(3));
  view->playVoiceURL(a, 1);
  QMediaPlayer* first = view->voicePlayerForTesting();
  view->playVoiceURL(b, 2);
  EXPECT_EQ(view->playingVoiceMessageIDForTesting(), 2);
  ASSERT_NE(view->voicePlayerForTesting(), nullptr);
  // The old pointer is only compared and never followed, since its player may already have been
  // deleted.
  EXPECT_NE(view->voicePlayerForTesting(), first);
  EXPECT_EQ(view->voicePlayerForTesting()->source(), b);
  // Taking over goes through one stop of the first message. Each start ticks once at once, so two
  // starts give two ticks.
  EXPECT_EQ(view->stops, 1);
  EXPECT_EQ(view->ticks, 2);
  EXPECT_EQ(view->timers(), 1);
  EXPECT_LE(view->players(), 1);
}

TEST_F(BaseVoiceTest, AFileThatCannotBePlayedStopsAndSaysSo) {
  struct Case {
    const char* what;
    QUrl url;
  };
  const QString missing = testsupport::freshDir(QStringLiteral("voice")) + QStringLiteral("/gone.wav");
  // The noise file starts like a WAV but holds no fmt or data chunk. Its length of 24 is given
  // because the literal has zero bytes in it, and without a length the array would end at the
  // first of them.
  const Case cases[] = {
      {"missing file", QUrl::fromLocalFile(missing)},
      {"not audio",
       voiceFile("noise.wav", QByteArray("RIFF\x10\0\0\0WAVEjunkjunkjunk", 24) + QByteArray(4096, '\x7f'))},
      {"not a local file", QUrl(QStringLiteral("https://example.com/voice.wav"))},
  };
  const QString expected = foundation::localized(QStringLiteral("chatbase_voice_cannot_play"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a new view, so the counts of stops, timers and players start from nothing.
    view = std::make_unique<VoiceView>();
    view->playVoiceURL(c.url, 9);
    // The failure may be noticed inside the call or only when the player reports it, so the test
    // waits for the idle state either way.
    ASSERT_TRUE(testsupport::spinUntil([&] { return !view->playingVoiceMessageIDForTesting(); }, 10000));
    EXPECT_EQ(view->voicePlayerForTesting(), nullptr);
    EXPECT_EQ(view->playerTimerForTesting(), nullptr);
    EXPECT_GE(view->stops, 1);
    // Exactly one alert may be open, even if the player reports the same failure more than once.
    ASSERT_EQ(openAlerts().size(), 1);
    EXPECT_EQ(openAlerts().first()->contentViewController()->alertMsg(), expected);
    // Nothing is left running for that message.
    EXPECT_EQ(view->timers(), 0);
    EXPECT_EQ(view->players(), 0);
    // The next press plays again rather than counting as a second press of the same message.
    view->playVoiceURL(voiceFile("ok.wav", wavBytes(3)), 9);
    // The good file uses the id 9 of the failed one. If that id had been kept, this press would
    // count as the second one, stop, and leave no playing message here.
    EXPECT_EQ(view->playingVoiceMessageIDForTesting(), 9);
    view.reset();
    // The alert of this case has to be gone before the next one starts, or the check for exactly
    // one alert would count it again.
    for (PopupAlertWindowController* alert : openAlerts()) alert->close();
    testsupport::spinUntil([] { return openAlerts().isEmpty(); });
  }
}

}  // namespace
