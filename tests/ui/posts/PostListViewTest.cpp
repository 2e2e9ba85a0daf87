// The room post list against the service emulator, alice signed in (the single post model's
// fixture with bob and carol): paging as the user scrolls, the right-click menu by rights, deleting
// with the service's answers, pending uploads on top and their cancel, the empty state and the
// kind picker, and the reset when posts change.
#include <gtest/gtest.h>

#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "PostedNotifications.h"
#include "SinglePostFixture.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "core/posts/PostPayload.h"
#include "ui/foundation/CursorButton.h"
#include "ui/posts/PostListTableView.h"
#include "ui/posts/PostListView.h"

namespace {

using posts::PostPtr;

// Every test gets a fresh PostListView on top of the signed-in fixture and drives it through
// setPostList, scrolling, clicks or direct calls. Results are read from three sides: the list's
// own rows, the signals and notifications it sends, and the requests and notes the emulator
// recorded. Rights and creators are looked up off the GUI thread, so a first question may come
// back empty; tests ask, drain and ask again. Posts come either from the service through
// createNote and firstPage or, where the service is not involved, from localPost.
class PostListViewTest : public singleposttest::SinglePostTest {
 protected:
  void SetUp() override {
    SinglePostTest::SetUp();
    // A failed ASSERT in the base SetUp returns from that function alone; without this check the
    // list would be built on a half-made fixture.
    if (HasFatalFailure()) return;
    list = std::make_unique<PostListView>();
    list->resize(320, 600);
    list->show();
  }
  void TearDown() override {
    // The list goes first, while the fixture it works against still stands.
    list.reset();
    SinglePostTest::TearDown();
  }

  QString pairRoom() const { return posts::PostPayload::roomIDForPair(me(), idOf("bob")); }
  // Sets what the list needs to fetch further pages by itself: one-to-one usage and bob as the
  // contact, which leads to the same room as pairRoom.
  void showPairRoom() {
    auto bob = std::make_shared<Contact>();
    bob->accountName = "bob";
    bob->userId = idOf("bob");
    list->usageType = PostListView::kUsageContactPost;
    list->contact = bob;
  }
  // The first page as the chat window fetches it.
  QList<PostPtr> firstPage(const QString& roomID) {
    const QJsonObject reply = call([&](const QString& uid, const QString& token, api::DataCompletion c) {
      api::PostCalls::instance().getPostListWithUserID(uid, token, list->queryType(), roomID, "0", QString(), c);
    });
    QList<PostPtr> out;
    for (const QJsonValue& note : reply.value("notes").toArray()) out << posts::Post::initWithJSONDic(note.toObject());
    return out;
  }
  // Returns the list requests for the pair room with base and room cut off, for instance
  // "/notelist/0/17". The requests made by firstPage are among them, so callers compare with an
  // earlier count.
  QStringList listRequests() {
    QStringList paths;
    for (const QJsonValue& r : emulator->requests(base() + pairRoom() + "/notelist"))
      paths << r.toObject().value("rawPath").toString().mid((base() + pairRoom()).size());
    return paths;
  }
  // A scroll bar reports a change only when its value really changes, so a caller already at the
  // end has to move away first.
  void scrollToEnd() {
    QScrollBar* bar = list->tableView()->verticalScrollBar();
    bar->setValue(bar->maximum());
  }
  // Pending uploads are rows too, but are not counted here.
  int postRows() const {
    int n = 0;
    for (const auto& row : list->postList()) n += std::holds_alternative<PostPtr>(row) ? 1 : 0;
    return n;
  }
  // The creation time rises with the id, so a higher id means a newer post and sorts further up.
  static PostPtr localPost(qint64 id, const QString& room, const QString& creator, const QString& type = "post") {
    PostPtr post = postOf(id, room, creator);
    post->type = type;
    post->createTime = 1767225600000LL + id;
    return post;
  }
  // The titles of the row's menu; empty for no menu.
  QStringList menuOf(int row) {
    // Rights are read off the GUI thread: ask once, wait, then ask for the menu.
    std::unique_ptr<QMenu> first(list->contextMenuForRow(row));
    EXPECT_TRUE(testsupport::drain());
    std::unique_ptr<QMenu> menu(list->contextMenuForRow(row));
    // A missing menu and a menu without entries both come back as an empty list.
    QStringList titles;
    if (menu)
      for (QAction* action : menu->actions()) titles << action->text();
    return titles;
  }

  std::unique_ptr<PostListView> list;
};

TEST_F(PostListViewTest, PagesOnceAtTheEndAndStopsAfterAShortPage) {
  showPairRoom();
  // 25 notes against a page size of 20 leave 5 for the second page, and a page that short ends the
  // paging.
  for (int i = 0; i < 25; ++i) createNote(pairRoom());
  const QList<PostPtr> page = firstPage(pairRoom());
  ASSERT_EQ(page.size(), 20);
  list->setPostList(PostListView::rowsWith({}, page));
  // Taken after firstPage, so its request is not mistaken for one the list sent.
  const QStringList before = listRequests();
  ASSERT_TRUE(list->haveMorePost());

  scrollToEnd();
  EXPECT_TRUE(list->loadingMore());
  // Scrolling on while the page runs asks nothing more.
  list->tableView()->verticalScrollBar()->setValue(list->tableView()->verticalScrollBar()->maximum() - 10);
  // The value went 10 below the maximum and now returns, which makes a real scroll to the end
  // while loadingMore is still true; the single request counted below shows it was ignored.
  scrollToEnd();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !list->loadingMore(); }, 20000));
  QStringList asked = listRequests().mid(before.size());
  ASSERT_EQ(asked.size(), 1);
  // The next page starts from the smallest note id already listed, so that id must appear in the
  // path of the request.
  qint64 smallest = std::numeric_limits<qint64>::max();
  for (const PostPtr& post : page) smallest = std::min(smallest, *post->noteID);
  EXPECT_EQ(asked.first(), QStringLiteral("/notelist/0/%1").arg(smallest));
  // 20 listed plus the 5 older ones, with no row doubled.
  EXPECT_EQ(postRows(), 25);
  EXPECT_FALSE(list->haveMorePost());
  // Newest first after the merge.
  for (int i = 1; i < list->postList().size(); ++i)
    EXPECT_GE(std::get<PostPtr>(list->postList().at(i - 1))->createTime,
              std::get<PostPtr>(list->postList().at(i))->createTime);

  // Going to the top first makes the second arrival at the end a fresh scroll event.
  list->tableView()->verticalScrollBar()->setValue(0);
  scrollToEnd();
  // Gives a request that should not exist the time to reach the emulator before counting.
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(listRequests().size(), before.size() + 1);
}

TEST_F(PostListViewTest, AFullPageKeepsPagingAndAnEmptyOneEndsIt) {
  showPairRoom();
  // Exactly one full page: the list can't tell from it that nothing follows, so it has to ask once
  // more and learn it from an empty answer.
  for (int i = 0; i < 20; ++i) createNote(pairRoom());
  list->setPostList(PostListView::rowsWith({}, firstPage(pairRoom())));
  // A page that repeats what is listed adds nothing and, being full, keeps paging on.
  const QList<PostPtr> again = firstPage(pairRoom());
  // Merging goes by what is already listed: 20 rows merged with the same 20 posts stay 20.
  EXPECT_EQ(list->mergePostList(again).size(), 20);
  const qsizetype asked = listRequests().size();
  scrollToEnd();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !list->loadingMore(); }, 20000));
  EXPECT_EQ(postRows(), 20);
  EXPECT_FALSE(list->haveMorePost());
  // One request for the empty page, and none after it.
  EXPECT_EQ(listRequests().size(), asked + 1);
  scrollToEnd();
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(listRequests().size(), asked + 1);
}

TEST_F(PostListViewTest, MenuOffersOnlyWhatTheUserMayDo) {
  const qint64 groupId = 4401;
  // Position 0 is a plain member, so in this group alice may act on her own posts alone.
  localGroup(groupId, QJsonArray{member("alice", 0), member("bob", 0)});
  const QString group = QString::number(groupId);
  auto note = std::make_shared<filetransfer::CreatingNote>();
  note->local_note_id = 3;
  note->type = "album";
  const QString edit = foundation::localized(PostListView::kEditKey);
  const QString remove = foundation::localized(PostListView::kDeleteKey);
  const QString removeAlbum = foundation::localized(PostListView::kDeleteAlbumKey);
  // The ids fall from 9 to 3, so sorting newest first keeps the order written here and the row
  // numbers below hold.
  list->setPostList(PostListView::rowsWith(
      {note}, {localPost(9, group, "alice"), localPost(8, group, "alice", "album"), localPost(7, group, "bob"),
               localPost(6, group, "bob", "album"), localPost(5, pairRoom(), "bob"), localPost(4, "1", "bob"),
               localPost(3, "0", "bob", "album")}));
  // Rows: 0 pending, 1 own post, 2 own album, 3 bob's post, 4 bob's album, 5 pair room, 6 "1", 7 "0".
  EXPECT_EQ(menuOf(-1), QStringList());
  EXPECT_EQ(menuOf(0), QStringList());
  // Own posts can be edited and deleted; for an album just the wording of the delete entry
  // differs.
  EXPECT_EQ(menuOf(1), (QStringList{edit, remove}));
  EXPECT_EQ(menuOf(2), (QStringList{edit, removeAlbum}));
  // Another member's post or album: nothing without admin rights (no item that would do nothing).
  EXPECT_EQ(menuOf(3), QStringList());
  EXPECT_EQ(menuOf(4), QStringList());
  EXPECT_EQ(menuOf(5), QStringList());
  EXPECT_EQ(menuOf(6), QStringList());
  EXPECT_EQ(menuOf(7), QStringList());

  // Each of these positions gives alice the right to delete what bob wrote, but not to edit it.
  for (const qint64 position : {9, 10, 11}) {
    SCOPED_TRACE(position);
    // Gives groups 4410, 4411 and 4412, a new id per round, so rights already looked up for one
    // group can't answer for the next.
    const qint64 ruled = groupId + position;
    localGroup(ruled, QJsonArray{member("alice", position), member("bob", 0)});
    const QString room = QString::number(ruled);
    list->setPostList(PostListView::rowsWith({}, {localPost(9, room, "bob"), localPost(8, room, "bob", "album"),
                                                  localPost(7, pairRoom(), "bob"), localPost(6, "1", "bob")}));
    EXPECT_EQ(menuOf(0), QStringList{remove});
    EXPECT_EQ(menuOf(1), QStringList{removeAlbum});
    // Feed and one-to-one rooms never make the user admin.
    EXPECT_EQ(menuOf(2), QStringList());
    EXPECT_EQ(menuOf(3), QStringList());
  }

  // While the kind picker shows, no row has a menu.
  list->setKindPickerEnabledForTesting(true);
  // Going back opens the kind picker, and this works once it has been enabled above. Row 1 is then
  // a kind and no longer a post.
  list->onBackButton();
  EXPECT_EQ(menuOf(1), QStringList());
}

TEST_F(PostListViewTest, DeletesEmptyTheListAndRefusalsAreTold) {
  showPairRoom();
  const qint64 own = createNote(pairRoom());
  list->setPostList(PostListView::rowsWith({}, firstPage(pairRoom())));
  ASSERT_EQ(postRows(), 1);
  // Has to exist before the delete, or a notification posted early would be missed. It listens for
  // both outcomes, success and alert, so the exact comparisons below also prove that the other one
  // did not come.
  testsupport::PostedNotifications posted(
      {foundation::kPostCreateOrUpdateNotification, foundation::kPopupNormalAlertNotification});
  // Calls the delete itself, without going through the menu.
  list->doDeletePost(std::get<PostPtr>(list->postList().first()));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !posted.entries.isEmpty(); }, 20000));
  EXPECT_EQ(posted.entries, QStringList{foundation::kPostCreateOrUpdateNotification});
  // The row goes a little after the notification, hence a second wait.
  ASSERT_TRUE(testsupport::spinUntil([&] { return list->postList().isEmpty(); }, 5000));
  EXPECT_FALSE(emulator->control("posts.state").toObject().value("notes").toArray().contains(own));

  // Bob's post in a group where alice's computer says she is admin, but the service does not.
  const qint64 groupId = 4402;
  // Sets up the disagreement: the emulator creates the group with alice as root but has not been
  // told she is admin for posts, while the local copy below gives her position 9.
  emulator->control("groups.create", {{"id", groupId}, {"root", "alice"}, {"members", QJsonArray{"bob", "carol"}}});
  localGroup(groupId, QJsonArray{member("alice", 9), member("bob", 0)});
  const QString room = QString::number(groupId);
  const qint64 bobs = createNote(room, "bob");
  PostPtr post = localPost(bobs, room, "bob");
  list->setPostList(PostListView::rowsWith({}, {post}));
  // The admin right is read in the background; isAdmin can answer true only after that has
  // finished.
  ASSERT_TRUE(testsupport::drain());
  ASSERT_TRUE(list->isAdmin(post));
  posted.entries.clear();
  // The messages are cleared as well, because the check below reads the first one.
  posted.msgs.clear();
  list->doDeletePost(post);
  ASSERT_TRUE(testsupport::spinUntil([&] { return !posted.entries.isEmpty(); }, 20000));
  EXPECT_EQ(posted.entries, QStringList{foundation::kPopupNormalAlertNotification});
  EXPECT_TRUE(posted.msgs.first().startsWith(foundation::localized("msg_unknown_error") + " ("));
  // A refused delete must leave the row in place, and the user sees the alert instead.
  EXPECT_EQ(postRows(), 1);

  // Once the service knows her as admin, the admin call removes it.
  emulator->control("posts.setAdmin", {{"roomId", room}, {"userId", QString::number(me())}});
  // Drops the alert from the refused attempt, so the wait below ends on the answer to this one.
  posted.entries.clear();
  list->doDeletePost(post);
  ASSERT_TRUE(testsupport::spinUntil([&] { return !posted.entries.isEmpty(); }, 20000));
  EXPECT_EQ(posted.entries, QStringList{foundation::kPostCreateOrUpdateNotification});
  // The admin delete has its own path, ending in room and note id. Looking for it shows the list
  // chose that call and not the one for own posts.
  bool asAdmin = false;
  for (const QJsonValue& r : emulator->requests(base() + "note/admin/"))
    asAdmin |= r.toObject().value("rawPath").toString().endsWith(QStringLiteral("/%1/%2").arg(room).arg(bobs));
  EXPECT_TRUE(asAdmin);

  // Another member's post without rights sends nothing.
  localGroup(groupId + 1, QJsonArray{member("alice", 0), member("bob", 0)});
  // The same note id again, but placed in group 4403, where alice has position 0.
  post = localPost(bobs, QString::number(groupId + 1), "bob");
  list->setPostList(PostListView::rowsWith({}, {post}));
  ASSERT_TRUE(testsupport::drain());
  // Paths under "note/" include those under "note/admin/", so this count would reveal either kind
  // of delete.
  const int deletesBefore = emulator->requests(base() + "note/").size();
  list->doDeletePost(post);
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(emulator->requests(base() + "note/").size(), deletesBefore);
}

TEST_F(PostListViewTest, PendingUploadsOnTopAndTheirCancel) {
  auto note = std::make_shared<filetransfer::CreatingNote>();
  note->local_note_id = 42;
  note->type = "post";
  // The posts are handed over oldest first; rowsWith puts the upload on top and then post 2 before
  // post 1.
  list->setPostList(PostListView::rowsWith({note}, {localPost(1, "5", "bob"), localPost(2, "5", "bob")}));
  ASSERT_EQ(list->postList().size(), 3);
  EXPECT_TRUE(std::holds_alternative<filetransfer::CreatingNotePtr>(list->postList().first()));
  EXPECT_EQ(*std::get<PostPtr>(list->postList().at(1))->noteID, 2);
  // Pending rows carry no note id: the cursor is the smallest post's.
  EXPECT_EQ(list->getMinNoteIDFromPostList(), 1);
  // A merge must keep the upload on top too, even when an older post comes in.
  EXPECT_TRUE(
      std::holds_alternative<filetransfer::CreatingNotePtr>(list->mergePostList({localPost(0, "5", "bob")}).first()));

  QSignalSpy cancels(list.get(), &PostListView::postListViewDidClickCreatingNoteCell);
  QSignalSpy opened(list.get(), &PostListView::postListViewDidClickPostCell);
  const QRect pending = list->tableView()->rowRect(0);
  // A click on the pending row outside its cancel button does nothing.
  QTest::mouseClick(list->tableView()->viewport(), Qt::LeftButton, {}, pending.center());
  EXPECT_EQ(cancels.count(), 0);
  // The cancel button is reached 28 points in from the right edge and 25 down from the top, not at
  // the centre of the row.
  QTest::mouseClick(list->tableView()->viewport(), Qt::LeftButton, {},
                    QPoint(pending.right() - 28, pending.top() + 25));
  ASSERT_EQ(cancels.count(), 1);
  // The signal carries the upload's local id, as it has no note id yet.
  EXPECT_EQ(cancels.first().first().toLongLong(), 42);
  QTest::mouseClick(list->tableView()->viewport(), Qt::LeftButton, {}, list->tableView()->rowRect(1).center());
  ASSERT_EQ(opened.count(), 1);
  EXPECT_EQ(*opened.first().first().value<PostPtr>()->noteID, 2);
}

TEST_F(PostListViewTest, CreatorsAreLookedUpOffTheGuiThreadAndKept) {
  friendContact("bob", "Bob Lee");
  // With neither a name nor an id there is nobody to look up, and the answer is null.
  EXPECT_EQ(list->getContact(QString(), std::nullopt), nullptr);
  // The signed-in user's contact is there on the first call, without a drain in between.
  const ContactPtr own = list->getContact("alice", me());
  ASSERT_TRUE(own);
  EXPECT_EQ(own->userId, me());
  // Another author comes later, and once known is kept.
  EXPECT_EQ(list->getContact("bob", idOf("bob")), nullptr);
  // The call above returned null but started the lookup; draining lets its result arrive, and the
  // same call then finds bob.
  ASSERT_TRUE(testsupport::drain());
  const ContactPtr bob = list->getContact("bob", idOf("bob"));
  ASSERT_TRUE(bob);
  EXPECT_EQ(bob->searchKey(), "Bob Lee");
  // A creator not yet stored is added as a contact.
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        // Asked on every poll: this call starts the lookup if needed, and the one after the drain
        // reads what it brought.
        list->getContact("carol", idOf("carol"));
        return testsupport::drain() && list->getContact("carol", idOf("carol")) != nullptr;
      },
      10000));
  // Read from storage and not from the list, so the new contact is known to have been saved.
  EXPECT_TRUE(Contact::readByAccountName("carol"));
}

TEST_F(PostListViewTest, EmptyStateKindPickerAndReset) {
  list->setPostList({});
  EXPECT_TRUE(list->noPostContentView()->isVisible());
  list->setPostList(PostListView::rowsWith({}, {localPost(1, "5", "bob")}));
  EXPECT_FALSE(list->noPostContentView()->isVisible());

  // The list empties itself when posts change; the chat window refills it.
  platform::NotificationCenter::defaultCenter().post(foundation::kPostCreateOrUpdateNotification);
  // The notification is handled later than the post call returns, so the rows have to be waited
  // for.
  ASSERT_TRUE(testsupport::spinUntil([&] { return list->postList().isEmpty(); }, 5000));
  EXPECT_TRUE(list->noPostContentView()->isVisible());

  list->setKindPickerEnabledForTesting(true);
  list->onBackButton();
  EXPECT_TRUE(list->optionMode());
  // The list is still empty here, yet the picker takes the place of the empty state.
  EXPECT_FALSE(list->noPostContentView()->isVisible());
  EXPECT_EQ(list->tableView()->numberOfRowsShown(), 3);
  EXPECT_EQ(list->titleLabel()->text(), foundation::localized("All"));
  QSignalSpy changed(list.get(), &PostListView::postListViewDidChangeType);
  // Row 2 is the third and last kind, "album". Choosing it closes the picker, reports the change
  // and switches the type used for later queries, the title and the hint in the empty state.
  QTest::mouseClick(list->tableView()->viewport(), Qt::LeftButton, {}, list->tableView()->rowRect(2).center());
  EXPECT_FALSE(list->optionMode());
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed.first().first().toString(), "album");
  EXPECT_EQ(list->queryType(), "album");
  EXPECT_EQ(list->titleLabel()->text(), "Album");
  EXPECT_EQ(list->noPostLabel2()->text(), foundation::localized(PostListView::kAddAlbumHintKey));
  EXPECT_TRUE(list->noPostContentView()->isVisible());
  // A pick outside the picker is ignored.
  list->didSelectOptionCellViewWithCell(1);
  // The picker is closed by now, so the count stays at the one change from the click.
  EXPECT_EQ(changed.count(), 1);

  list->setDisableAddButton(true);
  EXPECT_TRUE(list->addButton()->isHidden());
  QSignalSpy added(list.get(), &PostListView::postListViewAddButtonDidClick);
  // The button has to be visible again before the click; enabling it brings it back.
  list->setDisableAddButton(false);
  QTest::mouseClick(list->addButton(), Qt::LeftButton);
  EXPECT_EQ(added.count(), 1);
}

}  // namespace
