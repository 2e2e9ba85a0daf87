// Clicks on the group chat view's message cells: the bubble by row kind, the quote jump and its
// go-back bar, the map page, videos, photo downloads, the avatar and the sender's name.
#include <QAbstractButton>

#include "../chat/PictureDownloadCases.h"
#include "../chat/StickerWindowPages.h"
#include "../chat/VideoDownloadCases.h"
#include "GroupCellEventsTestSupport.h"
#include "core/rooms/Contact.h"
#include "ui/cells/IMMessageVideoItem.h"
#include "ui/chat/BaseMessageForward.h"
#include "ui/chat/ChatGoBackReplyBar.h"
#include "ui/foundation/BoardCursorButton.h"
#include "ui/foundation/IMTextView.h"
#include "ui/group/GroupMessageOps.h"

namespace {

using grouptest::CellEventsTest;
using grouptest::kFirstTime;
using grouptest::kGroupId;
using Posted = testsupport::PostedNotifications;

QJsonObject textPayload(const QString& text) {
  return QJsonObject{{QStringLiteral("msg"), text}};
}

class GroupCellEvents : public CellEventsTest {
 protected:
  // The stored records loaded as the view builds them.
  void loadStored() {
    makeView();
    view = std::make_unique<grouptest::CellEventsView>();
    // The group and the size are in place before loadView, which builds the rows from the stored
    // records. Records must therefore be added before this helper is called.
    view->roomInfo_ = group();
    view->resize(700, 600);
    loadView();
    // Whatever loading logged is dropped, so a case sees only what its own clicks cause.
    calls.clear();
  }
  // Loaded rows need not match the order in which a case added its records, and a row may have no
  // record at all, so cases look their row up by global id. The result is -1 when no row has it.
  int rowOfGlobalId(qint64 globalId) {
    for (int i = 0; i < view->rows.size(); ++i)
      if (view->rows[i]->tag && view->rows[i]->tag->global_id == globalId) return i;
    return -1;
  }
};

TEST_F(GroupCellEvents, BubblesOfNoticeKindsHandTheirTargetsOn) {
  addGroup();
  const GroupChatPtr call = addRecord("alice", 1, 130, {});
  const GroupChatPtr sticker = addRecord("alice", 2, 33, {{"productId", 12}, {"stickerId", "s1"}});
  // The sticker's set is the user's second: the view's sticker window opens at its tab.
  stickerwindowtest::FakePages stickerPages;
  stickerPages.downloaded = 1;
  const GroupChatPtr comment = addRecord("bob", 3, 702, {{"note_id", 77}, {"comment_msg", "nice"}});
  const GroupChatPtr noteless = addRecord("bob", 4, 702, {{"comment_msg", "no note"}});
  const GroupChatPtr removed = addRecord("bob", 5, 400, {});
  showRows({call, sticker, comment, noteless, removed});
  // An empty list means that the click hands nothing on. That holds for the comment without a note
  // id and for the removed kind; the sticker reports to the pages instead and is checked after the
  // loop.
  struct Case {
    int row;
    QStringList expected;
  } cases[] = {
      {0, {"conference 11"}}, {1, {}}, {2, {"post 77"}}, {3, {}}, {4, {}},
  };
  for (const Case& c : cases) {
    // Cleared for each row, so that one row's call cannot satisfy the next.
    calls.clear();
    view->tableViewDidClickCustomViewByCell(cell(c.row));
    EXPECT_EQ(calls, c.expected) << "row " << c.row;
  }
  EXPECT_EQ(stickerPages.log.last(), QStringLiteral("stickerPage tab 2"));
  EXPECT_EQ(stickerwindowtest::shownPage(view->composeBar()->stickerWindow()), QStringLiteral("stickerPage"));
}

TEST_F(GroupCellEvents, AnImageRowOpensTheGalleryAtItAndAStrayCellIsIgnored) {
  addGroup();
  const GroupChatPtr image = addRecord("alice", 1, 2, {{"img_key", "k"}});
  showRows({image});
  // It has to exist before the click, as it records only what is posted while it lives.
  Posted posted({chatcells::kSelectGalleryItemNotification});
  view->tableViewDidClickCustomViewByCell(cell(0));
  ASSERT_EQ(posted.entries.size(), 1);
  // The notification carries the row's own record, the same pointer and not an equal copy.
  EXPECT_EQ(posted.objects[0].value<GroupChatPtr>(), image);
  // A cell that is not a row of the table reports nothing.
  view->tableViewDidClickCustomViewByCell(nullptr);
  EXPECT_EQ(posted.entries.size(), 1);
}

TEST_F(GroupCellEvents, ALocationOpensTheMapPageButAQuoteWins) {
  addGroup();
  QJsonObject located = textPayload("here");
  // Latitude is a number and longitude a text on purpose: both forms must reach the link.
  located.insert("location_info", QJsonObject{{"latitude", 25.5}, {"longitude", "121.25"}});
  addRecord("alice", 1, 0, located);
  addRecord("bob", 2, 0, textPayload("quoted"));
  QJsonObject both = located;
  // 1002 is bob's message. This record has a location as well as a quote, so one click could lead
  // to either place.
  both.insert("quote", QJsonObject{{"global_id", 1002}});
  addRecord("alice", 3, 0, both);
  loadStored();
  view->tableViewDidClickCustomViewByCell(cell(rowOfGlobalId(1001)));
  ASSERT_EQ(calls.size(), 1);
  // Only the scheme and the two coordinates are checked, which leaves the map service and the
  // shape of its link free to change.
  EXPECT_TRUE(calls[0].startsWith("link https://")) << calls[0].toStdString();
  EXPECT_TRUE(calls[0].contains("25.5") && calls[0].contains("121.25")) << calls[0].toStdString();

  calls.clear();
  view->tableViewDidClickCustomViewByCell(cell(rowOfGlobalId(1003)));
  // The jump reads off the GUI thread; the map never opens.
  ASSERT_TRUE(testsupport::spinUntil([&] { return chatgoback::goBackReplyViewShown(*view); }));
  // Checked after the jump has finished, when a link opened beside it would already be in the
  // list.
  EXPECT_TRUE(calls.isEmpty()) << calls.join(", ").toStdString();
}

TEST_F(GroupCellEvents, AQuoteJumpShowsTheWayBackOnlyWithoutTheQuoteBar) {
  addGroup();
  addRecord("bob", 1, 0, textPayload("the question"));
  QJsonObject reply = textPayload("the answer");
  // An older form names the quote by "qoute_global_id".
  reply.insert("quote", QJsonObject{{"qoute_global_id", 1001}});
  addRecord("alice", 2, 0, reply);
  loadStored();
  // The positions checked below need the view to be shown and laid out.
  showView();
  const int replyRow = rowOfGlobalId(1002);
  view->tableViewDidClickCustomViewByCell(cell(replyRow));
  ASSERT_TRUE(testsupport::spinUntil([&] { return chatgoback::goBackReplyViewShown(*view); }));
  ASSERT_TRUE(view->goBackReplyButton);
  EXPECT_EQ(view->goBackReplyLabel->text(), QStringLiteral("Go back to reply"));
  // The bar sits right above the input area and its buttons, across the view.
  const QRect bar = view->goBackReplyContentView->geometry();
  EXPECT_EQ(bar.height(), chatgoback::kBarHeight);
  EXPECT_EQ(bar.width(), view->width());
  // QRect::bottom() is the last row inside the rectangle, hence the + 1: a bar at y 500 that is 40
  // high has its bottom at 539, and the line below starts at 540. mapTo brings the line's origin
  // into the view's coordinates, which the bar's geometry uses.
  EXPECT_EQ(bar.bottom() + 1, view->toolbarTopLineView->mapTo(view.get(), QPoint(0, 0)).y());
  EXPECT_LE(bar.bottom(), view->fileButton->mapTo(view.get(), QPoint(0, 0)).y());
  EXPECT_FALSE(testsupport::saveSnapshot(view.get(), "group-go-back-bar").isNull());
  // A taller input moves the bar with it.
  view->replaceInputText(QStringLiteral("one\ntwo\nthree\nfour"));
  view->textDidChange();
  // Both conditions are needed. The bar touched the line before the text grew, so the first alone
  // could hold before anything has moved; the second makes sure that the geometry did change.
  ASSERT_TRUE(testsupport::spinUntil([&] {
    return view->goBackReplyContentView->geometry().bottom() + 1 ==
               view->toolbarTopLineView->mapTo(view.get(), QPoint(0, 0)).y() &&
           view->goBackReplyContentView->geometry() != bar;
  }));
  // Its button goes back and removes the bar with its callback.
  view->goBackReplyButton->click();
  EXPECT_FALSE(chatgoback::goBackReplyViewShown(*view));
  // The callback has to go with the bar, or a later use could still run the jump back of a bar
  // that is gone.
  EXPECT_FALSE(view->goBackReplyBlock);

  // With the quote bar open the jump scrolls without the bar.
  view->showSelectMessageView(view->rows[replyRow]->tag, IMSelectMessageView::MessageObject{});
  ASSERT_TRUE(view->selectMessageView() && !view->selectMessageView()->isHidden());
  view->tableViewDidClickCustomViewByCell(cell(rowOfGlobalId(1002)));
  // The missing bar can only be judged once the pending reads are through; checked right after the
  // click it would be missing in any case.
  ASSERT_TRUE(testsupport::drain());
  EXPECT_FALSE(chatgoback::goBackReplyViewShown(*view));
}

TEST_F(GroupCellEvents, AQuotedAlbumPhotoShowsTheWayBackEvenWithTheQuoteBar) {
  addGroup();
  addRecord("bob", 1, 0, textPayload("before the album"));
  const AlbumMediaPtr shot = AlbumMedia::createMedia(QJsonObject{{"img_key", "k"}}, 2, static_cast<int>(kGroupId),
                                                     "bob", 2, QStringLiteral("alb-1"), 0, true);
  // None of the chat records has the id 5005, so the quote can be resolved only through the stored
  // album photo.
  shot->global_id = 5005;
  shot->show = 1;
  bool stored = false;
  // The result is carried out of the lambda because an ASSERT inside would leave only the lambda
  // and let the test go on.
  inDB([&](database::Connection& db) { stored = shot->createWithDB(db); });
  ASSERT_TRUE(stored);
  QJsonObject reply = textPayload("that one");
  reply.insert("quote", QJsonObject{{"global_id", 5005}});
  addRecord("alice", 2, 0, reply);
  loadStored();
  const int replyRow = rowOfGlobalId(1002);
  ASSERT_GE(replyRow, 0);
  // The same state that suppresses the way back for a quoted message in the case before. For an
  // album photo the bar must come all the same.
  view->showSelectMessageView(view->rows[replyRow]->tag, IMSelectMessageView::MessageObject{});
  view->tableViewDidClickCustomViewByCell(cell(replyRow));
  EXPECT_TRUE(testsupport::spinUntil([&] { return chatgoback::goBackReplyViewShown(*view); }));
}

TEST_F(GroupCellEvents, AVideoCancelsOpensRefusesOrDownloads) {
  addGroup();
  const qint64 size = qint64(videodownloadcases::kVideoSize);
  const QJsonObject media{{"video_key", "vk"}, {"video_size", size}};
  const GroupChatPtr received = addRecord("alice", 1, 6, media);
  const GroupChatPtr own = addRecord(accountName, 2, 6, media);
  // These fields and the missing global id make up an own message still on its way from this
  // device. With no id to name, its cancel is logged as -1.
  own->fromDevice = 1;
  own->sendStatus = 1;
  own->global_id.reset();
  // Sent a moment ago: still uploading.
  own->time = platform::NetworkClock::sharedNetworkClock().now();
  const GroupChatPtr keyless = addRecord("alice", 3, 6, {{"video_key", ""}});
  showRows({received, own, keyless});
  // The rows here come without items, so each gets one built from its record. A payload that
  // cannot be read gives an empty media info.
  const auto videoItem = [&](int row) {
    auto item = std::make_shared<IMMessageVideoItem>();
    item->messageData = view->rows[row]->tag;
    item->senderId = accountName;
    item->mediaInfo = view->rows[row]->tag->txtDict().value_or(QJsonObject());
    view->rows[row]->item = item;
    return item;
  };
  for (int row = 0; row < 3; ++row) videoItem(row);
  // Stands in for the check whether a key is being downloaded. It is shared by all video items, so
  // it stays in force until it is replaced.
  IMMessageVideoItem::setDownloadCheckForTesting([](const QString&) { return false; });

  Posted posted({chatcells::kPopupNormalAlertNotification, chatcells::kVideoDownloadProgressNotification});
  // Short of the reserve: refused with the storage alert; enough: the download starts.
  videodownloadcases::expectDownloadNeedsTheReserve([&] { view->tableViewDidClickCustomViewByCell(cell(0)); },
                                                    freeSpace, calls, posted, QStringLiteral("download video 1001"));
  // Progress with a total is posted under the key.
  ASSERT_TRUE(videoProgress);
  videodownloadcases::expectProgressPostedWithATotalOnly(videoProgress, posted, QStringLiteral("vk"));
  // A failure: the expired-file alert.
  const qsizetype beforeFailure = posted.msgs.size();
  videoFailed();
  ASSERT_TRUE(testsupport::spinUntil([&] { return posted.msgs.size() == beforeFailure + 1; }));
  EXPECT_EQ(posted.msgs.last(), chatcells::expiredFileAlertText().plainText());

  // While transferring: the own upload from this device is cancelled, a download is cancelled.
  calls.clear();
  // The check still answers false here: the upload is recognised by the record itself. Only the
  // next click, on the received video, depends on the answer true.
  view->tableViewDidClickCustomViewByCell(cell(1));
  IMMessageVideoItem::setDownloadCheckForTesting([](const QString&) { return true; });
  view->tableViewDidClickCustomViewByCell(cell(0));
  // Without a key nothing starts.
  view->tableViewDidClickCustomViewByCell(cell(2));
  IMMessageVideoItem::setDownloadCheckForTesting({});
  // Two entries for three clicks: the row without a key adds nothing, even while the check reports
  // a running transfer.
  EXPECT_EQ(calls, (QStringList{"cancel upload -1", "cancel download 1001"}));
}

TEST_F(GroupCellEvents, APhotoDownloadOpensTellsANetworkErrorOrMarksItExpired) {
  addGroup();
  const GroupChatPtr image = addRecord("alice", 1, 2, {{"img_key", "k"}});
  showRows({image});
  Posted posted({chatcells::kPopupNormalAlertNotification});
  const QString file = testsupport::freshDir("photos") + "/p.jpg";
  {
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("jpg");
  }
  using picturedownloadcases::File;
  for (const picturedownloadcases::Case& c : picturedownloadcases::cases()) {
    // The table is shared with other chats; cases that do not apply to groups are passed over.
    if (!c.group) continue;
    SCOPED_TRACE(c.state);
    // The three outcomes of a download: a path to a real file, a path where no file was written,
    // and no path at all.
    const QString path = c.file == File::Existing ? file : c.file == File::Missing ? file + ".missing" : QString();
    calls.clear();
    posted.msgs.clear();
    // The fake download answers at once with this case's path and state, so only the view's
    // reaction to them is under test.
    photoAnswer = [&](chatcells::Transfers::PhotoDone done) { done(path, c.state, QString()); };
    view->tableViewDidClickImageByCell(cell(0));
    const QString alert = picturedownloadcases::alertText(c);
    // The download is logged for every case, and an opened file adds a second entry.
    ASSERT_TRUE(testsupport::spinUntil([&] { return calls.size() == (c.opens ? 2 : 1); }));
    if (!alert.isEmpty()) {
      ASSERT_TRUE(testsupport::spinUntil([&] { return !posted.msgs.isEmpty(); }));
    }
    // After the expected calls and alert have come, the drain lets anything unexpected arrive too,
    // before the lists are compared whole.
    ASSERT_TRUE(testsupport::drain());
    EXPECT_EQ(calls[0], "download photo 1001");
    if (c.opens) {
      EXPECT_EQ(calls[1], "open " + file);
    }
    EXPECT_EQ(posted.msgs, alert.isEmpty() ? QStringList() : QStringList{alert});
    if (c.expired) {
      // The mark is read from the store and may be written after the alert, hence the wait. All
      // cases click the same record and nothing in this loop clears the mark, so a case that
      // expects none has to come before those that set it.
      ASSERT_TRUE(testsupport::spinUntil([&] {
        const GroupChatPtr stored = GroupChat::readEvenHide(image->chatId());
        return stored && stored->txtDict() && stored->txtDict()->value("expired").toInt() == 1;
      }));
    } else {
      EXPECT_FALSE(GroupChat::readEvenHide(image->chatId())->txtDict()->contains("expired"));
    }
  }
  // A masked picture answers nothing.
  calls.clear();
  // The last case's answer is still set, so an empty call list means that the click stopped before
  // any download.
  view->rows[0]->maskType = 1;
  view->tableViewDidClickImageByCell(cell(0));
  ASSERT_TRUE(testsupport::drain());
  EXPECT_TRUE(calls.isEmpty());
}

TEST_F(GroupCellEvents, TheAvatarOpensTheMemberUnlessPrivateChatIsBarred) {
  addGroup();
  // Three kinds of sender: alice is a member of the group, carol only a stored contact, and zed
  // neither.
  addContact("carol");
  const GroupChatPtr fromAlice = addRecord("alice", 1, 0, textPayload("a"));
  const GroupChatPtr fromCarol = addRecord("carol", 2, 0, textPayload("c"));
  const GroupChatPtr fromStranger = addRecord("zed", 3, 0, textPayload("z"));
  showRows({fromAlice, fromCarol, fromStranger});
  QStringList cards;
  forwarding::Services cardMaker;
  cardMaker.editContactViewController = [&](const forwarding::ContactCardRequest& request) {
    // One line for each card: account, reason and whether the group was passed along, so "carol 5
    // 1" means reason 5 with the group.
    cards << QStringLiteral("%1 %2 %3").arg(request.contact->accountName).arg(request.reason).arg(bool(request.group));
    return new QWidget;
  };
  BaseMessageForward::setServices(cardMaker);
  auto& v = recording();
  v.tableViewDidClickAvatarImageByCell(cell(2));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !v.alerts.isEmpty(); }));
  EXPECT_EQ(v.alerts, QStringList{"User not found"});

  // Members may not start private chats and the user is no administrator.
  v.alerts.clear();
  // The bit stays set for the rest of the test, so carol's card further down opens while private
  // chats are barred.
  v.roomInfo_->member_admin_level = groupcells::kPrivateChatBarredBit;
  v.tableViewDidClickAvatarImageByCell(cell(0));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !v.alerts.isEmpty(); }));
  EXPECT_EQ(v.alerts, QStringList{"Admin has disabled private chat in this group"});
  // A stranger while barred: no alert at all.
  v.alerts.clear();
  v.tableViewDidClickAvatarImageByCell(cell(2));
  // Silence is what is expected, so all pending work has to finish before the list is checked.
  ASSERT_TRUE(testsupport::drain());
  EXPECT_TRUE(v.alerts.isEmpty());
  // A stored friend (not in the member cache) opens, with the group.
  v.tableViewDidClickAvatarImageByCell(cell(1));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !cards.isEmpty(); }));
  EXPECT_EQ(cards, QStringList{"carol 5 1"});
  EXPECT_TRUE(v.alerts.isEmpty());
  // The services outlive the test while the callback refers to its local list, so they are taken
  // back before that list goes.
  BaseMessageForward::setServices({});
}

TEST_F(GroupCellEvents, TheAvatarDoesNothingInAnAnonymousGroup) {
  addGroup(1);
  // The same stranger brings up "User not found" in an ordinary group, so the silence here is due
  // to the group being anonymous.
  const GroupChatPtr fromStranger = addRecord("zed", 1, 0, textPayload("z"));
  showRows({fromStranger});
  recording().tableViewDidClickAvatarImageByCell(cell(0));
  ASSERT_TRUE(testsupport::drain());
  EXPECT_TRUE(recording().alerts.isEmpty());
}

TEST_F(GroupCellEvents, TheSendersNameIsMentionedInTheInput) {
  addGroup();
  const GroupChatPtr fromAlice = addRecord("alice", 1, 0, textPayload("a"));
  const GroupChatPtr own = addRecord(accountName, 2, 0, textPayload("mine"));
  const GroupChatPtr fromStranger = addRecord("zed", 3, 0, textPayload("z"));
  showRows({fromAlice, own, fromStranger});
  view->tableViewDidClickNameLabelByCell(cell(0));
  EXPECT_EQ(view->inputText(), QStringLiteral("@Alice "));
  view->tableViewDidClickNameLabelByCell(cell(0));
  // Two spaces: the first mention ends in one, and a mention added to existing text begins with
  // another. In the empty input above there was no leading space.
  EXPECT_EQ(view->inputText(), QStringLiteral("@Alice  @Alice "));
  // Own messages and senders outside the member list add nothing.
  view->tableViewDidClickNameLabelByCell(cell(1));
  view->tableViewDidClickNameLabelByCell(cell(2));
  EXPECT_EQ(view->inputText(), QStringLiteral("@Alice  @Alice "));
}

// The label under an own file whose upload failed: its first part sends the file again, the
// other deletes it for the user only; under a file that was sent those parts do neither.
TEST_F(GroupCellEvents, TheLabelUnderAFailedOwnFileResendsOrDeletesIt) {
  addGroup();
  QList<qint64> resent;
  // Replaces the real sending and notes which record was handed over. The hook is shared and
  // refers to the local list, so it is reset at the end.
  GroupMessageOps::setResenderForTesting([&](const std::shared_ptr<GroupChat>& fresh) {
    if (fresh && fresh->chatId()) resent.append(*fresh->chatId());
  });
  const QJsonObject file{{"file_name", "report.pdf"}, {"file_key", "k"}};
  const GroupChatPtr failedA = addRecord(accountName, 1, 8, file);
  const GroupChatPtr failedB = addRecord(accountName, 2, 8, file);
  const GroupChatPtr sent = addRecord(accountName, 3, 8, file);
  // This is what makes a file count as failed: sent from this device, no global id and the status
  // 404. The update writes it to the store, where the deletion is checked later.
  for (const GroupChatPtr& chat : {failedA, failedB}) {
    chat->global_id.reset();
    chat->fromDevice = 1;
    chat->sendStatus = 404;
    chat->update();
  }
  showRows({failedA, failedB, sent});

  // Parts 0 and 2 are clicked on the sent file; its row must stay.
  view->tableViewDidClickBottomLabelByCell(cell(2), 0);
  view->tableViewDidClickBottomLabelByCell(cell(2), 2);
  EXPECT_EQ(view->rows.size(), 3) << "a sent file's label neither resends nor deletes";

  view->tableViewDidClickBottomLabelByCell(cell(0), 0);
  ASSERT_TRUE(testsupport::spinUntil([&] { return resent.size() == 1; }));
  // The resend works on the same stored record, not on a new one. Its old row goes, and as the
  // replaced sender adds none, two rows are left.
  EXPECT_EQ(resent.first(), *failedA->chatId());
  ASSERT_EQ(view->rows.size(), 2);

  // Row 0 is the second failed file now that the first one's row has gone.
  view->tableViewDidClickBottomLabelByCell(cell(0), 1);
  ASSERT_EQ(view->rows.size(), 1);
  EXPECT_EQ(view->rows.first()->tag, sent);
  ASSERT_TRUE(testsupport::spinUntil([&] {
    // Deleting hides the record with show 0 and keeps it stored, so it takes the read that
    // includes hidden records to see it.
    const GroupChatPtr stored = GroupChat::readEvenHide(*failedB->chatId());
    return stored && stored->show == 0;
  }));
  // The deletion must not have sent anything: the count is still that of the one resend.
  EXPECT_EQ(resent.size(), 1);
  GroupMessageOps::setResenderForTesting({});
}

}  // namespace
