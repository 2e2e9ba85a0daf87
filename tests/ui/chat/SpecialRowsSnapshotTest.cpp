// The special rows the chat view base draws with the list's own items, painted in a real message
// list: post and kanban comments with their headings, and albums shown as removed notices.
#include <gtest/gtest.h>

#include "MessageListFixture.h"
#include "core/rooms/AlbumMedia.h"

namespace {

using namespace listtest;

// Builds rows with the real view controller from hand-made records, passes each through addItemRow
// into a ChatRows list, then shows the list and saves its pages as pictures. SetUp fixes the
// language before the controller is made, so the words in the pictures are the English ones. The
// albums hold nothing but removed photos, so their rows need no registered album item.
class SpecialRowsSnapshotTest : public roomtest::ChatRoomTest {
 protected:
  void SetUp() override {
    roomtest::ChatRoomTest::SetUp();
    BundleEx::setLanguage(QStringLiteral("en"));
    addContact(QStringLiteral("pia"));
    addContact(QStringLiteral("نور"));
    vc = std::make_unique<BaseMessageViewController>();
    vc->senderId = accountName;
  }
  // The controller goes first, while the room set up by the base fixture still exists.
  void TearDown() override {
    vc.reset();
    roomtest::ChatRoomTest::TearDown();
  }
  CellRoomInfo oneToOneRoom() { return listtest::oneToOneRoom(QStringLiteral("pia-display")); }
  void addItemRow(ChatRows& rows, const IMMessageUIModelPtr& m) {
    ASSERT_TRUE(m && m->item);
    // Text items take their side from the builder's result, and it is copied to the row before the
    // row is handed to applyTextColor. Items of another class skip these steps and only get the
    // base delegate.
    if (auto* text = dynamic_cast<IMMessageTextItem*>(m->item.get())) {
      text->setDelegate(&rows);
      m->isOutgoing = text->appliesMediaViewMaskAsOutgoing;
      vc->applyTextColor(*m, *m->tag);
    }
    m->item->setBaseDelegate(&rows, &rows);
    rows.rows.push_back(m);
  }
  std::unique_ptr<BaseMessageViewController> vc;
};

TEST_F(SpecialRowsSnapshotTest, CommentsAndRemovedAlbums) {
  ChatRows rows(*vc, cells::ChatViewKind::OneToOne, oneToOneRoom(), QSize(720, 1100));
  struct Comment {
    bool own;
    int kind;
    QJsonObject payload;
  };
  const Comment comments[] = {
      {false, 702, {{"comment_msg", "Lovely!"}, {"creator_name", "pia"}}},
      {true,
       702,
       {{"comment_msg",
         "What a view — we should go back there next summer and stay for the whole week, "
         "with the boat this time."},
        {"creator_name", "pia"}}},
      {false, 702, {{"comment_msg", "🌅🌊"}, {"creator_name", "نور"}}},
      {true, 902, {{"msg", "Done, merged 👍"}, {"cardTitle", "Launch"}, {"cardId", 3}}},
      {false, 902, {{"msg", "مراجعة التصميم غدًا"}, {"cardTitle", "Design review with the whole team"}}},
  };
  // The step is added before each use, so the first comment is 3540 seconds old and the second
  // album, seventh in line, 3180: times rise in row order.
  double t = now() - 3600;
  for (const Comment& c : comments) {
    auto record = messagerows::chat(2)
                      .sender(c.own ? accountName : QStringLiteral("pia"))
                      .kind(c.kind)
                      .status(c.own ? 4 : 2)
                      .time(t += 60)
                      .text(json(c.payload))
                      .build();
    addItemRow(rows, c.kind == 702 ? vc->createPostCommentMessageUIModel(record, true)
                                   : vc->createKanbanCommetnMessageUIModel(record));
  }
  // The flag on the removed photo picks between the two notice wordings.
  for (const bool admin : {false, true}) {
    auto album = messagerows::chat(2).sender(QStringLiteral("pia")).kind(9).time(t += 60).build();
    auto photo = AlbumMedia::createMedia(QJsonObject{{"isAdminDelete", admin}}, 400, 2, QStringLiteral("pia"), 3,
                                         QStringLiteral("a"), 0, false);
    album->medias = {photo};
    addItemRow(rows, vc->createAlbumMessageUIModel(album));
  }
  rows.show();
  expectRowsHoldTheirContent(rows);
  for (const QString& path : savePages(rows, QStringLiteral("list-special-comments-albums")))
    EXPECT_FALSE(path.isEmpty());
}

}  // namespace
