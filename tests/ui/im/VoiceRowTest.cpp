// The voice row being played follows the chat view's player: its countdown runs while that
// message plays, and every voice row rests once the player stops.
#include "LiveTestSupport.h"
#include "ui/cells/IMMessageVoiceRecordItem.h"

namespace {

using imtest::LiveTest;

class VoiceRow : public LiveTest {
 protected:
  void SetUp() override {
    LiveTest::SetUp();
    if (HasFatalFailure()) return;
    loadedView();
    ASSERT_TRUE(testsupport::drain());
    imrowitems::Services items;
    items.voiceRecordItem = [](const imrowitems::VoiceRecordItemValues& v) -> std::shared_ptr<IMMessageItem> {
      return std::make_shared<IMMessageVoiceRecordItem>(v.url, v.duration);
    };
    IMViewController::setRowItemServices(items);
  }
  void TearDown() override {
    IMViewController::setRowItemServices({});
    LiveTest::TearDown();
  }
  ChatPtr voice(qint64 id, double start) {
    return record(id, Chat::kTypeVoice, QStringLiteral("peer"), start, start,
                  QStringLiteral("{\"voice_path\":\"v%1.m4a\",\"voice_duration\":42}").arg(id));
  }
  std::shared_ptr<IMMessageVoiceRecordItem> itemAt(int row) {
    return std::dynamic_pointer_cast<IMMessageVoiceRecordItem>(view->messages[row]->item);
  }
};

TEST_F(VoiceRow, TheRowOfThePlayingMessageCountsDownAndAllRestWhenThePlayerStops) {
  showRows({voice(1, 1700000000), voice(2, 1700000060)});
  ASSERT_EQ(view->messages.size(), 2);
  auto first = itemAt(0);
  auto second = itemAt(1);
  ASSERT_TRUE(first && second);
  // The bubbles as drawn: each shows its whole length at rest.
  first->mediaView();
  second->mediaView();
  ASSERT_TRUE(first->parts() && second->parts());
  Q_EMIT view->voicePlayerProgress(2, 12, 42);
  EXPECT_FALSE(first->isPlaying());
  EXPECT_TRUE(second->isPlaying());
  EXPECT_EQ(first->parts()->durationLabel.text, QStringLiteral("00:42"));
  EXPECT_EQ(second->parts()->durationLabel.text, QStringLiteral("00:30")) << "42 s less the 12 played";
  Q_EMIT view->voicePlayerStopped();
  EXPECT_FALSE(second->isPlaying());
  EXPECT_EQ(second->parts()->durationLabel.text, QStringLiteral("00:42"));
}

}  // namespace
