// Jumping to a message (inside and outside the loaded rows, an album photo, highlights) and the
// unread mark.
#include "ScrollTestSupport.h"
#include "core/rooms/AlbumMedia.h"
#include "ui/cells/IMTableCellView.h"

namespace {

using imtest::IMScrollTest;

// Drives the view's jumps to a message and its unread mark, mostly over a stored history whose
// newest page is loaded first. A jump to a loaded row settles at once, while one to any other
// message starts a read and is checked after the event loop has run. The chosen row and the
// highlighted record, which stay on the view between jumps, are the main evidence of where a jump
// went. The album and unread cases put hand-made rows into the view, which is why its own first
// read has to end beforehand.
class ScrollJump : public IMScrollTest {
 protected:
  // The loaded view showing `rows`.
  IMViewController& viewWithRows(const QList<IMMessageUIModelPtr>& rows) {
    IMViewController& vc = *view;
    // Only the list is replaced and the table is not told, so tests using this check the view's
    // fields and the row models, not the table's cells.
    vc.messages = rows;
    return vc;
  }
};

TEST_F(ScrollJump, AMessageInTheLoadedRowsIsHighlightedInPlaceAndCentred) {
  const QList<qint64> ids = showHistory(100);
  IMViewController& vc = *view;
  // Holds the row models themselves, so the later comparison fails if the rows are rebuilt, even
  // with equal content.
  const QList<IMMessageUIModelPtr> rows = vc.messages;
  const quint64 reads = IMViewScrollTestAccess::reads(vc);

  vc.scrollToChat(storedChat(ids[85]), true);
  EXPECT_EQ(IMViewScrollTestAccess::reads(vc), reads) << "no read from the database";
  EXPECT_EQ(vc.messages, rows);
  // The newest page of 25 out of 100 holds ids[75] to ids[99], so ids[85] is row 85 - 75 = 10.
  ASSERT_EQ(vc.automaticallyScrollsToRow, 10);
  ASSERT_TRUE(vc.yellowBGChat);
  EXPECT_EQ(vc.yellowBGChat->chatId(), ids[85]);
  const QRectF target = vc.tableView()->rectOfRow(10);
  const QRectF visible = vc.tableView()->visibleRect();
  EXPECT_NEAR(target.center().y(), visible.center().y(), 1.0);
  EXPECT_TRUE(vc.tableView()->viewAtRow(10, false)->doAnimated()) << "the row flashes";
}

TEST_F(ScrollJump, AMessageOutsideTheLoadedRowsRebuildsTheRowsAroundIt) {
  const QList<qint64> ids = showHistory(100);
  IMViewController& vc = *view;

  vc.scrollToChat(storedChat(ids[10]), true);
  EXPECT_TRUE(vc.pageReadPending());
  ASSERT_TRUE(testsupport::spinUntil([&] { return !vc.pageReadPending(); }));
  // Only ten messages are older than the target, so the rebuilt run is those 10, the target and 24
  // newer ones: 35 rows with the target at row 10.
  EXPECT_EQ(rowIds(vc.messages), ids.mid(0, 35));
  EXPECT_TRUE(vc.haveMoreNewMessage);
  ASSERT_EQ(vc.automaticallyScrollsToRow, 10);
  EXPECT_EQ(vc.tableView()->numberOfRows(), 35);
  const QRectF target = vc.tableView()->rectOfRow(10);
  EXPECT_TRUE(vc.tableView()->visibleRect().contains(target.center()));
  EXPECT_TRUE(vc.tableView()->viewAtRow(10, false)->doAnimated());

  // An own message the server never accepted (no global id) matches no row: rebuilt too.
  ChatPtr unsent = record(5000, 0, accountName, 1700000000 + 60 * 50 + 30);
  unsent->global_id.reset();
  vc.scrollToChat(unsent, false);
  EXPECT_TRUE(vc.pageReadPending());
  ASSERT_TRUE(testsupport::spinUntil([&] { return !vc.pageReadPending(); }));
  EXPECT_EQ(vc.messages[vc.automaticallyScrollsToRow]->tag->chatId(), 5000);
}

TEST_F(ScrollJump, TheHighlightMovesFromTheFirstTargetToTheSecondAndStaysOnARepeatedOne) {
  const QList<qint64> ids = showHistory(100);
  IMViewController& vc = *view;
  IMTableView* table = vc.tableView();
  // A row without a cell counts as not flashing.
  auto flashing = [&](int row) {
    IMTableCellView* cell = table->viewAtRow(row, false);
    return cell && cell->doAnimated();
  };
  const ChatPtr first = storedChat(ids[80]);
  const ChatPtr second = storedChat(ids[90]);

  vc.scrollToChat(first, true);
  EXPECT_EQ(vc.yellowBGChat, first);
  EXPECT_TRUE(flashing(5));
  vc.scrollToChat(second, true);
  EXPECT_EQ(vc.yellowBGChat, second);
  EXPECT_TRUE(flashing(15));
  EXPECT_FALSE(flashing(5));
  // The missing flash could just mean the cell is gone, so the row's model is checked as well: a
  // highlight left there would outlive the cell.
  EXPECT_FALSE(vc.messages[5]->item->hightLight());
  vc.scrollToChat(second, true);
  EXPECT_EQ(vc.yellowBGChat, second);
  EXPECT_TRUE(flashing(15));
  // Without highlight the remembered target stays.
  vc.scrollToChat(first, false);
  EXPECT_EQ(vc.yellowBGChat, second);
  EXPECT_EQ(vc.automaticallyScrollsToRow, 5);
  EXPECT_FALSE(vc.pageReadPending());
}

TEST_F(ScrollJump, AnAlbumPhotoStandsForItsAlbumMessage) {
  roomtest::Msg album;
  album.room = roomId;
  album.kind = Chat::kTypeAlbum;
  album.globalId = 12;
  album.uniqueId = QStringLiteral("album-1");
  addMessage(album);
  makeView().loadViewIfNeeded();
  // A first page still being read could replace the hand-made rows when it arrives.
  ASSERT_TRUE(testsupport::spinUntil([&] { return !view->pageReadPending(); }));
  const QList<IMMessageUIModelPtr> rows = {textRow(1, 1700000000, 11), textRow(2, 1700000060, 12),
                                           textRow(3, 1700000120, 13)};
  IMViewController& vc = viewWithRows(rows);

  auto photo = std::make_shared<AlbumMedia>();
  photo->album_id = QStringLiteral("album-1");
  // No row has global id 999, so the jump can reach row 1 only through the album: album-1 is
  // stored with global id 12, which that row carries.
  photo->global_id = 999;
  vc.scrollToChat(photo, true);
  ASSERT_TRUE(testsupport::spinUntil([&] { return vc.yellowBGChat != nullptr; }));
  EXPECT_EQ(vc.yellowBGChat->global_id, 12);
  EXPECT_EQ(vc.yellowBGChat->messageType, Chat::kTypeAlbum);
  EXPECT_EQ(vc.automaticallyScrollsToRow, 1);

  // A photo of an album that is not stored goes nowhere; nor does a jump replaced by a later one.
  auto stray = std::make_shared<AlbumMedia>();
  stray->album_id = QStringLiteral("album-missing");
  vc.scrollToChat(stray, true);
  vc.scrollToChat(photo, true);
  vc.scrollToChat(rows[2]->tag, true);
  // Nothing signals a dropped jump, so late album lookups get time to arrive and wrongly move the
  // highlight.
  testsupport::spinFor(200);
  EXPECT_EQ(vc.yellowBGChat, rows[2]->tag);
  EXPECT_EQ(vc.automaticallyScrollsToRow, 2);
}

TEST_F(ScrollJump, TheUnreadMarkGoesOnTheFirstUnreadRowOnly) {
  makeView().loadViewIfNeeded();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !view->pageReadPending(); }));
  auto albumRow = [&](qint64 id, QList<int> photoReadCounts) {
    IMMessageUIModelPtr row = textRow(id, 1700000000 + id, 100 + id);
    row->msgType = Chat::kTypeAlbum;
    auto chat = std::static_pointer_cast<Chat>(row->tag);
    chat->messageType = Chat::kTypeAlbum;
    for (int readCount : photoReadCounts) {
      auto photo = std::make_shared<AlbumMedia>();
      // A count of 0 means unread, so one such photo makes the whole album row unread.
      photo->readCount = readCount;
      chat->medias.append(photo);
    }
    return row;
  };
  auto unreadText = [&](qint64 id) {
    IMMessageUIModelPtr row = textRow(id, 1700000000 + id, 100 + id);
    row->tag->readCount = 0;
    return row;
  };
  struct Case {
    const char* name;
    QList<IMMessageUIModelPtr> rows;
    std::optional<int> unread;
  };
  const Case cases[] = {
      {"none", {textRow(1, 1700000001, 101), albumRow(2, {1, 1}), textRow(3, 1700000003, 103)}, std::nullopt},
      {"a text", {textRow(1, 1700000001, 101), unreadText(2), unreadText(3)}, 1},
      {"an album with one unread photo", {textRow(1, 1700000001, 101), albumRow(2, {1, 0, 1}), unreadText(3)}, 1},
      {"no rows", {}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every row starts marked, so the call must also clear old marks and not just set the new one.
    for (const auto& row : c.rows) row->showUnreadLabel = true;
    IMViewController& vc = viewWithRows(c.rows);
    EXPECT_EQ(vc.setShowUnreadLabel(), c.unread);
    // Rows after the first unread one are not checked. With unread row 1 of three, rows 0 and 1
    // are compared; with none unread, all are, and an empty list gives -1 and skips the loop.
    const int last = c.unread.value_or(static_cast<int>(c.rows.size()) - 1);
    // An empty optional equals no row number, so without an unread message each row must have lost
    // its mark.
    for (int row = 0; row <= last && row < c.rows.size(); ++row)
      EXPECT_EQ(c.rows[row]->showUnreadLabel, c.unread == row) << row;
  }
}

}  // namespace
