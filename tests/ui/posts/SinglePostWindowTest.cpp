// The single post window against the emulator with alice signed in: opening at a comment,
// commenting, answering a comment with its mention, deleting her own comment, a refusal told,
// liking, the room's mention candidates, the input's limit, deleting the post, the read mark, the
// main window's factory, and the window rendered in English and Japanese.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "OpenAlerts.h"
#include "SinglePostFixture.h"
#include "app/SinglePostWindowWiring.h"
#include "core/foundation/BundleEx.h"
#include "core/settings/InAppSettingManager.h"
#include "ui/main/MainPostWindows.h"
#include "ui/posts/BVSinglePostMentionList.h"
#include "ui/posts/BVSinglePostTableView.h"
#include "ui/posts/BVSinglePostViewController.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace singleposttest {
namespace {

// Drives the real window against an emulated service. A test first puts posts and comments there
// through the API, then opens the window on them, acts by keys, clicks or direct handler calls,
// and compares the window's rows and input with the state the emulator reports. Answers arrive
// asynchronously, so spinUntil() waits for a change that must come, while settle() gives an
// unwanted one time to show up before its absence is checked. The fixture holds one window at a
// time, and opening another replaces it.
QString n(qint64 id) {
  return QString::number(id);
}

class SinglePostWindow : public SinglePostTest {
 protected:
  void SetUp() override {
    SinglePostTest::SetUp();
    if (HasFatalFailure()) return;
    BundleEx::setLanguage(QStringLiteral("en"));
  }
  void TearDown() override {
    // Alerts are closed while the window still exists, and the language is put back because a test
    // may end in Japanese.
    testsupport::closeAlerts();
    window.reset();
    BundleEx::setLanguage(QStringLiteral("en"));
    SinglePostTest::TearDown();
  }

  // A comment with its text, as any account.
  qint64 comment(qint64 noteId, const QString& roomID, const QString& text, const QString& account,
                 std::optional<qint64> refer = std::nullopt) {
    // The key is made from the writing account and the room, so the payload is encoded as that
    // account's own comment.
    const QString payload = posts::PostPayload::encodePayload(
        posts::PostPayload::commentContent(text), roomID, posts::PostPayload::createHashContentKey(account, roomID));
    const QJsonObject reply = call(
        [&](const QString& uid, const QString& token, api::DataCompletion c) {
          // Without refer the id goes out as an empty string and the comment is top-level; with
          // it, the new comment is filed under the given one.
          api::PostCalls::instance().createPostReplyWithUserID(uid, token, n(noteId), payload, QUrl(),
                                                               refer ? n(*refer) : QString(), {}, c);
        },
        account);
    // An answer without a numeric replyId gives 0 here and raises no failure of its own.
    return reply.value("replyId").toInteger();
  }

  // The window on the post, shown, once the model told it the post and its first comments.
  void openWindow(qint64 noteId, const QString& roomID, std::optional<qint64> mid = std::nullopt,
                  std::optional<qint64> midSub = std::nullopt) {
    // The post and the two mid ids are in place before viewDidLoad() and show(), so the first
    // loading can already use them.
    window = std::make_unique<BVSinglePostViewController>();
    window->post = postOf(noteId, roomID);
    window->midReplyId = mid;
    window->midSubReplyId = midSub;
    window->resize(600, 720);
    window->viewDidLoad();
    window->show();
    // The creation time on the table's post is the sign that the model has answered. A timeout
    // here is a fatal failure, but it leaves just this helper: the calling test goes on.
    ASSERT_TRUE(testsupport::spinUntil(
        [&] { return window->tableViewObject()->post && window->tableViewObject()->post->createTime; }, 20000));
    settle();
  }
  QStringList shownTexts() {
    QStringList out;
    // Starts below the card. Placeholder and view-more rows have no reply cell and are skipped.
    for (int row = 1; row < window->tableViewObject()->numberOfRows(); ++row)
      if (const auto cell = window->tableViewObject()->replyCellForRow(row)) out << cell->text();
    return out;
  }
  // Gives the first row with exactly this text, or -1. Row 0 is never returned, so callers test
  // for > 0 when a comment must be there and < 0 when it must be gone. A row number holds until
  // the rows change.
  int rowOfText(const QString& text) {
    for (int row = 1; row < window->tableViewObject()->numberOfRows(); ++row)
      if (const auto cell = window->tableViewObject()->replyCellForRow(row); cell && cell->text() == text) return row;
    return -1;
  }
  // Asks the emulator anew on each call, so it can be polled inside spinUntil().
  QJsonArray serviceReplies() { return emulator->control("posts.state").toObject().value("replies").toArray(); }
  // Going through a variant reads the id whether the JSON holds a number or a numeric string. An
  // empty object means that the service has no such post, which is how the deletion test sees
  // success.
  QJsonObject serviceNote(qint64 id) {
    for (const QJsonValue& note : emulator->control("posts.state").toObject().value("notes").toArray())
      if (note.toObject().value("noteId").toVariant().toLongLong() == id) return note.toObject();
    return {};
  }
  // Keys are sent one by one, so the input's own handling runs as it does for a user. The text is
  // added to what the input already holds.
  void typeAndSend(const QString& text) {
    QTest::keyClicks(window->inputTextView(), text);
    QTest::mouseClick(window->sendButton(), Qt::LeftButton);
  }

  std::unique_ptr<BVSinglePostViewController> window;
};

TEST_F(SinglePostWindow, OpensAtTheGivenCommentAndPagesAtTheBottom) {
  const qint64 note = createNote("0", "bob");
  QList<qint64> ids;
  for (int i = 0; i < 12; ++i) ids << comment(note, "0", QString("comment %1").arg(i), "bob");
  // Index 2 is "comment 2", the third of twelve. It must be among the rows, while "comment 11",
  // the last one written, must not be loaded yet.
  openWindow(note, "0", ids.at(2));
  EXPECT_TRUE(shownTexts().contains("comment 2")) << shownTexts().join(" | ").toStdString();
  EXPECT_FALSE(shownTexts().contains("comment 11"));
  bool midAsked = false;
  // One request with this prefix is enough: it shows that the window asked for the page around the
  // comment instead of starting at the first.
  for (const QString& path : pagingPaths()) midAsked |= path.startsWith("midReply/");
  EXPECT_TRUE(midAsked) << pagingPaths().join(", ").toStdString();
}

TEST_F(SinglePostWindow, SendsACommentAndEmptiesTheInput) {
  const qint64 note = createNote("0", "bob");
  openWindow(note, "0");
  EXPECT_EQ(window->tableViewObject()->numberOfRows(), 2);
  // Blank input sends nothing.
  typeAndSend("  \t ");
  settle();
  EXPECT_TRUE(serviceReplies().isEmpty());
  // The refused blanks are still in the input and would otherwise lead the next text.
  window->inputTextView()->clear();
  typeAndSend(" hello there ");
  ASSERT_TRUE(testsupport::spinUntil([&] { return serviceReplies().size() == 1; }, 20000));
  const auto decoded = posts::PostPayload::decode(serviceReplies().first().toObject().value("payload").toString(), "0");
  // The outer spaces survive: blank text is refused, but a text with content is sent untrimmed.
  EXPECT_EQ(decoded.msg, " hello there ");
  ASSERT_TRUE(testsupport::spinUntil([&] { return rowOfText(" hello there ") > 0; }, 20000));
  EXPECT_TRUE(window->inputTextView()->toPlainText().isEmpty());
  // 57 is the height of the input area when it is empty. It grows with a second line and stops at
  // 178, as later tests check.
  EXPECT_EQ(window->textContentViewHeight(), 57);
}

TEST_F(SinglePostWindow, AnswersACommentWithItsAuthorMentionedAtTheTopComment) {
  const qint64 note = createNote("0", "bob");
  const qint64 top = comment(note, "0", "bob's comment", "bob");
  // Filed under bob's comment, so it appears as a sub-reply, and answering it must lead back to
  // bob's comment.
  comment(note, "0", "carol's answer", "carol", top);
  openWindow(note, "0");
  // Without this right the row shows no reply link, and the click below would have nothing to hit.
  ASSERT_TRUE(window->tableViewObject()->canReplyComment);
  const int row = rowOfText("carol's answer");
  ASSERT_GT(row, 0) << shownTexts().join(" | ").toStdString();
  const auto cell = window->tableViewObject()->replyCellForRow(row);
  ASSERT_TRUE(cell->isSubReply());
  const QRect rect = window->tableView()->rowRect(row);
  window->tableView()->clickAt(cell->replyRect(rect).center());
  const PostReplyPtr target = window->referReply();
  ASSERT_TRUE(target);
  EXPECT_EQ(window->inputTextView()->toPlainText(), "@" + target->displayName + " ");
  EXPECT_TRUE(window->replyContentView()->isVisible());
  EXPECT_EQ(window->replyLabel()->text(), "Replying to " + target->displayName);
  // The cell is fetched again by its row, because the highlight may come with newly filled cells.
  EXPECT_TRUE(window->tableViewObject()->replyCellForRow(row)->isReplying());

  QTest::keyClicks(window->inputTextView(), "thanks");
  QTest::mouseClick(window->sendButton(), Qt::LeftButton);
  // Two comments were there before, so the third is the one just sent.
  ASSERT_TRUE(testsupport::spinUntil([&] { return serviceReplies().size() == 3; }, 20000));
  const QJsonObject sent = serviceReplies().last().toObject();
  // An answer to a sub-reply hangs under its top-level comment.
  EXPECT_EQ(sent.value("referReplyId").toVariant().toLongLong(), top);
  EXPECT_EQ(sent.value("mentionUserIds").toArray().size(), 1);
  // The mention names carol, whose answer was clicked, and not bob, although the new comment hangs
  // under his.
  EXPECT_EQ(sent.value("mentionUserIds").toArray().first().toVariant().toLongLong(), idOf("carol"));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !window->referReply(); }, 20000));
  EXPECT_FALSE(window->replyContentView()->isVisible());

  // Answering her own comment: nothing typed for her, and the bar says so; closing it empties.
  const qint64 own = comment(note, "0", "mine", "alice");
  (void)own;
  // The comment was written past the open window, so a new window is opened to load it.
  openWindow(note, "0");
  const int mine = rowOfText("mine");
  ASSERT_GT(mine, 0);
  window->tableView()->clickAt(
      window->tableViewObject()->replyCellForRow(mine)->replyRect(window->tableView()->rowRect(mine)).center());
  EXPECT_TRUE(window->inputTextView()->toPlainText().isEmpty());
  EXPECT_EQ(window->replyLabel()->text(), "Replying to myself");
  QTest::keyClicks(window->inputTextView(), "draft");
  // Closing the bar drops both the typed draft and the comment being answered.
  window->onReplyCloseButton();
  EXPECT_TRUE(window->inputTextView()->toPlainText().isEmpty());
  EXPECT_FALSE(window->referReply());
}

TEST_F(SinglePostWindow, DeletesHerOwnCommentFromItsMenuAndTellsARefusal) {
  const qint64 note = createNote("0", "bob");
  comment(note, "0", "to go", "alice");
  const qint64 carols = comment(note, "0", "carol stays", "carol");
  openWindow(note, "0");
  const int row = rowOfText("to go");
  ASSERT_GT(row, 0);
  const QRect rect = window->tableView()->rowRect(row);
  window->tableView()->rightClickAt(window->tableViewObject()->replyCellForRow(row)->textRect(rect).topLeft() +
                                    QPoint(2, 4));
  QMenu* menu = window->tableViewObject()->shownMenu();
  ASSERT_TRUE(menu);
  // On her own comment the menu has delete before copy; on someone else's, under someone else's
  // post, it has copy alone.
  ASSERT_EQ(menu->actions().size(), 2);
  EXPECT_EQ(menu->actions().first()->text(), BundleEx::localizedStringForKey("item_msg_delete"));
  menu->actions().first()->trigger();
  // Triggering an action from code does not close the popup, so it is closed by hand.
  menu->close();
  ASSERT_TRUE(testsupport::spinUntil([&] { return rowOfText("to go") < 0; }, 20000));
  EXPECT_EQ(serviceReplies().size(), 1);
  // Carol's comment is not alice's to delete: the window offers nothing, and the service refuses
  // a request all the same, which is told.
  const int carolRow = rowOfText("carol stays");
  EXPECT_FALSE(window->tableViewObject()->replyCellForRow(carolRow)->canDelete);
  PostReplyPtr carol;
  // The handler takes the model's own record, so it is looked up by the id the service gave.
  for (const auto& r : window->model()->post->replies)
    if (r->replyID == carols) carol = r;
  ASSERT_TRUE(carol);
  // Called directly, since the menu offers no delete here. This sends the request that the service
  // turns down.
  window->postTableObject_tapDeleteReply(carol);
  ASSERT_TRUE(testsupport::spinUntil([] { return !testsupport::openAlerts().isEmpty(); }, 20000));
  // Still one comment on the service, and its row stays too: a refused delete must not take it out
  // of the list.
  EXPECT_EQ(serviceReplies().size(), 1);
  EXPECT_GT(rowOfText("carol stays"), 0);
}

TEST_F(SinglePostWindow, LikesThePostFromItsCard) {
  const qint64 note = createNote("0", "bob");
  openWindow(note, "0");
  const auto card = window->tableViewObject()->postCell();
  ASSERT_TRUE(card);
  EXPECT_FALSE(card->bIsLiked);
  const QString before = card->likeCountText();
  // Goes straight to the card's handler for a hit on the like area, without working out a
  // position.
  card->click(SocialPostTableCellView::Hit::Like, -1);
  // The service keeps likes as an object keyed by user id, so alice's id must appear there before
  // the window's own count is looked at.
  ASSERT_TRUE(
      testsupport::spinUntil([&] { return serviceNote(note).value("likes").toObject().contains(n(me())); }, 20000));
  ASSERT_TRUE(testsupport::spinUntil([&] { return window->model()->post->likeCount.value_or(0) == 1; }, 20000));
  // The card is filled again from the changed post.
  EXPECT_TRUE(window->tableViewObject()->postCell()->bIsLiked);
  EXPECT_NE(window->tableViewObject()->postCell()->likeCountText(), before);
}

TEST_F(SinglePostWindow, MentionsOfferOnlyTheGroupsMembers) {
  // This is the local record of the group, with the names to show. The same group is created on
  // the emulator next, so that the service knows it as well.
  localGroup(
      40, {QJsonObject{{"userName", "alice"}, {"position", 0}, {"userId", me()}},
           QJsonObject{{"userName", "bob"}, {"displayName", "Bobby"}, {"userId", idOf("bob")}, {"position", 10}},
           QJsonObject{{"userName", "carol"}, {"displayName", "Carla"}, {"userId", idOf("carol")}, {"position", 0}}});
  emulator->control("groups.create", {{"id", 40}, {"root", "bob"}, {"members", QJsonArray{"alice", "carol"}}});
  // Anna is a friend but not in the group, so she must not turn up among the candidates.
  friendContact("anna", "Anna");
  const qint64 note = createNote("40", "bob");
  openWindow(note, "40");
  // Typing "@" before the members have arrived could find an incomplete list.
  ASSERT_TRUE(testsupport::spinUntil([&] { return window->memberUsersLoaded(); }, 20000));
  // Comments of a room post offer no reply link.
  EXPECT_FALSE(window->tableViewObject()->canReplyComment);
  QTest::keyClicks(window->inputTextView(), "@");
  EXPECT_TRUE(window->mentioningSearching());
  QStringList names;
  for (const ContactPtr& c : window->mentioningContactSearchResults()) names << c->accountName;
  // Sorted because the order of the candidates is not what is tested. Alice is a member too but is
  // not offered to herself.
  names.sort();
  EXPECT_EQ(names, (QStringList{"bob", "carol"}));
  // Each candidate takes 40 and the frame around them 17: two give 97, and one gives 57 after the
  // search is narrowed.
  EXPECT_EQ(window->mentioningTableViewHeight(), 2 * 40 + 17);
  EXPECT_FALSE(testsupport::saveSnapshot(window.get(), QStringLiteral("single-post-mentions-en")).isEmpty());
  // Upper case still finds carol, shown as Carla, and drops Bobby.
  QTest::keyClicks(window->inputTextView(), "CA");
  ASSERT_EQ(window->mentioningContactSearchResults().size(), 1);
  EXPECT_EQ(window->mentioningTableViewHeight(), 57);
  window->mentioningTableView()->selectRow(0);
  // The choice replaces the typed "@CA" with the display name and a space. That is seven
  // characters, so the cursor stands at 7, ready for the text that follows.
  EXPECT_EQ(window->inputTextView()->toPlainText(), "@Carla ");
  EXPECT_EQ(window->inputTextView()->textCursor().position(), 7);
  EXPECT_FALSE(window->mentioningView()->isVisible());
  // A letter then "@" in mid-line opens nothing.
  QTest::keyClicks(window->inputTextView(), "hi x@b");
  EXPECT_FALSE(window->mentioningSearching());
  QTest::mouseClick(window->sendButton(), Qt::LeftButton);
  ASSERT_TRUE(testsupport::spinUntil([&] { return serviceReplies().size() == 1; }, 20000));
  const QJsonArray ids = serviceReplies().first().toObject().value("mentionUserIds").toArray();
  // The "x@b" in the text adds no second id: just the chosen member is sent as mentioned.
  ASSERT_EQ(ids.size(), 1);
  EXPECT_EQ(ids.first().toVariant().toLongLong(), idOf("carol"));
}

TEST_F(SinglePostWindow, TheInputStopsAtFiveThousandCharacters) {
  const qint64 note = createNote("0", "bob");
  openWindow(note, "0");
  // Exactly at the limit: this text is kept whole, and the next key is the first one refused.
  window->inputTextView()->setPlainText(QString(5000, QLatin1Char('a')));
  QTest::keyClick(window->inputTextView(), Qt::Key_B);
  EXPECT_EQ(window->inputTextView()->toPlainText().size(), 5000);
  // One refused key gives one toast.
  EXPECT_EQ(window->toastsShown(), 1);
  QTextCursor end = window->inputTextView()->textCursor();
  // Backspace at the start of a text removes nothing, so the cursor is moved to the end first.
  // Deleting must still work at the limit.
  end.movePosition(QTextCursor::End);
  window->inputTextView()->setTextCursor(end);
  QTest::keyClick(window->inputTextView(), Qt::Key_Backspace);
  EXPECT_EQ(window->inputTextView()->toPlainText().size(), 4999);
  EXPECT_LE(window->textContentViewHeight(), 178);
  window->inputTextView()->clear();
  QGuiApplication::clipboard()->setText(QString(6000, QLatin1Char('c')));
  window->inputTextView()->setFocus();
  QTest::keySequence(window->inputTextView(), QKeySequence::Paste);
  // A paste that is too long is cut, not refused: of 6000 characters the first 5000 stay, and a
  // second toast tells of it.
  EXPECT_EQ(window->inputTextView()->toPlainText(), QString(5000, QLatin1Char('c')));
  EXPECT_EQ(window->toastsShown(), 2);
  // 5000 characters need far more lines than fit, so the height stands at its upper bound.
  EXPECT_EQ(window->textContentViewHeight(), 178);
}

TEST_F(SinglePostWindow, ReturnSendsOrBreaksTheLineAsTheSettingSays) {
  const qint64 note = createNote("0", "bob");
  // The setting is shared, not the window's own, so its value is kept here and put back at the
  // end.
  const bool saved = InAppSettingManager::getEnterToSend();
  openWindow(note, "0");
  InAppSettingManager::setEnterToSend(true);
  QTest::keyClicks(window->inputTextView(), "one");
  // Shift+Return breaks the line even while plain Return sends.
  QTest::keyClick(window->inputTextView(), Qt::Key_Return, Qt::ShiftModifier);
  QTest::keyClicks(window->inputTextView(), "two");
  EXPECT_EQ(window->inputTextView()->toPlainText(), "one\ntwo");
  EXPECT_GT(window->textContentViewHeight(), 57);
  QTest::keyClick(window->inputTextView(), Qt::Key_Return);
  ASSERT_TRUE(testsupport::spinUntil([&] { return serviceReplies().size() == 1; }, 20000));

  // Changed with the window already open: the next Return must follow the new value.
  InAppSettingManager::setEnterToSend(false);
  // The input is emptied some time after the service has the comment. Typing earlier would mix
  // "three" with the old text.
  ASSERT_TRUE(testsupport::spinUntil([&] { return window->inputTextView()->toPlainText().isEmpty(); }, 20000));
  QTest::keyClicks(window->inputTextView(), "three");
  QTest::keyClick(window->inputTextView(), Qt::Key_Return);
  EXPECT_EQ(window->inputTextView()->toPlainText(), "three\n");
  settle();
  // The line break must not have sent anything, so the count is still the one from before.
  EXPECT_EQ(serviceReplies().size(), 1);
  // With the setting off, Ctrl+Return is the key that sends.
  QTest::keyClick(window->inputTextView(), Qt::Key_Return, Qt::ControlModifier);
  ASSERT_TRUE(testsupport::spinUntil([&] { return serviceReplies().size() == 2; }, 20000));
  InAppSettingManager::setEnterToSend(saved);
}

TEST_F(SinglePostWindow, DeletingThePostAsksWithTheRightTextAndCancelKeepsIt) {
  const qint64 moment = createNote("0", "alice");
  openWindow(moment, "0");
  ASSERT_TRUE(window->tableViewObject()->canDelete);
  // A post in room "0" counts as a moment and one in room "2" does not; the question's wording
  // follows from this.
  EXPECT_TRUE(window->isMoment());
  window->postTableObject_tapDeletePost();
  EXPECT_EQ(testsupport::confirmText(window.get()),
            "Deleting a moment will also delete the comments. Do you want to continue?");
  // Button 1 is cancel and button 0, used further down, confirms. After cancelling, the post must
  // still be on the service.
  ASSERT_TRUE(testsupport::answerConfirm(window.get(), 1));
  settle();
  EXPECT_FALSE(serviceNote(moment).isEmpty());

  // A private post, in its window: confirmed, it goes from the service and the window closes.
  const qint64 own = createNote("2", "alice");
  openWindow(own, "2");
  EXPECT_FALSE(window->isMoment());
  CustomTittleWindowController host(QStringLiteral("Post"));
  // release() hands the window to the host and leaves the fixture's pointer empty, so from here on
  // the window is reached through the host.
  host.setContentViewController(window.release());
  host.show();
  auto* hosted = qobject_cast<BVSinglePostViewController*>(host.contentViewController());
  ASSERT_TRUE(hosted);
  hosted->postTableObject_tapDeletePost();
  EXPECT_EQ(testsupport::confirmText(hosted),
            "Deleting a post will also delete the comments. Do you want to continue?");
  ASSERT_TRUE(testsupport::answerConfirm(hosted, 0));
  // The post must leave the service first; the host's closing is then waited for separately, as it
  // may come later.
  ASSERT_TRUE(testsupport::spinUntil([&] { return serviceNote(own).isEmpty(); }, 20000));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !host.isVisible(); }, 20000));

  // Someone else's post offers neither edit nor delete.
  openWindow(createNote("0", "bob"), "0");
  EXPECT_FALSE(window->tableViewObject()->postMoreButtonShown());
}

TEST_F(SinglePostWindow, ARoomPostIsMarkedReadWhenShownAndTheFactoryMakesTheWindow) {
  storeGroup({.id = 41});
  const qint64 note = createNote("41", "bob");
  const auto servicer = DNMRPostServicer::current();
  ASSERT_TRUE(servicer);
  // As openers hand it: the record with its time.
  const PostPtr handed = postOf(note, "41");
  // The unread check takes the id and the time together, so the record gets the time the service
  // holds.
  handed->createTime = serviceNote(note).value("createTime").toVariant().toLongLong();
  ASSERT_GT(handed->createTime.value_or(0), 0);
  // The post must start out unread, or the wait below would pass without the window doing
  // anything.
  ASSERT_TRUE(servicer->isUnreadPost(handed->noteID, handed->createTime));
  // Built by hand because openWindow() makes its own record, and here the window must get the one
  // with the time.
  window = std::make_unique<BVSinglePostViewController>();
  window->post = handed;
  window->viewDidLoad();
  window->show();
  ASSERT_TRUE(
      testsupport::spinUntil([&] { return !servicer->isUnreadPost(handed->noteID, handed->createTime); }, 20000));
  // A feed post is not marked.
  const qint64 feed = createNote("0", "bob");
  const PostPtr feedPost = postOf(feed, "0");
  feedPost->createTime = serviceNote(feed).value("createTime").toVariant().toLongLong();
  window = std::make_unique<BVSinglePostViewController>();
  window->post = feedPost;
  window->viewDidLoad();
  window->show();
  // Gives a wrong marking time to happen before the post is checked to be still unread.
  settle();
  EXPECT_TRUE(servicer->isUnreadPost(feedPost->noteID, feedPost->createTime));

  // The window factories are shared by the whole program, so the present set is kept and put back
  // once the check is done.
  const mainview::PostWindows before = mainview::postWindows();
  app::singlePostWindowContent();
  const auto make = mainview::postWindows().makeSinglePost;
  ASSERT_TRUE(make);
  // With a null parent the new window belongs to this pointer. The 7 is the comment to open at,
  // and there is no sub-reply.
  std::unique_ptr<QWidget> made(make(nullptr, postOf(note, "41"), 7, std::nullopt));
  auto* content = qobject_cast<BVSinglePostViewController*>(made.get());
  ASSERT_TRUE(content);
  EXPECT_EQ(content->midReplyId, 7);
  // The model is there already, with the comment id passed on, although viewDidLoad() has not been
  // called here.
  ASSERT_TRUE(content->model());
  EXPECT_EQ(content->model()->midReplyId, 7);
  mainview::setPostWindows(before);
  // Destroyed before settle(), so that work it has queued can finish while the fixture is still
  // up.
  made.reset();
  settle();
}

TEST_F(SinglePostWindow, Renderings) {
  // Made through the API by hand to give the post a text of its own. The new id comes as a string
  // inside "data"; anything else there would turn into 0.
  const qint64 note =
      call(
          [&](const QString& uid, const QString& token, api::DataCompletion c) {
            const QString payload = posts::PostPayload::encodePayload(
                posts::PostPayload::postContent(
                    "Weekend hike photos are up! Who wants to join next time? https://example.org/trail", QString()),
                "0", posts::PostPayload::createHashContentKey("bob", "0"));
            api::PostCalls::instance().createPostWithUserID(uid, token, "0", std::nullopt, payload, {}, std::nullopt,
                                                            {}, c);
          },
          "bob")
          .value("data")
          .toObject()
          .value("noteId")
          .toString()
          .toLongLong();
  const qint64 top = comment(note, "0", "Count me in. Saturday works best for me.", "carol");
  // Six answers under carol's comment bring sub-replies into the picture; alice's comment after
  // them is top-level again.
  for (int i = 0; i < 6; ++i) comment(note, "0", QString("Sounds great, see you there (%1)").arg(i + 1), "bob", top);
  comment(note, "0", "Nice shots! The second one with the lake is my favourite, can you send it in full size?",
          "alice");
  for (const QString& language : {QStringLiteral("en"), QStringLiteral("ja")}) {
    // Set before the window is made, so that its texts are built in this language.
    BundleEx::setLanguage(language);
    openWindow(note, "0");
    // Taller than the 720 that openWindow() gives, to get more rows into the picture.
    window->resize(600, 1000);
    // Answering carol: her comment highlighted and the reply bar up.
    for (const PostReplyPtr& r : window->model()->post->replies)
      if (r->replyID == top) window->postTableObject_tapCommentReply(r);
    // Fails if carol's comment was not among the loaded ones, since the loop above would then have
    // answered nothing.
    ASSERT_TRUE(window->referReply());
    // The placeholder is the language's (the English text is its key).
    EXPECT_EQ(window->placeholderText() == QString::fromUtf8("Write a comment…"), language == "en");
    testsupport::drain();
    // The check is that a picture was saved; its content is not compared with anything.
    EXPECT_FALSE(testsupport::saveSnapshot(window.get(), QStringLiteral("single-post-%1").arg(language)).isEmpty());
  }
}

}  // namespace
}  // namespace singleposttest
