// Batched changes and arrivals of the group's records: rows rebuilt, removed, moved and
// re-measured, album photos, pins, the gallery notice, and where the view stays.
#include "../chat/LiveChangeCases.h"
#include "GroupLiveTestSupport.h"
#include "core/foundation/BundleEx.h"
#include "ui/cells/IMMessageBoardAnnounceItem.h"
#include "ui/cells/IMMessageTextItem.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/StyleUtil.h"

namespace grouptest {
namespace {

QString localized(const char* key) {
  return foundation::localized(QString::fromUtf8(key));
}

// The shared cases in livechangecases know no view type, so live() hands them closures over this
// fixture, while album(), rowOf() and sending() build and find records for the tests written out
// below.
class GroupLiveBatch : public GroupLiveTest {
 protected:
  // The shown view's hooks for the checks every kind shares.
  livechangecases::Live live() {
    // Each closure captures the fixture and reads `view` when it is called, so a Live must not
    // outlive the test that made it, but it does follow a view created later.
    livechangecases::Live l;
    l.rows = [this] { return view->rows; };
    l.table = [this] { return view->tableView(); };
    l.copyOfRow = [this](int row) -> std::shared_ptr<MessageProtocol> { return changedCopy(row); };
    l.postChange = [this](const std::shared_ptr<MessageProtocol>& record) { postChanges({record}); };
    l.postArrival = [this](const std::shared_ptr<MessageProtocol>& record) { postArrivals({record}); };
    l.addUnannouncedRow = [this] { addUnannouncedRow(); };
    l.wholeTableReloaded = [this] { return wholeTableReloaded(); };
    l.galleryReloaded = [this] { return !galleryRooms.empty(); };
    l.postImmediate = [this](int type, const std::shared_ptr<MessageProtocol>& record) {
      postImmediate(type, asPosted(record));
    };
    l.immediateRemoves = true;
    return l;
  }
  // Stored photos of an album of alice's; the album record carries them, as the engine posts it.
  GroupChatPtr album(int n, int photoCount, const QString& albumId) {
    // The same albumId goes onto the record, into its stored row by a separate statement, and onto
    // each photo. That shared id is what ties the photos to their album both in memory and in the
    // database.
    GroupChatPtr record = newMessage(QStringLiteral("alice"), n, foundation::kTypeAlbum);
    record->unique_id = albumId;
    record->update();
    inDB([&](database::Connection& db) {
      EXPECT_TRUE(db.executeUpdate(QStringLiteral("UPDATE GroupMessage SET unique_id=? WHERE id=?"),
                                   {albumId, *record->chatId()}));
    });
    const QColor colours[] = {QColor("#4f8fd6"), QColor("#e0a030"), QColor("#58b368"), QColor("#c85a8a")};
    for (int i = 0; i < photoCount; ++i) {
      // Colours repeat after four photos, so photo 4 looks like photo 0. File names stay distinct
      // through the index, as in "album-a-0.png" and "album-a-1.png".
      const QString thumb = mediaFile(QStringLiteral("%1-%2.png").arg(albumId).arg(i), pngBytes(colours[i % 4]));
      const QJsonObject payload{{"thumb_path", thumb}, {"image_width", 48}, {"image_height", 36}};
      auto photo = AlbumMedia::createMedia(payload, foundation::kTypeImage, static_cast<int>(kGroupId),
                                           QStringLiteral("alice"), 2, albumId, i, true);
      photo->show = 1;
      // For n = 10 the photos get 5100, 5101 and so on. An album of more than ten photos would run
      // into the ids of album n + 1.
      photo->global_id = 5000 + n * 10 + i;
      photo->server_time = record->server_time;
      inDB([&](database::Connection& db) { EXPECT_TRUE(photo->createWithDB(db)); });
      // The photo is both stored and appended here: a posted record shows what it carries in
      // `medias`, and the stored copy is there for code that reads the database.
      record->medias.append(photo);
    }
    return record;
  }
  IMMessageUIModelPtr rowOf(const MessageProtocol& record) const {
    // Matching is by chatId, not by object, so a changed copy finds the row of its original. Rows
    // without a tag are skipped, and null means no row shows the record, which the removal checks
    // rely on.
    for (const auto& row : view->rows)
      if (row->tag && row->tag->chatId() == record.chatId()) return row;
    return nullptr;
  }
  // An own message still sending from this device, made `age` seconds ago.
  GroupChatPtr sending(int n, double age) {
    GroupChatPtr chat = newMessage(accountName, n);
    chat->sendStatus = 1;
    chat->fromDevice = 1;
    // Without a global id and a server time only the local time is left to place the message.
    // rowIds() gives -1 for such a row.
    chat->global_id.reset();
    chat->server_time.reset();
    chat->time = platform::NetworkClock::sharedNetworkClock().now() - age;
    chat->update();
    return chat;
  }
};

TEST_F(GroupLiveBatch, SpecialRecordsRebuildOrRemoveTheirRows) {
  struct Case {
    const char* name;
    std::function<void(GroupChat&)> change;
    QString text;  // the row's text; null: the row is removed
    bool notice;   // a removal notice with the date line
  };
  const QString adminText = localized("This message has been deleted by the admin.");
  const Case cases[] = {
      {"hidden", [](GroupChat& c) { c.show = 0; }, QString(), false},
      {"expired, and undecoded too",
       [](GroupChat& c) {
         // Both states are set at once to pin their order: the row must show the expiry text,
         // although a sendStatus of -2 alone gives the decode failure text of the next case.
         c.messageType = foundation::kTypeRemovedByTimer;
         c.sendStatus = -2;
       },
       localized("msg_message_expire"), false},
      {"undecoded", [](GroupChat& c) { c.sendStatus = -2; }, localized("msg_message_decode_fail"), false},
      {"edited",
       [](GroupChat& c) {
         c.edited = 1;
         // The text is the stored JSON payload, and the row must show only its "msg" value, with
         // the Arabic letters and the emoji unharmed.
         c.setText(QStringLiteral("{\"msg\":\"edited — سلام 👋\"}"));
       },
       QStringLiteral("edited — سلام 👋"), false},
      {"removed by an administrator",
       [](GroupChat& c) {
         // The type is the same as in the plain "removed" case below; the isAdminDelete flag in
         // the payload alone selects the administrator's wording.
         c.messageType = foundation::kTypeHidden;
         c.setText(QStringLiteral("{\"isAdminDelete\":1}"));
       },
       adminText, true},
      {"removed", [](GroupChat& c) { c.messageType = foundation::kTypeHidden; },
       localized("msg_message_has_been_removed"), true},
  };
  // Every case uses up one row and always works on index 2. Six cases leave three rows for the
  // last one, the fewest that still have an index 2, so a further case needs a larger group.
  shownGroup(8);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    galleryRooms.clear();
    GroupChatPtr record = changedCopy(2);
    c.change(*record);
    // Counted before the unannounced row is added: one row more and one row removed must come out
    // at the same count.
    const std::size_t count = view->rows.size();
    // This row is put into `rows` without telling the table, so the table's own count lags behind.
    // If the two agree again after the change, the table was reloaded as a whole.
    addUnannouncedRow();
    postChanges({record});
    const IMMessageUIModelPtr row = rowOf(*record);
    if (c.text.isNull()) {
      EXPECT_FALSE(row);
      EXPECT_EQ(view->rows.size(), count);
    } else {
      ASSERT_TRUE(row);
      // The row must hold the posted object itself, not merely an equal record.
      EXPECT_EQ(row->tag, record);
      if (c.notice) {
        const auto item = std::dynamic_pointer_cast<IMMessageBoardAnnounceItem>(row->item);
        ASSERT_TRUE(item);
        // A notice has two lines: the date made from the record's own time, then the removal text.
        EXPECT_EQ(item->title, StyleUtil::announceDateString(record->time) + QStringLiteral("\n") + c.text);
        EXPECT_EQ(row->msgType, foundation::kTypeHidden);
      } else {
        EXPECT_EQ(row->text, c.text);
      }
    }
    if (row) {
      // Rebuilt in place: the table measured the new row.
      const int at = static_cast<int>(view->rows.indexOf(row));
      // A height kept from before the rebuild would differ from what the view now answers for this
      // row, for instance when a one-line text turns into a two-line notice.
      EXPECT_EQ(view->tableView()->rectOfRow(at).height(), view->tableViewHeightOfRow(view->tableView(), at));
    } else {
      // Gone from a table that missed a row: it starts again from the rows.
      EXPECT_TRUE(wholeTableReloaded());
    }
    // The list was cleared at the start of the case, so exactly one gallery notice belongs to this
    // change, and it must carry the view's own room.
    ASSERT_EQ(galleryRooms.size(), 1u);
    EXPECT_EQ(galleryRooms[0], view->roomInfo_);
    // The next case takes the next row.
    if (row) view->rows.removeOne(row);
    // Drops the unannounced row, and the reload after it brings the table level with the rows, so
    // that the next case starts without a lag.
    view->rows.removeLast();
    view->reloadMessageTable();
  }
}

TEST_F(GroupLiveBatch, AMessageThatFinishesSendingMovesToItsPlace) {
  shownGroup(6);
  view->haveMoreNewMessage = false;
  // Made five seconds ago by the network clock, hence newer than the stored rows and placed last
  // until it is delivered.
  const GroupChatPtr own = sending(50, 5);
  postImmediate(0, asPosted(own));
  ASSERT_EQ(rowIds().back(), -1);
  // The delivered time lies two and a half minutes after the first message, between 1002 and 1003,
  // so the row has to move from the end to index 3. The shared case gives it the id 777.
  livechangecases::expectDeliveredMoves(live(), static_cast<int>(view->rows.size()) - 1, 3, kFirstTime + 60 * 2.5);
  EXPECT_EQ(rowIds(), (std::vector<qint64>{1000, 1001, 1002, 777, 1003, 1004, 1005}));
}

TEST_F(GroupLiveBatch, OnlyReactionsChangedRedrawsInPlaceAndMeasuresAgain) {
  shownGroup(4);
  livechangecases::expectReactionsRedrawInPlace(live());
}

TEST_F(GroupLiveBatch, PinsInABatchRefreshThePinnedListOnce) {
  shownGroup(3);
  const GroupChatPtr first = newMessage(QStringLiteral("alice"), 40, foundation::kTypePin);
  const GroupChatPtr second = newMessage(QStringLiteral("bob"), 41, foundation::kTypePin);
  postChanges({first, second});
  EXPECT_EQ(pinIds(), (std::vector<qint64>{*first->chatId(), *second->chatId()}));
  EXPECT_EQ(shownPinCount(), QStringLiteral("2"));
  postArrivals({newMessage(QStringLiteral("alice"), 42, foundation::kTypePin)});
  EXPECT_EQ(pinIds().size(), 3u);
  EXPECT_EQ(shownPinCount(), QStringLiteral("3"));
  // Three pins were posted in all, yet the group still has its three message rows: a pin changes
  // the list and the count, never the rows.
  EXPECT_EQ(view->rows.size(), 3u);
}

TEST_F(GroupLiveBatch, HidingAlbumPhotosRedrawsTheAlbumAndTheLastOneRemovesIt) {
  shownGroup(3);
  const GroupChatPtr record = album(10, 2, QStringLiteral("album-a"));
  postArrivals({record});
  const IMMessageUIModelPtr row = rowOf(*record);
  ASSERT_TRUE(row);
  const auto item = std::dynamic_pointer_cast<IMMessageAlbumItem>(row->item);
  ASSERT_TRUE(item);
  ASSERT_EQ(item->medias.size(), 2);
  const auto shown = std::dynamic_pointer_cast<GroupChat>(row->tag);

  // What is posted is a changed copy of the photo, not of the album, so the view has to find the
  // album's row from the photo. The copy keeps the shown photo untouched until the notice is
  // handled.
  AlbumMediaPtr hidden = item->medias[0]->copy();
  hidden->show = 0;
  postChanges({hidden});
  EXPECT_EQ(item->medias.size(), 1);
  // The item that draws the album and the record behind the row must both lose the photo; if only
  // one did, a later rebuild from the record would bring it back.
  EXPECT_EQ(shown->medias, item->medias);
  EXPECT_EQ(rowOf(*record), row);
  // Nothing clears this list during the test, so the counts add up: one after the first hidden
  // photo, two after the last.
  EXPECT_EQ(galleryRooms.size(), 1u);

  AlbumMediaPtr last = item->medias[0]->copy();
  last->show = 0;
  postChanges({last});
  EXPECT_FALSE(rowOf(*record));
  EXPECT_EQ(galleryRooms.size(), 2u);
  EXPECT_TRUE(wholeTableReloaded());
}

TEST_F(GroupLiveBatch, AnAlbumWhosePhotosWereAllRemovedShowsTheRemovalNotice) {
  shownGroup(3);
  const GroupChatPtr record = album(10, 1, QStringLiteral("album-b"));
  postArrivals({record});
  const IMMessageUIModelPtr row = rowOf(*record);
  ASSERT_TRUE(row);
  const auto item = std::dynamic_pointer_cast<IMMessageAlbumItem>(row->item);
  ASSERT_TRUE(item);
  // The administrator removed the photo: it stays listed, as a removed one.
  AlbumMediaPtr removed = item->medias[0]->copy();
  // `show` stays 1, unlike in the test above. A hidden photo leaves the album and takes the row
  // with it when it is the last, while a removed one turns the row into a notice.
  removed->messageType = foundation::kTypeHidden;
  // The flag is a JSON true here and the number 1 in the other tests; both must lead to the
  // administrator's text.
  removed->setText(QStringLiteral("{\"isAdminDelete\":true}"));
  removed->server_time = kFirstTime + 60 * 20;
  postChanges({removed});
  const IMMessageUIModelPtr notice = rowOf(*record);
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->msgType, foundation::kTypeHidden);
  const auto announce = std::dynamic_pointer_cast<IMMessageBoardAnnounceItem>(notice->item);
  ASSERT_TRUE(announce);
  EXPECT_EQ(announce->title, StyleUtil::announceDateString(kFirstTime + 60 * 20) + QStringLiteral("\n") +
                                 localized("This message has been deleted by the admin."));
  // Re-sorted by the photo's new time: now the newest row.
  EXPECT_EQ(view->rows.back(), notice);
}

TEST_F(GroupLiveBatch, ArrivalsKeepTheBottomOrLeaveTheReaderWhereTheyAre) {
  shownGroup(40);
  ASSERT_TRUE(view->currentIsbottom());
  postArrivals({newMessage(QStringLiteral("bob"), 100), newMessage(QStringLiteral("alice"), 101)});
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(rowIds().back(), 1101);
  EXPECT_TRUE(view->currentIsbottom());
  EXPECT_EQ(view->tableView()->numberOfRows(), view->rows.size());

  // A third of the way down is away from both ends, so a jump in either direction would change the
  // first visible row.
  view->tableView()->scrollToPoint(view->tableView()->documentHeight() / 3);
  ASSERT_TRUE(testsupport::drain());
  // The index of the top row can serve as the anchor because the new message goes to the end and
  // shifts no row above it.
  const int top = view->tableView()->rowAtPoint(view->tableView()->visibleRect().topLeft());
  // An own message in a batch does not pull the view down either.
  postArrivals({newMessage(accountName, 102)});
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(rowIds().back(), 1102);
  EXPECT_FALSE(view->currentIsbottom());
  EXPECT_EQ(view->tableView()->rowAtPoint(view->tableView()->visibleRect().topLeft()), top);
  EXPECT_FALSE(view->goDownButton()->isHidden());
}

TEST_F(GroupLiveBatch, ABatchMeasuresAndBindsOnlyTheRowsItTouches) {
  shownGroup(3);
  // A thousand rows in memory before the stored three: the table is told of them in one reload.
  QList<GroupChatPtr> records;
  for (int n = 0; n < 1000; ++n) {
    // The copies come from the three shown rows in turn. That works because `view->rows` is not
    // touched until the loop is done.
    GroupChatPtr chat = changedCopy(n % 3);
    chat->setID(100000 + n);
    chat->global_id = 100000 + n;
    // Times rise by a minute from 60000 seconds before the first message to 60 seconds before it,
    // so the list stays in order when the new rows are put in front.
    chat->time = kFirstTime - 60.0 * (1000 - n);
    chat->server_time = chat->time;
    records << chat;
  }
  view->rows = view->rowBuilder().chatModelsToIMMessageUIModel(records) + view->rows;
  view->reloadMessageTable();
  livechangecases::expectBatchesTouchOnlyTheirRows(live(), newMessage(QStringLiteral("bob"), 50));
}

TEST_F(GroupLiveBatch, AGroupViewAfterLiveUpdates) {
  shownGroup(3);
  view->resize(560, 760);
  const GroupChatPtr photos = album(10, 3, QStringLiteral("album-c"));
  postArrivals({photos, newMessage(QStringLiteral("bob"), 11)});
  GroupChatPtr removed = changedCopy(1);
  removed->messageType = foundation::kTypeHidden;
  removed->setText(QStringLiteral("{\"isAdminDelete\":1}"));
  postChanges({removed});
  view->tableViewScrollToBottom();
  const auto item = std::dynamic_pointer_cast<IMMessageAlbumItem>(rowOf(*photos)->item);
  ASSERT_TRUE(item);
  // Pending work has to finish before the picture is taken, or the snapshot could miss the last
  // layout and scrolling.
  ASSERT_TRUE(testsupport::drain());
  testsupport::saveSnapshot(view.get(), QStringLiteral("group-live-updates"));
}

}  // namespace
}  // namespace grouptest
