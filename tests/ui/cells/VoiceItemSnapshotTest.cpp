// Renderings of voice rows in both directions: idle, playing with progress, forwarded, long.
#include <gtest/gtest.h>

#include "MediaRowStrip.h"
#include "ui/cells/BubbleColors.h"
#include "ui/cells/IMMessageVoiceRecordItem.h"

using namespace celltest;
using cells::CellKind;

namespace {

// Builds voice rows of several lengths and forwarded lines, puts them on one strip in both
// directions and saves the strip as a picture. voiceRow links record, model and item by hand, and
// voice gets the item back so that the playing state can be set. The only check is that a path
// came back, so a changed look has to be found by viewing the picture.
class VoiceItemSnapshotTest : public CellTest {
 protected:
  IMMessageUIModelPtr voiceRow(bool out, double duration, const QString& forwarded = {}) {
    auto chat = record<Chat>(Chat::kTypeVoice, out ? kLogin : QStringLiteral("ann"),
                             json({{"voice_path", "v.m4a"}, {"voice_duration", duration}}));
    chat->sendStatus = 4;
    auto m = model(chat, QStringLiteral("Ann"));
    auto item = std::make_shared<IMMessageVoiceRecordItem>(QUrl::fromLocalFile(QStringLiteral("/tmp/v.m4a")), duration);
    // Direction sits in the record's sender, this mask flag and the text colour; the CellKind
    // given to the strip has to agree with them.
    item->appliesMediaViewMaskAsOutgoing = out;
    item->setTextColor(out ? cells::outgoingTextColor() : StyleUtil::colorWithHex(QStringLiteral("03071A")));
    if (!forwarded.isEmpty()) {
      RichText line;
      RichTextRun run;
      run.text = forwarded;
      line.runs.append(run);
      item->forwardDisplayString = line;
    }
    m->item = item;
    return m;
  }
  static IMMessageVoiceRecordItem& voice(const IMMessageUIModelPtr& m) {
    // Unchecked cast, valid for rows made by voiceRow.
    return static_cast<IMMessageVoiceRecordItem&>(*m->item);
  }
};

TEST_F(VoiceItemSnapshotTest, EveryStateInBothDirections) {
  mediarows::RowStrip strip;
  const CellRoomInfo room = roomWith(contact(2, QStringLiteral("ann"), QStringLiteral("Ann")));
  for (bool out : {false, true}) {
    const CellKind kind = out ? CellKind::CustomOutgoing : CellKind::CustomIncoming;
    strip.add(host, delegate, kind, voiceRow(out, 7.4), room);
    auto playing = voiceRow(out, 42);
    strip.add(host, delegate, kind, playing, room);
    // Starting comes first, because an idle item ignores progress. 42 - 12.6 = 29.4, shown as
    // 00:29.
    voice(playing).startAnimated();
    voice(playing).setProgess(12.6, 42);
    strip.add(host, delegate, kind, voiceRow(out, 95, QStringLiteral("Forwarded from Ann")), room);
    strip.add(host, delegate, kind,
              voiceRow(out, 19, QStringLiteral("Forwarded from Maximilian Alexander von Hohenberg")), room);
    strip.add(host, delegate, kind, voiceRow(out, 3, QStringLiteral("הועבר מדנה")), room);
    strip.add(host, delegate, kind, voiceRow(out, 3, QStringLiteral("🎉🎉")), room);
    // 3599 seconds is 59:59; the 6000 below is 100:00, which needs a wider bubble.
    strip.add(host, delegate, kind, voiceRow(out, 59 * 60 + 59), room);
    strip.add(host, delegate, kind, voiceRow(out, 6000), room);
  }
  const QString path = strip.save(QStringLiteral("VoiceItem_rows"));
  EXPECT_FALSE(path.isNull());
}

}  // namespace
