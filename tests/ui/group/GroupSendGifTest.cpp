// A GIF picked on the sticker window's GIF page of a group chat: the view stores it in the group
// through the real group sending manager with its key alone; in schedule mode it goes to the
// scheduled sender instead.
#include <QJsonDocument>

#include "../chat/StickerWindowPages.h"
#include "GroupInputTestSupport.h"
#include "core/groups/GroupChat.h"
#include "ui/chat/ChatScheduleMode.h"

namespace {

using groupinputtest::GroupInputTest;

class GroupSendGif : public GroupInputTest {
 protected:
  void SetUp() override {
    GroupInputTest::SetUp();
    if (HasFatalFailure()) return;
    GroupIMViewController::setSendCallsForTesting({});
    addGroupWithMembers({{QStringLiteral("ann"), QStringLiteral("Ann")}});
    pages = std::make_unique<stickerwindowtest::FakePages>(true);
  }
  void TearDown() override {
    pages.reset();
    GroupInputTest::TearDown();
  }
  QList<std::pair<int, QJsonObject>> ownRows() {
    QList<std::pair<int, QJsonObject>> rows;
    inDB([&](database::Connection& db) {
      database::ResultSet rs = db.executeQuery(
          QStringLiteral("SELECT msg_type, msg FROM GroupMessage WHERE group_id = ? AND owner = ? ORDER BY id"),
          {grouptest::kGroupId, accountName});
      while (rs.next())
        rows.append({rs.intForColumn(QStringLiteral("msg_type")),
                     QJsonDocument::fromJson(rs.stringForColumn(QStringLiteral("msg")).toUtf8()).object()});
      rs.close();
    });
    return rows;
  }
  std::unique_ptr<stickerwindowtest::FakePages> pages;
};

TEST_F(GroupSendGif, APickedGifIsStoredInTheGroupByItsKey) {
  GroupIMViewController& input = shownInput();
  input.composeBar()->onStickerButton();
  input.composeBar()->stickerWindow().switchGIFVCUsingDelegate();
  ASSERT_TRUE(pages->gif.didTapGiphyKey);
  pages->gif.didTapGiphyKey(QStringLiteral("EmuCheer04"));
  ASSERT_TRUE(testsupport::spinUntil([&] { return ownRows().size() == 1; }, 10000));
  EXPECT_EQ(ownRows().first().first, GroupChat::kTypeGif);
  EXPECT_EQ(ownRows().first().second, (QJsonObject{{"gif_key", "EmuCheer04"}}));

  // In schedule mode the key goes to the scheduled sender; nothing more is stored.
  const GroupIMViewController::Later before = GroupIMViewController::later();
  GroupIMViewController::Later later = before;
  QStringList scheduled;
  later.sendScheduleGIF = [&scheduled](GroupIMViewController&, const QString& key) { scheduled << key; };
  GroupIMViewController::setLater(later);
  chatschedule::ChatScheduleMode::of(input, {}).setScheduleMode(true);
  pages->gif.didTapGiphyKey(QStringLiteral("EmuCry05"));
  testsupport::drain();
  EXPECT_EQ(ownRows().size(), 1);
  EXPECT_EQ(scheduled, QStringList{QStringLiteral("EmuCry05")});
  GroupIMViewController::setLater(before);
}

}  // namespace
