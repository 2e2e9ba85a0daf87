// Reactions in the group chat view: what the picker sends, where its bar opens, the emoji
// window, and the album photos' own clicks.
#include <QAction>
#include <QMenu>

#include "../chat/QuickReactionCases.h"
#include "GroupCellEventsTestSupport.h"
#include "core/foundation/MessageKinds.h"
#include "ui/cells/IMFeedbackSelectView.h"
#include "ui/chat/BaseMessagePreview.h"
#include "ui/group/GroupReactions.h"

namespace {

using grouptest::CellEventsTest;
using grouptest::kFirstTime;
using Posted = testsupport::PostedNotifications;

// Calls the group view's reaction handler directly, the way the picker, its background and an
// album photo would, and checks what comes out. Each test stores the group, shows its rows or
// view, and then works on the GroupReactions object that belongs to that view. Outgoing requests
// land in sent, other hook calls in calls as short strings, and gallery clicks are caught as
// posted notifications; a test that makes several passes clears these in between. Opening the
// picker and reading tooltip names finish later, so the tests run the event loop until the result
// is there.
class GroupReactionsTest : public CellEventsTest {
 protected:
  // The picker shows some time after the call, so this waits for it before handing back the
  // handler. It uses EXPECT because an ASSERT cannot return from a function that has a return
  // value.
  GroupReactions& openOn(const std::shared_ptr<MessageProtocol>& message) {
    GroupReactions& r = view->reactions();
    r.openFeedbackSelectViewForMessage(message, QPointF(200, 300));
    EXPECT_TRUE(testsupport::spinUntil([&] { return r.feedbackSelectViewShown(); }));
    return r;
  }
};

// Runs the shared case table against one record from Alice and one of the user's own. A tap must
// close the picker, drop the held message and send exactly one request.
TEST_F(GroupReactionsTest, AQuickReactionGoesToTheGroupWithTheOwnerOnlyWhereItBelongs) {
  addGroup();
  const GroupChatPtr fromAlice = addRecord("alice", 1, 0, {{"msg", "hi"}});
  const GroupChatPtr own = addRecord(accountName, 2, 0, {{"msg", "mine"}});
  showRows({fromAlice, own});
  for (const quickreactioncases::Case& c : quickreactioncases::cases()) {
    if (!c.group) continue;
    const GroupChatPtr& message = c.ownMessage ? own : fromAlice;
    // Both recorders are emptied for each case, since the checks below want one request and one
    // call from this tap alone.
    sent.clear();
    calls.clear();
    GroupReactions& r = openOn(message);
    r.imFeedbackSelectViewButtonTap(c.value);
    EXPECT_FALSE(r.feedbackSelectViewShown());
    EXPECT_FALSE(r.feedbackTempMessage);
    ASSERT_EQ(sent.size(), 1);
    const QJsonObject& info = sent[0];
    EXPECT_EQ(calls, QStringList{"send reaction 11 ''"});
    EXPECT_EQ(info.value("feedback_global_id").toInteger(), message->global_id.value());
    EXPECT_EQ(info.value("feedback_type").toInt(), 1);
    EXPECT_EQ(info.value("feedback_value").toInt(), c.value);
    EXPECT_EQ(info.value("feedback_comment").toString(), QString());
    // Reading a missing key also gives an empty string, so the check above cannot tell an empty
    // comment from none. This one proves the key is sent.
    EXPECT_TRUE(info.contains("feedback_comment"));
    EXPECT_EQ(info.contains("feedback_msg_owner"), c.ownerSent) << c.value;
    if (c.ownerSent) {
      EXPECT_EQ(info.value("feedback_msg_owner").toString(), QStringLiteral("alice"));
    }
  }
}

TEST_F(GroupReactionsTest, WithoutAGlobalIdOrByAClickOutsideNothingIsSentButThePickerCloses) {
  addGroup();
  const GroupChatPtr pending = addRecord(accountName, 1, 0, {{"msg", "on its way"}});
  // The id is taken away in memory before showRows gets the same pointer, so the picker opens on a
  // message that has nothing to react to yet.
  pending->global_id.reset();
  const GroupChatPtr fromAlice = addRecord("alice", 2, 0, {{"msg", "hi"}});
  showRows({pending, fromAlice});
  GroupReactions& r = openOn(pending);
  // With no reaction of the user's own to mark, the selected value is -1.
  EXPECT_EQ(view->feedbackSelectedValue, -1);
  r.imFeedbackSelectViewButtonTap(1);
  EXPECT_FALSE(r.feedbackSelectViewShown());
  openOn(fromAlice);
  r.imFeedbackSelectViewBGTap();
  EXPECT_FALSE(r.feedbackSelectViewShown());
  EXPECT_FALSE(r.feedbackTempMessage);
  // Checked once at the end, this covers both ways of closing: the tap without an id and the click
  // outside.
  EXPECT_TRUE(sent.isEmpty());
}

// The bar is 290 wide and centred on the pointer, then kept 8 inside a view 400 wide. For x = 390
// the centred left edge 245 is cut to 400 - 290 - 8 = 102; for 20 it would be -125 and becomes 8;
// for 200 it stays 200 - 145 = 55.
TEST_F(GroupReactionsTest, TheBarOpensAtThePointerKeptEightPointsInside) {
  addGroup();
  addRecord("alice", 1, 0, {{"msg", "Shall we start at nine?"}});
  makeView(QSize(400, 600));
  showView();
  GroupReactions& r = view->reactions();
  const struct {
    double x;
    int left;
  } cases[] = {{390, 102}, {20, 8}, {200, 55}};
  for (const auto& c : cases) {
    r.showFeedbackSelectView(-1, QPointF(c.x, 300));
    const QRect bar = r.feedbackSelectView()->view()->geometry();
    EXPECT_EQ(bar.left(), c.left) << c.x;
    EXPECT_EQ(bar.width(), 290);
    EXPECT_EQ(bar.height(), 30);
    // QRect::bottom() is the last row inside the rectangle, so one is added to get the edge. The
    // bar sits on the pointer: top 270, height 30, edge at 300.
    EXPECT_EQ(bar.bottom() + 1, 300);
  }
  r.feedbackSelectView()->setupSelected(5);
  EXPECT_FALSE(testsupport::saveSnapshot(view.get(), "group-reaction-picker").isNull());
}

TEST_F(GroupReactionsTest, MoreEmojiOpensTheWindowOnceTheCatalogueIsThere) {
  addGroup();
  const GroupChatPtr fromAlice = addRecord("alice", 1, 0, {{"msg", "hi"}});
  // The user's own stored reaction with value 3 is what the window must later receive as its
  // selected index.
  addReaction(1001, accountName, 3, 1);
  showRows({fromAlice});
  std::optional<chatemoji::EmojiCollectionRequest> made;
  bool cached = false;
  bool downloadWorks = true;
  int downloads = 0;
  GroupIMViewController::Later l = hooks();
  // Answers from the cached flag: an empty catalogue counts as present, nullopt as not there,
  // which is what leads to a download.
  l.getEmojiJsonInfoWithCompletion = [&](GroupIMViewController&, auto done) {
    if (cached)
      done(cells::CatalogueEmojiList{});
    else
      done(std::nullopt);
  };
  // Only a download that works sets cached, so a look-up made after it finds the catalogue.
  l.downloadEmojiJsonInfoWithCompletion = [&](GroupIMViewController&, std::function<void(bool)> done) {
    ++downloads;
    cached = downloadWorks;
    done(downloadWorks);
  };
  l.makeEmojiCollectionViewController = [&](GroupIMViewController&, const chatemoji::EmojiCollectionRequest& request) {
    made = request;
    return new QWidget;
  };
  GroupIMViewController::setLater(l);

  // A failed download opens nothing.
  downloadWorks = false;
  GroupReactions& r = openOn(fromAlice);
  r.imFeedbackSelectViewMoreEmojiTap();
  EXPECT_FALSE(r.feedbackSelectViewShown());
  // The condition never holds, so this just runs the event loop until its limit of 200 is reached.
  // A window opened late would still be seen by the checks below.
  testsupport::spinUntil([] { return false; }, 200);
  EXPECT_EQ(downloads, 1);
  EXPECT_FALSE(made);

  // Downloaded first, then the window opens once, for the message reacted to.
  downloadWorks = true;
  openOn(fromAlice);
  r.imFeedbackSelectViewMoreEmojiTap();
  ASSERT_TRUE(testsupport::spinUntil([&] { return made.has_value(); }));
  // One failed and one successful download: the failure is not remembered, and the second tap
  // tries again.
  EXPECT_EQ(downloads, 2);
  EXPECT_TRUE(made->isGroup);
  EXPECT_EQ(made->chatRoomID, grouptest::kGroupId);
  EXPECT_EQ(made->feedbackGlobalID, 1001);
  EXPECT_EQ(made->selectedEmojiIndex, 3);
  // The owner handed to the window is the user's account, although the message is Alice's.
  EXPECT_EQ(made->feedbackMsgOwner, accountName);
  ASSERT_TRUE(r.emojiCollectionWindowController());
  EXPECT_TRUE(r.emojiCollectionWindowController()->isVisible());
  // A sent emoji closes the window.
  made->emojiSentCompletion();
  EXPECT_FALSE(r.emojiCollectionWindowController());
}

TEST_F(GroupReactionsTest, AnAlbumPhotoByState) {
  addGroup();
  showRows({});
  GroupReactions& r = view->reactions();
  // Photo ages are counted from the network clock. An upload 10 seconds old counts as on its way,
  // one 303 seconds old as stuck.
  const double now = platform::NetworkClock::sharedNetworkClock().now();
  const AlbumMediaPtr sent = photo(7001, "alice", now);
  const AlbumMediaPtr sending = photo(0, accountName, now - 10);
  sending->global_id.reset();
  sending->sendStatus = 1;
  const AlbumMediaPtr stuck = photo(0, accountName, now - 303);
  stuck->global_id.reset();
  stuck->sendStatus = 1;
  const AlbumMediaPtr removed = photo(7002, "alice", now, 400);

  // Starts recording here, so it has to exist before the first click.
  Posted posted({chatcells::kSelectGalleryItemNotification});
  r.mediaViewLeftClickMedia(sent, nullptr);
  ASSERT_EQ(posted.entries.size(), 1);
  EXPECT_EQ(posted.objects[0].value<AlbumMediaPtr>(), sent);
  r.mediaViewLeftClickMedia(removed, nullptr);
  // The count stays at one: a click on a removed photo opens nothing.
  EXPECT_EQ(posted.entries.size(), 1);

  // Stuck past the grace time: resend or delete, the delete in red.
  r.mediaViewLeftClickMedia(stuck, nullptr);
  ASSERT_TRUE(r.mediaMenu());
  QList<QAction*> items = r.mediaMenu()->actions();
  ASSERT_EQ(items.size(), 2);
  EXPECT_EQ(items[0]->text(), foundation::localized("item_msg_resend"));
  EXPECT_EQ(items[1]->text(), foundation::localized("Delete"));
  EXPECT_EQ(items[1]->property("titleColor").value<QColor>(), QColor(0xff, 0, 0));
  items[0]->trigger();
  EXPECT_EQ(calls, QStringList{"resend photo -1 in 11"});
  // Still on its way: asked about (cancel the upload or delete), never deleted by the click.
  calls.clear();
  r.mediaViewLeftClickMedia(sending, nullptr);
  ASSERT_TRUE(r.mediaMenu());
  items = r.mediaMenu()->actions();
  ASSERT_EQ(items.size(), 2);
  EXPECT_EQ(items[0]->text(), foundation::localized("item_msg_cancel_upload"));
  items[0]->trigger();
  EXPECT_EQ(calls, QStringList{"cancel upload -1"});
  // Neither unsent photo was opened in the gallery; their clicks led to menus only.
  EXPECT_EQ(posted.entries.size(), 1);
}

TEST_F(GroupReactionsTest, SelectingTicksOnlySentPhotos) {
  addGroup();
  showRows({});
  GroupReactions& r = view->reactions();
  // From here on the view is selecting, and a click on a photo ticks or unticks it instead of
  // opening the gallery or a menu.
  view->showSelectConfirmView([] {}, [] {}, 0);
  const double now = platform::NetworkClock::sharedNetworkClock().now();
  const AlbumMediaPtr sent = photo(7001, "alice", now);
  const AlbumMediaPtr sending = photo(0, accountName, now - 10);
  sending->global_id.reset();
  sending->sendStatus = 1;
  Posted posted({chatcells::kSelectGalleryItemNotification});
  r.mediaViewLeftClickMedia(sent, nullptr);
  r.mediaViewLeftClickMedia(sending, nullptr);
  EXPECT_EQ(view->selectObjects, QList<std::shared_ptr<MessageProtocol>>{sent});
  // A second click on the ticked photo takes it out again.
  r.mediaViewLeftClickMedia(sent, nullptr);
  EXPECT_TRUE(view->selectObjects.isEmpty());
  EXPECT_TRUE(posted.entries.isEmpty());
  EXPECT_FALSE(r.mediaMenu());
}

TEST_F(GroupReactionsTest, APhotosReactionButtonAndTooltip) {
  addGroup();
  showRows({});
  GroupReactions& r = view->reactions();
  const AlbumMediaPtr shot = photo(7001, "alice", kFirstTime);
  addReaction(7001, "bob", 1, 1);
  addReaction(7001, accountName, 6, 2);
  r.mediaViewFeedbackButtonClickMedia(shot, nullptr);
  ASSERT_TRUE(testsupport::spinUntil([&] { return r.feedbackSelectViewShown(); }));
  EXPECT_EQ(r.feedbackTempMessage, shot);
  // Of the two stored reactions the user's own, 6, is marked, not Bob's 1.
  EXPECT_EQ(view->feedbackSelectedValue, 6);
  EXPECT_EQ(view->feedbackMsgGlobalID, 7001);
  r.imFeedbackSelectViewButtonTap(6);
  ASSERT_EQ(sent.size(), 1);
  EXPECT_EQ(sent[0].value("feedback_msg_owner").toString(), QStringLiteral("alice"));

  // The first call has no names yet and returns nothing, but it starts the reading; a later call
  // for the same photo returns them.
  EXPECT_FALSE(r.mediaViewGetFeedbackTooltipMedia(shot, nullptr));
  ASSERT_TRUE(testsupport::spinUntil([&] { return r.mediaViewGetFeedbackTooltipMedia(shot, nullptr).has_value(); }));
  // The user is named first, though Bob's reaction was stored before.
  EXPECT_EQ(*r.mediaViewGetFeedbackTooltipMedia(shot, nullptr), QStringLiteral("Me, Bob"));
  const AlbumMediaPtr unsent = photo(0, accountName, kFirstTime);
  unsent->global_id.reset();
  EXPECT_FALSE(r.mediaViewGetFeedbackTooltipMedia(unsent, nullptr));
}

TEST_F(GroupReactionsTest, APhotosReactionSummaryOpensTheGroupsMessageInformationWhenAllowed) {
  addGroup();
  showRows({});
  QStringList shown;
  chatpreview::Services services;
  services.showMessageInfo = [&](BaseMessageViewController&, const std::shared_ptr<MessageProtocol>&,
                                 std::optional<qint64> globalId, bool isGroup,
                                 const chatpreview::MessageInfoRoom& room) {
    // Writes the global id, the group flag and the group's id as one string. The last number is -1
    // unless the room holds a group and no chat room, so a wrongly filled room shows up in the
    // comparison.
    shown << QStringLiteral("info %1 %2 %3")
                 .arg(globalId.value_or(-1))
                 .arg(isGroup)
                 .arg(room.group && !room.chatRoom ? room.group->groupId.value_or(-1) : -1);
    return nullptr;
  };
  chatpreview::setServices(services);
  const AlbumMediaPtr shot = photo(7001, "alice", kFirstTime);
  // Not decrypted: no information to show.
  shot->sendStatus = foundation::kSendStatusNotDecoded;
  view->reactions().mediaViewFeedbackResultClickMedia(shot, nullptr);
  EXPECT_TRUE(shown.isEmpty());
  shot->sendStatus = 2;
  view->reactions().mediaViewFeedbackResultClickMedia(shot, nullptr);
  // The services are shared by all views and the hook writes to a local list, so they are put back
  // before the test ends.
  chatpreview::setServices({});
  EXPECT_EQ(shown, QStringList{QStringLiteral("info 7001 1 %1").arg(grouptest::kGroupId)});
}

}  // namespace
