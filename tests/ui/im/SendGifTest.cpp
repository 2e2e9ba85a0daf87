// A GIF picked on the sticker window's GIF page of a one-to-one chat: the view stores it for the
// peer through the real sending manager with its key alone, the input untouched; in schedule mode
// it goes to the scheduled sender instead.
#include "../chat/StickerWindowPages.h"
#include "InputTestSupport.h"
#include "ui/chat/ChatScheduleMode.h"

namespace {

using inputtest::InputTest;

class SendGif : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    if (HasFatalFailure()) return;
    pages = std::make_unique<stickerwindowtest::FakePages>(true);
  }
  void TearDown() override {
    pages.reset();
    InputTest::TearDown();
  }
  std::unique_ptr<stickerwindowtest::FakePages> pages;
};

TEST_F(SendGif, APickedGifIsStoredForThePeerByItsKey) {
  IMViewController& input = shownInput();
  input.composeBar()->onStickerButton();
  input.composeBar()->stickerWindow().switchGIFVCUsingDelegate();
  ASSERT_TRUE(pages->gif.didTapGiphyKey);
  type(QStringLiteral("typed"));
  pages->gif.didTapGiphyKey(QStringLiteral("EmuLolCat01"));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !storedPayloads().isEmpty(); }, 10000));
  EXPECT_EQ(storedPayloads(), (QList<QJsonObject>{QJsonObject{{"gif_key", "EmuLolCat01"}}}));
  EXPECT_EQ(input.inputText(), QStringLiteral("typed"));

  // In schedule mode the key goes to the scheduled sender; nothing more is stored.
  iminput::Services s = recordingServices();
  s.sendScheduleGIF = [this](IMViewController&, const QString& key) {
    calls << QStringLiteral("scheduleGIF %1").arg(key);
  };
  IMViewController::setInputServices(s);
  chatschedule::ChatScheduleMode::of(input, {}).setScheduleMode(true);
  pages->gif.didTapGiphyKey(QStringLiteral("EmuLolDog02"));
  EXPECT_EQ(storedPayloads().size(), 1);
  chatschedule::leave(input);
  EXPECT_EQ(calls, QStringList{QStringLiteral("scheduleGIF EmuLolDog02")});
}

}  // namespace
