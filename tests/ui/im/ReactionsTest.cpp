// Reactions in the one-to-one chat view, through the real picker and the real sending manager:
// what each click sends, where the strip opens, the user's own reaction found in the database,
// the emoji window with and without a cached catalogue, album photos, and the failures shown.
#include <QTest>
#include <QThread>
#include <atomic>

#include "../chat/QuickReactionCases.h"
#include "ReactionsTestSupport.h"
#include "core/foundation/BundleEx.h"
#include "core/rooms/AlbumMedia.h"
#include "platform/DispatchQueue.h"
#include "platform/NetworkClock.h"
#include "ui/cells/EmojiFeedbackViewModel.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/ImageView.h"

namespace {

using reactionstest::ReactionsTest;

// Drives reactions the way a user does: a test stores messages and earlier reactions, shows the
// view, opens the picker over a row and clicks a button. What was sent is then read from
// sentReactions(), and failures told to the user from alerts(). Tests of the emoji window first
// install their own functions with setLater, which take the place of the catalogue, the download
// and the window's content.
class Reactions : public ReactionsTest {
 protected:
  // Opens the picker for a row at a point of the view and waits for it.
  void openFor(const std::shared_ptr<MessageProtocol>& message, QPointF at = QPointF(300, 400)) {
    vc().reactions().openFeedbackSelectViewForMessage(message, at);
    // Opening is not immediate, so the helper waits. A failed ASSERT leaves only this helper; the
    // calling test carries on.
    ASSERT_TRUE(testsupport::spinUntil([&] { return pickerOpen(); }));
  }
  void click(QWidget* button) { QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center()); }
};

// Runs the shared table of quick reactions on two rows: row 0 is the peer's message with global id
// 901, row 1 the user's own with 902. The value, the owner and the state of the picker are checked
// after each click.
TEST_F(Reactions, EachQuickReactionGoesToThePeerWithTheRightOwnerAndValue) {
  addText(QStringLiteral("peer"), QStringLiteral("peer's"), 1700000000, 901);
  addText(accountName, QStringLiteral("mine"), 1700000100, 902);
  IMViewController& v = shownWithRows(2);
  int taps = 0;
  for (const quickreactioncases::Case& c : quickreactioncases::cases()) {
    // The table also has cases without a button in this view; those are skipped and not counted in
    // taps.
    if (!c.oneToOneButton) continue;
    ++taps;
    const int row = c.ownMessage ? 1 : 0;
    openFor(record(row));
    IMFeedbackSelectView* p = picker();
    const QLatin1String name(c.oneToOneButton);
    // Names other than the first two end at the anger button, so a case with a new button name
    // would click anger unless it gets a branch here.
    CursorButton* button = name == QLatin1String("agree")          ? p->agreeButton
                           : name == QLatin1String("unbelievable") ? p->unbelievableButton
                                                                   : p->angerButton;
    const QString countsBefore = record(row)->feedback_record();
    click(button);
    // Read without waiting: the reaction has been handed over by the time the click returns.
    const QJsonObject sent = sentReactions().last();
    // The row keeps the counts the service gave it until the service sends new ones.
    EXPECT_EQ(record(row)->feedback_record(), countsBefore);
    EXPECT_EQ(sent.value("feedback_global_id").toInteger(), row == 0 ? 901 : 902) << c.oneToOneButton;
    EXPECT_EQ(sent.value("feedback_value").toInt(), c.value) << c.oneToOneButton;
    EXPECT_EQ(sent.value("feedback_type").toInt(), 1);
    EXPECT_EQ(sent.value("feedback_comment").toString(), QStringLiteral(""));
    // The owner is part of the message only in some cases, so its presence is checked first and
    // its value after that.
    EXPECT_EQ(sent.contains("feedback_msg_owner"), c.ownerSent) << c.oneToOneButton;
    if (c.ownerSent) {
      EXPECT_EQ(sent.value("feedback_msg_owner").toString(), QStringLiteral("peer"));
    }
    // A quick reaction hides the picker and forgets the message; the picker stays for next time.
    EXPECT_FALSE(pickerOpen());
    EXPECT_EQ(picker(), p);
    EXPECT_FALSE(v.reactions().feedbackTempMessage);
  }
  // The total shows that no click sent a second reaction, which looking at the last one alone
  // would miss.
  EXPECT_EQ(sentReactions().size(), taps);
}

TEST_F(Reactions, TheUsersOwnReactionIsMarkedAndTappingItAgainWithdrawsIt) {
  addText(QStringLiteral("peer"), QStringLiteral("peer's"), 1700000000, 901);
  // An older heart, then a newer agree of the user; the peer's own reaction does not count.
  addReaction(901, accountName, 3, 1700000010, 7001);
  addReaction(901, accountName, 1, 1700000020, 7002);
  // This is the newest of the three, so a search that took the latest reaction without looking at
  // who made it would mark 6 instead of 1.
  addReaction(901, QStringLiteral("peer"), 6, 1700000030, 7003);
  IMViewController& v = shownWithRows(1);
  openFor(record(0));
  EXPECT_EQ(picker()->selectedType(), 1);
  EXPECT_EQ(v.feedbackSelectedValue, 1);
  // Names the user who made the reaction that was found, although the message itself belongs to
  // the peer.
  EXPECT_EQ(v.feedbackMsgOwner, accountName);
  EXPECT_FALSE(picker()->selectedImageView1->isHidden());
  click(picker()->agreeButton);
  const QJsonObject sent = sentReactions().last();
  // Agree was marked as 1, so tapping it again sends 4, the value for withdrawing, and the owner
  // is left out.
  EXPECT_EQ(sent.value("feedback_value").toInt(), 4);
  EXPECT_FALSE(sent.contains("feedback_msg_owner"));
}

TEST_F(Reactions, AMessageWithoutAGlobalIdClosesThePickerAndSendsNothing) {
  addText(QStringLiteral("peer"), QStringLiteral("pending"), 1700000000, 0);
  IMViewController& v = shownWithRows(1);
  std::shared_ptr<MessageProtocol> message = record(0);
  // The row is stored with 0; clearing the field makes the id truly absent.
  message->global_id.reset();
  v.reactions().feedbackTempMessage = message;
  // Sets the message and shows the strip directly instead of going through openFor. The -1 means
  // that no reaction is marked.
  v.reactions().showFeedbackSelectView(-1, QPointF(200, 300));
  click(picker()->heartButton);
  EXPECT_FALSE(pickerOpen());
  EXPECT_TRUE(sentReactions().isEmpty());
}

TEST_F(Reactions, TheStripOpensCentredOnThePointerKeptInsideTheView) {
  IMViewController& v = shownInput();
  window->resize(500, 600);
  // The strip is placed by the width of the view, so the new size has to arrive before the first
  // case.
  ASSERT_TRUE(testsupport::spinUntil([&] { return v.width() == 500; }));
  struct Case {
    double x, y, left;
  };
  // The strip is 290 wide and keeps 8 from either side of a view 500 wide. At x = 480 centring
  // would give 335, which runs past the edge, so it stops at 500 - 290 - 8 = 202. At x = 10 it
  // would be -135 and becomes 8. At x = 250 it fits, at 250 - 145 = 105.
  for (const Case& c : {Case{480, 300, 202}, Case{10, 320, 8}, Case{250, 400, 105}}) {
    v.reactions().showFeedbackSelectView(-1, QPointF(c.x, c.y));
    const QRect strip = picker()->view()->geometry();
    EXPECT_EQ(strip.left(), c.left) << c.x;
    // QRect::bottom() is one less than top plus height: for y = 300 the strip covers rows 270 to
    // 299, hence the added 1.
    EXPECT_EQ(strip.bottom() + 1, c.y) << "the strip's bottom edge lies on the pointer";
    EXPECT_EQ(strip.size(), QSize(290, 30));
    // The picker covers the whole view.
    EXPECT_EQ(picker()->geometry(), v.rect());
  }
}

TEST_F(Reactions, AClickOutsideTheStripRemovesThePickerAndTheNextOpeningMakesANewOne) {
  addText(QStringLiteral("peer"), QStringLiteral("peer's"), 1700000000, 901);
  IMViewController& v = shownWithRows(1);
  openFor(record(0));
  // A QPointer turns null when its widget is destroyed, which lets the test see that the old
  // picker is really deleted and not just hidden.
  QPointer<IMFeedbackSelectView> first = picker();
  // The strip was opened with its bottom edge at y = 400 and is 30 high, so the point (20, 20)
  // lies well outside it.
  QTest::mouseClick(first->clearButton(), Qt::LeftButton, {}, QPoint(20, 20));
  EXPECT_FALSE(v.reactions().feedbackTempMessage);
  EXPECT_EQ(picker(), nullptr);
  // The view lets go of the picker at once, but the widget itself is deleted later, from the event
  // loop.
  ASSERT_TRUE(testsupport::spinUntil([&] { return first.isNull(); }));
  openFor(record(0));
  EXPECT_NE(picker(), nullptr);
  EXPECT_TRUE(sentReactions().isEmpty());
}

// Album photos are no rows of the chat, so the user's reaction is found by the photo's global id
// alone.
TEST_F(Reactions, AnAlbumPhotoOpensThePickerWithTheUsersReactionOnIt) {
  IMViewController& v = shownInput();
  auto photo = std::make_shared<AlbumMedia>();
  photo->global_id = 5501;
  photo->sender = QStringLiteral("peer");
  addReaction(5501, accountName, 2, 1700000010, 7101);
  v.reactions().mediaViewFeedbackButtonClickMedia(photo, nullptr, QPointF(300, 300));
  ASSERT_TRUE(testsupport::spinUntil([&] { return pickerOpen(); }));
  EXPECT_EQ(picker()->selectedType(), 2);
  EXPECT_EQ(v.feedbackMsgGlobalID, 5501);

  // A photo the user never reacted to opens with nothing marked, targeting that photo.
  click(picker()->disagreeButton);
  // The photo was marked with 2, so tapping disagree withdraws it with 4. The tap also closes the
  // picker, without which the next wait for an open picker would prove nothing.
  EXPECT_EQ(sentReactions().last().value("feedback_value").toInt(), 4);
  auto other = std::make_shared<AlbumMedia>();
  other->global_id = 5502;
  v.reactions().mediaViewFeedbackButtonClickMedia(other, nullptr, QPointF(300, 300));
  ASSERT_TRUE(testsupport::spinUntil([&] { return pickerOpen(); }));
  EXPECT_EQ(picker()->selectedType(), -1);
  EXPECT_EQ(v.feedbackMsgGlobalID, 5502);
}

// Follows the hand-over from the picker to the emoji window: the catalogue is fetched, the request
// for the window's content is built from it and from the message, and the window stays until the
// content reports that it has sent something.
TEST_F(Reactions, MoreEmojiOpensTheEmojiWindowForTheMessage) {
  addText(QStringLiteral("peer"), QStringLiteral("peer's"), 1700000000, 901);
  addReaction(901, accountName, 5, 1700000010, 7001);
  const cells::CatalogueEmojiList catalogue = {{QStringLiteral("1"), QStringLiteral("ok"), QStringList{"ok"}},
                                               {QStringLiteral("12"), QStringLiteral("star"), QStringList{"star"}}};
  std::optional<imlater::EmojiCollectionRequest> made;
  QStringList calls;
  IMViewController::Later later;
  later.getEmojiJsonInfoWithCompletion = [&](IMViewController&, auto completion) {
    calls << QStringLiteral("get");
    // Answers at once, as a cached catalogue would; later tests answer from a background queue.
    completion(catalogue);
  };
  later.getRecentUsedEmoji = [&](IMViewController&) {
    return std::optional<cells::CatalogueEmojiList>(cells::CatalogueEmojiList{catalogue.at(1)});
  };
  later.makeEmojiCollectionViewController = [&](IMViewController&, const imlater::EmojiCollectionRequest& request) {
    // Keeps the request, so that its fields can be checked and its completion called by hand later
    // on.
    made = request;
    return new QWidget;
  };
  later.reloadRecentViewController = [&](IMViewController&, QWidget*) { calls << QStringLiteral("reload"); };
  IMViewController::setLater(later);

  IMViewController& v = shownWithRows(1);
  openFor(record(0));
  click(picker()->cheerButton);
  // Unlike a quick reaction, which only hides the picker for reuse, this button removes it.
  EXPECT_EQ(picker(), nullptr) << "the picker goes away first";
  ASSERT_TRUE(testsupport::spinUntil([&] { return made.has_value(); }));
  EXPECT_EQ(made->emojiResource.size(), 2);
  ASSERT_TRUE(made->recentUsedEmojiResource);
  EXPECT_EQ(made->recentUsedEmojiResource->first().value, QStringLiteral("12"));
  // The user's earlier reaction, 5 in the database, goes along as the selected emoji.
  EXPECT_EQ(made->selectedEmojiIndex, 5);
  EXPECT_EQ(made->feedbackGlobalID, 901);
  EXPECT_FALSE(made->isGroup);
  EXPECT_EQ(made->chatRoomID, roomId);
  EXPECT_EQ(made->feedbackMsgOwner, accountName);
  // The recent emoji are reloaded only after the catalogue has been asked for.
  EXPECT_EQ(calls, (QStringList{"get", "reload"}));
  CustomTittleWindowController* emojiWindow = v.reactions().emojiCollectionWindowController();
  ASSERT_NE(emojiWindow, nullptr);
  EXPECT_TRUE(emojiWindow->isVisible());
  EXPECT_EQ(emojiWindow->titleStr(), QStringLiteral(""));
  EXPECT_TRUE(sentReactions().isEmpty()) << "the emoji window sends the reaction itself";

  // Once the window has sent an emoji it closes.
  made->emojiSentCompletion();
  EXPECT_EQ(v.reactions().emojiCollectionWindowController(), nullptr);
}

// Two rounds with the same functions. In the first, the catalogue is missing, the download
// succeeds and the window opens; in the second, the download fails and only an alert appears. The
// counters run through both rounds.
TEST_F(Reactions, WithoutACachedCatalogueTheFirstTapDownloadsItAndAFailureIsShown) {
  addText(QStringLiteral("peer"), QStringLiteral("peer's"), 1700000000, 901);
  bool cached = false;
  bool downloadSucceeds = true;
  int downloads = 0;
  int made = 0;
  IMViewController::Later later;
  later.getEmojiJsonInfoWithCompletion = [&](IMViewController&, auto completion) {
    if (cached) {
      completion(cells::CatalogueEmojiList{{QStringLiteral("1"), QStringLiteral("ok"), std::nullopt}});
    } else {
      // No value means that nothing is cached, which is what makes the view start a download.
      completion(std::nullopt);
    }
  };
  later.downloadEmojiJsonInfoWithCompletion = [&](IMViewController&, std::function<void(bool)> done) {
    ++downloads;
    // Set before the download reports back, so a view that asks for the catalogue again after a
    // success finds it.
    cached = downloadSucceeds;
    // The download reports from a background queue.
    platform::DispatchQueue::global()->async([done, ok = downloadSucceeds] { done(ok); });
  };
  later.makeEmojiCollectionViewController = [&](IMViewController&, const imlater::EmojiCollectionRequest&) {
    ++made;
    return new QWidget;
  };
  IMViewController::setLater(later);

  IMViewController& v = shownWithRows(1);
  openFor(record(0));
  click(picker()->cheerButton);
  ASSERT_TRUE(testsupport::spinUntil([&] { return made == 1; }));
  EXPECT_EQ(downloads, 1);
  EXPECT_TRUE(v.reactions().emojiCollectionWindowController()->isVisible());
  EXPECT_TRUE(alerts().isEmpty());

  // Empties the pretend cache again; otherwise the second tap would find the catalogue and never
  // try to download.
  cached = false;
  downloadSucceeds = false;
  openFor(record(0));
  click(picker()->cheerButton);
  ASSERT_TRUE(testsupport::spinUntil([&] { return !alerts().isEmpty(); }));
  EXPECT_EQ(alerts(), QStringList{foundation::localized(QStringLiteral("reaction_emoji_unavailable"))});
  EXPECT_EQ(downloads, 2);
  // Still the window from the first round; downloads has gone from 1 to 2, so the second attempt
  // did take place.
  EXPECT_EQ(made, 1) << "no window opens after a failed download";
}

TEST_F(Reactions, ACatalogueAnsweredOffTheGUIThreadIsTakenOnItAndOnlyWhileTheViewLives) {
  addText(QStringLiteral("peer"), QStringLiteral("peer's"), 1700000000, 901);
  const cells::CatalogueEmojiList catalogue = {{QStringLiteral("1"), QStringLiteral("ok"), QStringList{"ok"}}};
  // Holds the view's completion instead of calling it, so that the test decides when, and from
  // which thread, the answer comes.
  std::function<void(const std::optional<cells::CatalogueEmojiList>&)> held;
  std::atomic<bool> offTheGUIThread{false};
  int made = 0;
  const auto onGUIThread = [&] {
    // Only notes a call from a wrong thread; the flag is atomic because such a call would write it
    // from another thread than the one reading it.
    if (QThread::currentThread() != qApp->thread()) offTheGUIThread = true;
  };
  IMViewController::Later later;
  later.getEmojiJsonInfoWithCompletion = [&](IMViewController&, auto completion) { held = completion; };
  later.getRecentUsedEmoji = [&](IMViewController&) {
    onGUIThread();
    return std::optional<cells::CatalogueEmojiList>();
  };
  later.makeEmojiCollectionViewController = [&](IMViewController&, const imlater::EmojiCollectionRequest&) {
    onGUIThread();
    ++made;
    return new QWidget;
  };
  IMViewController::setLater(later);

  shownWithRows(1);
  openFor(record(0));
  click(picker()->cheerButton);
  // The view asks for the catalogue during the click itself, so the completion is here without a
  // wait.
  ASSERT_TRUE(held);
  // The catalogue answers from a background queue; the view takes it on the GUI thread.
  platform::DispatchQueue::global()->async([held, catalogue] { held(catalogue); });
  ASSERT_TRUE(testsupport::spinUntil([&] { return made == 1; }));
  EXPECT_FALSE(offTheGUIThread);

  // An answer that comes after the view is gone reaches nothing.
  openFor(record(0));
  click(picker()->cheerButton);
  // Copied before the window goes, so the completion can still be called after the view that made
  // it has been destroyed.
  const auto late = held;
  window.reset();
  std::atomic<bool> answered{false};
  platform::DispatchQueue::global()->async([late, catalogue, &answered] {
    late(catalogue);
    answered = true;
  });
  // Waits until the background call has returned, since it writes to a local variable of this
  // test.
  ASSERT_TRUE(testsupport::spinUntil([&] { return answered.load(); }));
  // Whatever the late answer might have queued for the GUI thread runs here, before made is
  // checked; without this an unwanted window could come after the check.
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(made, 1);
  EXPECT_FALSE(offTheGUIThread);
}

TEST_F(Reactions, APhotosReactionSummaryOpensTheMessageInformationWhenAllowed) {
  IMViewController& v = shownInput();
  QStringList calls;
  chatpreview::Services services;
  services.showMessageInfo = [&](BaseMessageViewController&, const std::shared_ptr<MessageProtocol>& m,
                                 std::optional<qint64> globalId, bool isGroup,
                                 const chatpreview::MessageInfoRoom& room) {
    // Puts all the arguments into one line, so a single comparison covers the message, its global
    // id, the group flag as 0 or 1, the room and whether a group was given.
    calls << QStringLiteral("info %1 %2 %3 %4 %5")
                 .arg(m ? "photo" : "none")
                 .arg(globalId.value_or(-1))
                 .arg(isGroup)
                 .arg(room.chatRoom ? room.chatRoom->chatRoomId().value_or(-1) : -1)
                 .arg(room.group ? "group" : "no group");
    return nullptr;
  };
  chatpreview::setServices(services);
  auto photo = std::make_shared<AlbumMedia>();
  photo->global_id = 5501;
  // Not decrypted: no information to show.
  photo->messageType = MessageProtocol::kTypeImage;
  photo->sendStatus = foundation::kSendStatusNotDecoded;
  v.reactions().mediaViewFeedbackResultClickMedia(photo, nullptr);
  EXPECT_TRUE(calls.isEmpty());
  // The same photo with another status; nothing else changes, so the status alone decides whether
  // the information opens.
  photo->sendStatus = 2;
  v.reactions().mediaViewFeedbackResultClickMedia(photo, nullptr);
  EXPECT_EQ(calls, QStringList{QStringLiteral("info photo 5501 0 %1 no group").arg(roomId)});
}

TEST_F(Reactions, AReactionThatCannotBeSentIsShown) {
  addText(QStringLiteral("peer"), QStringLiteral("peer's"), 1700000000, 901);
  IMViewController& v = shownWithRows(1);
  // Without the user's own contact the reaction cannot be sent, and sendInfo shows that before it
  // returns.
  v.roomInfo->ownContact.reset();
  v.reactions().sendInfo(3, 901, QStringLiteral("peer"));
  EXPECT_EQ(alerts(), QStringList{foundation::localized(QStringLiteral("reaction_not_sent"))});
  EXPECT_TRUE(sentReactions().isEmpty());
}

TEST_F(Reactions, AReactionTheServiceNeverTookIsShownOnceWhenItsGraceTimeEnds) {
  addText(QStringLiteral("peer"), QStringLiteral("peer's"), 1700000000, 901);
  IMViewController& v = shownWithRows(1);
  // Taken before sending and from the network clock, so the times passed to checkFailedReactions
  // below count from the moment of sending.
  const double sentAt = platform::NetworkClock::sharedNetworkClock().now();
  v.reactions().sendInfo(3, 901, QStringLiteral("peer"));
  v.reactions().sendInfo(4, 901, QStringLiteral("peer"));
  ASSERT_EQ(sentReactions().size(), 2);
  // The second one was taken by the service.
  inDB([&](database::Connection& db) {
    // The highest id among the reactions is the one sent last, with value 4. Status 2 marks it as
    // taken, which leaves only the first one open.
    ASSERT_TRUE(db.executeUpdate(
        QStringLiteral("UPDATE Message SET status = 2 WHERE id = (SELECT MAX(id) FROM Message WHERE msg_type = ?)"),
        {foundation::kTypeReaction}));
  });
  const QString told = foundation::localized(QStringLiteral("reaction_not_sent"));

  // Within the grace time nothing is told: the manager may still deliver it.
  v.reactions().checkFailedReactions(sentAt + 60);
  // Lets a check that is still running finish; an alert that came late would otherwise slip past
  // the next line.
  ASSERT_TRUE(testsupport::drain());
  EXPECT_TRUE(alerts().isEmpty());
  // Past it, the one still sending is told, once; the confirmed one never.
  v.reactions().checkFailedReactions(sentAt + 400);
  EXPECT_TRUE(testsupport::spinUntil([&] { return alerts().size() == 1; }));
  EXPECT_EQ(alerts(), QStringList{told});
  // The unsent reaction is still unsent, so this shows that one already told is not told again.
  v.reactions().checkFailedReactions(sentAt + 800);
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(alerts().size(), 1);
}

// Uses the emoji window's sender on its own, without the picker. Its end callback has to come for
// a failed send as well, because whoever waits for it would otherwise never hear back.
TEST_F(Reactions, TheEmojiSenderHandsAOneToOneReactionToTheRoomsPeer) {
  shownInput();
  EmojiFeedbackViewModel sender;
  int ended = 0;
  sender.onSendEmojiFeedbackEnd = [&] { ++ended; };
  const QJsonObject payload =
      IMManager::feedbackInfoWithGlobalID(901, QStringLiteral("peer"), 1, 12, QStringLiteral(""));
  sender.sendEmojiFeedback(false, roomId, payload);
  EXPECT_EQ(ended, 1);
  const QList<QJsonObject> sent = sentReactions();
  // Stops here if the count is wrong, since first() on an empty list is not allowed.
  ASSERT_EQ(sent.size(), 1);
  EXPECT_EQ(sent.first(), payload);

  // A room that is gone sends nothing and still ends.
  sender.sendEmojiFeedback(false, roomId + 1000, payload);
  EXPECT_EQ(ended, 2);
  EXPECT_EQ(sentReactions().size(), 1);
}

// Makes pictures only and checks nothing in them. The rows mix emoji, Latin and right-to-left
// text, and the stored heart gives the strip a marked button.
TEST_F(Reactions, ThePickerOverARow) {
  addText(QStringLiteral("peer"), QStringLiteral("Shall we meet at 7? 🙂"), 1700000000, 901);
  addText(accountName, QStringLiteral("مرحبا! Sounds good 👍"), 1700000100, 902);
  addReaction(901, accountName, 3, 1700000010, 7001);
  IMViewController& v = shownWithRows(2);
  openFor(record(0), QPointF(250, 330));
  // Gives the view time to paint the picker before the pictures are taken.
  testsupport::spinFor(100);
  testsupport::saveSnapshot(&v, QStringLiteral("reactions-picker-over-row"));
  testsupport::saveSnapshot(picker()->view(), QStringLiteral("reactions-picker-strip-heart-marked"));
}

}  // namespace
