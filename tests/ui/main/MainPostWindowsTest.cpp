// The main window's post windows: which content factory each request calls with which post,
// usage type, room and contact, and when; the windows' titles, sizes and reuse; the hand-overs
// between editor, post window and album chooser; closing.
#include <QJsonObject>
#include <QLabel>

#include "MainViewTestSupport.h"
#include "ServiceEmulator.h"
#include "core/api/DomainConfig.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "core/groups/GroupInfo.h"
#include "ui/main/MainPostWindows.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace mainviewtest {
namespace {

using mainview::AlbumAddSetup;
using mainview::PostEditSetup;

// These ids also appear as plain text in the room ids below. A chat's room id joins both user ids,
// as in "5150-7001", and a group's room id is its number, "4242", so changing a constant here
// means changing those literals too.
constexpr qint64 kOwnUserId = 5150;
constexpr qint64 kPeerUserId = 7001;
constexpr qint64 kGroupId = 4242;

// Every post made here has the same noteID, so the tests tell posts apart by comparing the shared
// pointer and not the id.
posts::PostPtr makePost(const QString& type, const QString& roomID) {
  auto post = std::make_shared<posts::Post>();
  post->type = type;
  post->roomID = roomID;
  post->noteID = 90;
  return post;
}

// One call of the single-post factory as it arrived. The ids stay optional so that a test can tell
// "no reply asked for" from a number. Records are built with a brace list, so the order of the
// fields must match the order in which installFactories fills them.
struct AskedPost {
  posts::PostPtr post;
  std::optional<qint64> midReplyId;
  std::optional<qint64> midSubReplyId;
};

// One call of the album factory. An empty selectMode means the album was opened for viewing
// through showPostDetail, while a chat's album choice arrives as 1.
struct AskedAlbum {
  posts::PostPtr note;
  std::optional<int> selectMode;
};

// Runs the main view against a local service emulator and replaces the contents of its post
// windows with labelled pages. Requests go in through the view, through MainPostWindows or by
// notification. The factories append what they were asked to the vectors below, and the tests
// compare those records with the windows that opened. A test has to call installFactories itself,
// which lets one of them check the behaviour without any contents.
class MainPostWindowsTest : public MainViewTest {
 protected:
  // This is the token's value. AccountPreferenceManager::kToken, used beside it in SetUp, is the
  // name under which the value is stored.
  static inline const QString kToken = QStringLiteral("post-windows-token");

  void SetUp() override {
    MainViewTest::SetUp();
    // A failed ASSERT in the base SetUp only returns from that function, so without this check the
    // set-up would carry on with a fixture that is half built.
    if (HasFatalFailure()) return;
    emulator = std::make_unique<testsupport::ServiceEmulator>();
    ASSERT_TRUE(emulator->isRunning()) << emulator->problem().toStdString();
    api::DomainConfig::instance().updateWebDomain();
    // The emulator's account and the local preferences must agree on name, token and user id. The
    // requests are made as this account, and the first test checks its name in the x-username
    // header.
    emulator->addAccount(accountName, kToken, kOwnUserId);
    AccountPreferenceManager& prefs = AccountPreferenceManager::instance();
    prefs.setAccountKeyChainPassword(kToken, QString::fromLatin1(AccountPreferenceManager::kToken), accountName);
    prefs.setAccountID(kOwnUserId, accountName);
    // The post window's titles depend on this id: in "5150-7001" the part that is not the own id
    // names the contact. If it were wrong, the title tests would fail far from the cause, so it is
    // checked here.
    ASSERT_EQ(LoginManager::instance().user_id(), kOwnUserId);
  }

  void TearDown() override {
    // The language is shared by the whole process and some tests switch it to Japanese. Without
    // this reset the English titles expected by later tests would not match.
    BundleEx::setLanguage(QStringLiteral("en"));
    MainViewTest::TearDown();
    // Released after the base teardown, so the service stays up while the base class takes its
    // part down.
    emulator.reset();
  }

  // Every factory records what it is asked and answers a labelled page.
  void installFactories() {
    // The four lambdas capture the fixture, so they may be called only while this test object
    // lives. Each one checks that the host passed in is the view under test, records its arguments
    // and then returns a new page, so the size of a vector equals the number of contents made.
    mainview::PostWindows windows;
    windows.makePostEdit = [this](MainViewController* host, const PostEditSetup& setup) -> QWidget* {
      EXPECT_EQ(host, view.data());
      edits.push_back(setup);
      return page(QStringLiteral("editor"));
    };
    windows.makeSinglePost = [this](MainViewController* host, const posts::PostPtr& post, std::optional<qint64> reply,
                                    std::optional<qint64> subReply) -> QWidget* {
      EXPECT_EQ(host, view.data());
      singlePosts.push_back({post, reply, subReply});
      return page(QStringLiteral("post"));
    };
    windows.makeAlbum = [this](MainViewController* host, const posts::PostPtr& note,
                               std::optional<int> selectMode) -> QWidget* {
      EXPECT_EQ(host, view.data());
      albums.push_back({note, selectMode});
      return page(QStringLiteral("album"));
    };
    windows.makeAlbumAdd = [this](MainViewController* host, const AlbumAddSetup& setup) -> QWidget* {
      EXPECT_EQ(host, view.data());
      albumAdds.push_back(setup);
      return page(QStringLiteral("albumAdd"));
    };
    mainview::setPostWindows(windows);
  }

  // The label has no parent, so whoever asked for the page has to take it over. A new one is made
  // on each call, which lets a test see an old page being destroyed when another replaces it.
  static QWidget* page(const QString& name) {
    auto* label = new QLabel(name);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    return label;
  }

  // The name matches the posts namespace, yet posts::PostPtr still works inside the class because
  // a name before :: is looked up among namespaces and types, not functions. The view must exist
  // before this is called.
  MainPostWindows* posts() const { return view->postWindows(); }

  // Equal minimum and maximum widths describe a window that can be resized in height only: {416,
  // 200} and {416, 1000} fix the width at 416. The ASSERT leaves this helper and not the calling
  // test, so a null window is reported here and the test goes on.
  static void expectSizes(QWidget* window, QSize size, QSize minimum, QSize maximum) {
    ASSERT_TRUE(window);
    EXPECT_EQ(window->size(), size);
    EXPECT_EQ(window->minimumSize(), minimum);
    EXPECT_EQ(window->maximumSize(), maximum);
  }

  // The post window's title once the name look-up asked now has been applied.
  QString postTitleAfter(quint64 before) {
    // Waiting on the counter and not on the text matters because a title may stay the same:
    // several rooms in a row give "Post", and a wait for that text would end before the new
    // look-up was applied. The caller must read the counter before it makes the request. ASSERT
    // cannot be used in a function that returns a value, so a timeout is recorded and the title is
    // read anyway, empty if there is no window.
    EXPECT_TRUE(testsupport::spinUntil([&] { return posts()->titleLookupsApplied() > before; }));
    return posts()->postDetailWindowViewController() ? posts()->postDetailWindowViewController()->titleStr()
                                                     : QString();
  }

  void storeGroup(qint64 id, const QString& name) {
    auto group = std::make_shared<GroupInfo>();
    group->groupId = id;
    group->groupName = name;
    group->lastReceiveMessageId = -1;
    // The ASSERT returns from this lambda only. A failed insert marks the test as failed but does
    // not stop it.
    inDB([&](database::Connection& db) { ASSERT_TRUE(group->createWithDB(db)); });
  }

  // The contact is read back by user id after it is stored, so the result is the database's record
  // and is null if none was found. The local is filled by reference inside the block, which relies
  // on inDB having run the block before it returns.
  ContactPtr storeContact(const QString& name, qint64 userId, const QString& nickName) {
    ContactPtr contact;
    inDB([&](database::Connection& db) {
      Contact::autoAddContact(name, userId, nickName, QString(), QString(), db);
      contact = Contact::readByUserID(userId, db);
    });
    return contact;
  }

  // Held by pointer so that SetUp can start it after the base set-up and TearDown can end it after
  // the base teardown.
  std::unique_ptr<testsupport::ServiceEmulator> emulator;
  // Records are kept in call order and are not cleared within a test, so later steps count on from
  // earlier ones. GoogleTest builds a new fixture for each test, so all four vectors start empty.
  std::vector<PostEditSetup> edits;
  std::vector<AskedPost> singlePosts;
  std::vector<AskedAlbum> albums;
  std::vector<AlbumAddSetup> albumAdds;
};

// The editor opens in two steps: onCreateNote asks for the room's state, and the factory is called
// when that request ends, whether it succeeded or failed. The first half holds the reply back to
// show the wait, and the second answers with an error while the window is already open.
TEST_F(MainPostWindowsTest, CreatingANoteAsksTheRoomsStateAndOpensTheEditorOnlyWhenTheReplyCame) {
  installFactories();
  openWindow();
  // This group is not written to the database, so "Team" in the editor's title can only come from
  // the object handed over with the request.
  auto group = std::make_shared<GroupInfo>();
  group->groupId = kGroupId;
  group->groupName = QStringLiteral("Team");
  const QVariantList medias{QStringLiteral("/tmp/a.png")};
  const QVariantList files{QStringLiteral("/tmp/b.pdf")};
  const QString statePath = QStringLiteral("/api/v4/note/room/state");
  // The rule has to be in place before the request goes out. "hold" keeps the reply back under the
  // name "state" until the release further down uses the same name.
  emulator->respond({{"method", "GET"}, {"path", statePath}, {"hold", "state"}});

  view->onCreateNote(nullptr, QVariant::fromValue(group), QString::number(kGroupId), mainview::kPostUsageGroupPost,
                     QStringLiteral("hello"), medias, files);
  ASSERT_TRUE(emulator->waitForRequests(statePath, 1));
  const QJsonObject request = emulator->lastRequest(statePath);
  EXPECT_EQ(request.value("query").toObject().value("roomId").toString(), QStringLiteral("4242"));
  EXPECT_FALSE(request.value("query").toObject().contains("noteId"));
  EXPECT_EQ(request.value("headers").toObject().value("x-username").toString(), accountName);
  // Running the pending events first gives an editor that did not wait the chance to appear.
  // Without it, the empty check would pass merely because nothing had been processed yet.
  ASSERT_TRUE(testsupport::drain());
  EXPECT_TRUE(edits.empty()) << "the editor waits for the reply";
  EXPECT_FALSE(posts()->postCreateWindowViewController());
  emulator->control("release", {{"name", "state"}});

  ASSERT_TRUE(testsupport::spinUntil([&] { return !edits.empty(); }, 10000));
  ASSERT_EQ(edits.size(), 1u);
  EXPECT_FALSE(edits[0].contact);
  // This compares pointers: the editor gets the very group object that was passed in, not one with
  // equal contents.
  EXPECT_EQ(edits[0].roomInfo.value<GroupInfoPtr>(), group);
  EXPECT_EQ(edits[0].usageType, mainview::kPostUsageGroupPost);
  EXPECT_FALSE(edits[0].editPost);
  EXPECT_FALSE(edits[0].isMoment);
  EXPECT_EQ(edits[0].preSetText, QStringLiteral("hello"));
  EXPECT_EQ(edits[0].presetMedias, medias);
  EXPECT_EQ(edits[0].preSetFiles, files);
  CustomTittleWindowController* window = posts()->postCreateWindowViewController();
  ASSERT_TRUE(window);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  EXPECT_EQ(window->titleStr(), QStringLiteral("[Team] Create Post"));
  expectSizes(window, MainPostWindows::kEditorSize, {416, 200}, {416, 1000});
  EXPECT_EQ(window->contentViewController(), posts()->postCreateViewController());
  testsupport::saveSnapshot(window, QStringLiteral("PostEditorWindow-group"));

  // A failed request opens too; the open window keeps its title and gets the new editor.
  const QPointer<QWidget> firstEditor = posts()->postCreateViewController();
  emulator->respond({{"method", "GET"}, {"path", statePath}, {"status", 500}, {"json", QJsonObject{{"status", 0}}}});
  const ContactPtr peer = storeContact(QStringLiteral("peer"), kPeerUserId, QStringLiteral("Pat"));
  view->onCreateNote(peer, QVariant::fromValue(peer), QStringLiteral("5150-7001"), mainview::kPostUsageChatAlbum,
                     QString(), {}, {});
  // The first opening already left one record, so the second editor is the one that makes it two.
  ASSERT_TRUE(testsupport::spinUntil([&] { return edits.size() == 2; }, 10000));
  EXPECT_EQ(edits[1].contact, peer);
  EXPECT_EQ(edits[1].usageType, mainview::kPostUsageChatAlbum);
  EXPECT_EQ(posts()->postCreateWindowViewController(), window);
  // A window newly opened for this request would read "[Pat] Create Album". The old title shows
  // that an open window is reused without being renamed.
  EXPECT_EQ(window->titleStr(), QStringLiteral("[Team] Create Post"));
  // The QPointer turns null when the widget is destroyed. The loop allows for a deletion that
  // happens later in the event loop.
  ASSERT_TRUE(testsupport::spinUntil([&] { return !firstEditor; }));
  EXPECT_EQ(window->contentViewController(), posts()->postCreateViewController());
}

// postCreateTitle is a static function that works from its arguments alone, so no window or
// factory is needed. The contact and group are plain objects that are not stored anywhere.
TEST_F(MainPostWindowsTest, EditorTitlesFollowThePostUsageTypeAndRoomObject) {
  auto contact = std::make_shared<Contact>();
  contact->setSearchKey(QStringLiteral("Pat"));
  auto group = std::make_shared<GroupInfo>();
  group->groupName = QStringLiteral("Team");
  const QVariant contactInfo = QVariant::fromValue(contact);
  const QVariant groupInfo = QVariant::fromValue(group);
  const posts::PostPtr post = makePost(QStringLiteral("post"), QStringLiteral("4242"));
  const posts::PostPtr album = makePost(QStringLiteral("album"), QStringLiteral("4242"));
  const posts::PostPtr other = makePost(QStringLiteral("link"), QStringLiteral("4242"));
  struct Case {
    const char* name;
    QVariant roomInfo;
    int usageType;
    posts::PostPtr edit;
    QString title;
  };
  // A post being edited decides first: type "post" gives "Edit Moment" with usage 0 and "Edit
  // Post" with usage 2, and the other types give "Edit album". Without one, usages 1 and 3 need a
  // contact, and 2 and 4 need a group. So usage 3 with Pat gives "[Pat] Create Album", while usage
  // 1 with a group object does not match and gives an empty title.
  const std::vector<Case> cases = {
      {"edit post", groupInfo, 2, post, QStringLiteral("Edit Post")},
      {"edit album", groupInfo, 4, album, QStringLiteral("Edit album")},
      {"edit another type", contactInfo, 1, other, QStringLiteral("Edit album")},
      {"edit moment", {}, 0, post, QStringLiteral("Edit Moment")},
      {"new moment", {}, 0, nullptr, QStringLiteral("Create Moment")},
      {"chat post", contactInfo, 1, nullptr, QStringLiteral("[Pat] Create Post")},
      {"chat album", contactInfo, 3, nullptr, QStringLiteral("[Pat] Create Album")},
      {"chat with a group object", groupInfo, 1, nullptr, QString()},
      {"group post", groupInfo, 2, nullptr, QStringLiteral("[Team] Create Post")},
      {"group album", groupInfo, 4, nullptr, QStringLiteral("[Team] Create Album")},
      {"group with a contact object", contactInfo, 4, nullptr, QString()},
      {"unknown usage", groupInfo, 9, nullptr, QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MainPostWindows::postCreateTitle(c.roomInfo, c.usageType, c.edit), c.title);
  }
  BundleEx::setLanguage(QStringLiteral("ja"));
  EXPECT_EQ(MainPostWindows::postCreateTitle(groupInfo, 4, nullptr), QStringLiteral("[Team] アルバムを作成"));
}

// Unlike the editor, which is handed its room object, the post window has only the post's room id.
// The name is looked up in the database and applied later, so each step reads the counter, makes
// the request and then waits.
TEST_F(MainPostWindowsTest, PostWindowTitlesNameTheRoomReadFromTheDatabase) {
  installFactories();
  openWindow();
  storeGroup(kGroupId, QStringLiteral("Team"));
  storeContact(QStringLiteral("peer"), kPeerUserId, QStringLiteral("Pat"));
  struct Case {
    const char* name;
    posts::PostPtr post;
    QString title;
  };
  // A room id with a dash is a chat, and the id that is not the own one is looked up, wherever it
  // stands: "5150-7001" and "7001-5150" both lead to Pat. "5150-5150" leaves no other id. When no
  // name is found the title is plain "Post", even for an album, as room "999" shows.
  const std::vector<Case> cases = {
      {"own moment", makePost(QStringLiteral("post"), QStringLiteral("1")), QStringLiteral("[Moment] Post")},
      {"group post", makePost(QStringLiteral("post"), QStringLiteral("4242")), QStringLiteral("[Team] Post")},
      {"group album", makePost(QStringLiteral("album"), QStringLiteral("4242")), QStringLiteral("[Team] Album")},
      {"chat post, own id first", makePost(QStringLiteral("post"), QStringLiteral("5150-7001")),
       QStringLiteral("[Pat] Post")},
      {"chat album, own id last", makePost(QStringLiteral("album"), QStringLiteral("7001-5150")),
       QStringLiteral("[Pat] Album")},
      {"only own ids", makePost(QStringLiteral("post"), QStringLiteral("5150-5150")), QStringLiteral("Post")},
      {"unknown group", makePost(QStringLiteral("album"), QStringLiteral("999")), QStringLiteral("Post")},
      {"unknown contact", makePost(QStringLiteral("post"), QStringLiteral("5150-8888")), QStringLiteral("Post")},
  };
  QPointer<CustomTittleWindowController> window;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const quint64 before = posts()->titleLookupsApplied();
    posts()->showPostDetail(c.post);
    EXPECT_EQ(postTitleAfter(before), c.title);
    // The first case supplies the window that the later ones are compared with.
    if (!window) window = posts()->postDetailWindowViewController();
    EXPECT_EQ(posts()->postDetailWindowViewController(), window.data()) << "one window is reused";
  }
  ASSERT_TRUE(window);
  expectSizes(window, MainPostWindows::kPostSize, {600, 200}, {600, 1000});
  testsupport::saveSnapshot(window, QStringLiteral("PostWindow-en"));

  // Another type with a named room keeps the title it had.
  quint64 before = posts()->titleLookupsApplied();
  // The last case in the table left the title at "Post", so a named title is set first. Otherwise
  // a title that is kept could not be told from the fallback.
  posts()->showPostDetail(makePost(QStringLiteral("post"), QStringLiteral("4242")));
  EXPECT_EQ(postTitleAfter(before), QStringLiteral("[Team] Post"));
  // The title is expected not to change here, so the counter is the only sign that this look-up
  // has finished.
  before = posts()->titleLookupsApplied();
  posts()->showPostDetail(makePost(QStringLiteral("link"), QStringLiteral("5150-7001")));
  EXPECT_EQ(postTitleAfter(before), QStringLiteral("[Team] Post"));

  BundleEx::setLanguage(QStringLiteral("ja"));
  before = posts()->titleLookupsApplied();
  // The new language shows in the title built for this request. The room's name in brackets is
  // data and stays as stored.
  posts()->showPostDetail(makePost(QStringLiteral("album"), QStringLiteral("4242")));
  EXPECT_EQ(postTitleAfter(before), QStringLiteral("[Team] アルバム"));
  testsupport::saveSnapshot(window, QStringLiteral("PostWindow-ja"));
}

TEST_F(MainPostWindowsTest, PostAndAlbumContentsAreMadeAnewForEachOpeningWithReplyIdsAboveZero) {
  installFactories();
  openWindow();
  const posts::PostPtr post = makePost(QStringLiteral("post"), QStringLiteral("1"));
  // Neither 0 nor -3 is above zero, so both reach the factory as empty. In the next call 12 and 34
  // pass through unchanged.
  posts()->showPostDetail(post, 0, -3);
  posts()->showPostDetail(post, 12, 34);
  // The contents are made within the call, so the counts can be checked without waiting. Only the
  // title arrives later.
  ASSERT_EQ(singlePosts.size(), 2u);
  EXPECT_EQ(singlePosts[0].post, post);
  EXPECT_EQ(singlePosts[0].midReplyId, std::nullopt);
  EXPECT_EQ(singlePosts[0].midSubReplyId, std::nullopt);
  EXPECT_EQ(singlePosts[1].midReplyId, 12);
  EXPECT_EQ(singlePosts[1].midSubReplyId, 34);
  CustomTittleWindowController* window = posts()->postDetailWindowViewController();
  ASSERT_TRUE(window);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  EXPECT_EQ(window->contentViewController(), posts()->postDetailViewController());

  const posts::PostPtr album = makePost(QStringLiteral("album"), QStringLiteral("2"));
  // The post's type picks the factory: "album" goes to makeAlbum, and its page replaces the post's
  // page in the same window.
  posts()->showPostDetail(album);
  ASSERT_EQ(albums.size(), 1u);
  EXPECT_EQ(albums[0].note, album);
  EXPECT_EQ(albums[0].selectMode, std::nullopt);
  EXPECT_EQ(window->contentViewController(), posts()->albumViewController());
  EXPECT_EQ(posts()->postDetailWindowViewController(), window);

  // A chat's post list: albums only, in select mode 1.
  view->didChooseAlbum(QVariant::fromValue(post), nullptr);
  EXPECT_EQ(albums.size(), 1u) << "a post is no album";
  view->didChooseAlbum(QVariant::fromValue(album), nullptr);
  ASSERT_EQ(albums.size(), 2u);
  EXPECT_EQ(albums[1].selectMode, 1);
  view->didPostOpen(QVariant::fromValue(post), nullptr);
  EXPECT_EQ(singlePosts.size(), 3u);
  // An invalid variant holds no post and is ignored, so the count stays at 3.
  view->didPostOpen(QVariant(), nullptr);
  EXPECT_EQ(singlePosts.size(), 3u);

  // Closed, the window is forgotten with its contents; the album list makes a new one "Album".
  window->closeWindow();
  EXPECT_FALSE(posts()->postDetailWindowViewController());
  EXPECT_FALSE(posts()->postDetailViewController());
  EXPECT_FALSE(posts()->albumViewController());
  view->didChooseAlbum(QVariant::fromValue(album), nullptr);
  ASSERT_TRUE(posts()->postDetailWindowViewController());
  EXPECT_NE(posts()->postDetailWindowViewController(), window);
  // This title is there at once, with no look-up to wait for. Opening an album through
  // showPostDetail goes by the room's name instead.
  EXPECT_EQ(posts()->postDetailWindowViewController()->titleStr(), QStringLiteral("Album"));
  expectSizes(posts()->postDetailWindowViewController(), MainPostWindows::kPostSize, {600, 200}, {600, 1000});
}

TEST_F(MainPostWindowsTest, RequestsByNotificationOpenTheMomentEditorAndThePostsWindow) {
  installFactories();
  openWindow();
  // Here post is the fixture's function that sends a notification. A local variable of that name
  // would hide it, which is why the post further down is called feedPost.
  post(foundation::kPopupCreatePublicPostNotification, {});
  ASSERT_TRUE(testsupport::drain());
  ASSERT_EQ(edits.size(), 1u);
  EXPECT_EQ(edits[0].usageType, mainview::kPostUsageMoment);
  EXPECT_TRUE(edits[0].isMoment);
  EXPECT_FALSE(edits[0].contact);
  EXPECT_FALSE(edits[0].editPost);
  ASSERT_TRUE(posts()->postCreateWindowViewController());
  EXPECT_EQ(posts()->postCreateWindowViewController()->titleStr(), QStringLiteral("Create Moment"));

  // The notification carries no "Post" entry, so there is nothing to open: no factory is called
  // and no window appears.
  post(foundation::kPopupPostDetailNotification, {{QStringLiteral("Other"), 1}});
  ASSERT_TRUE(testsupport::drain());
  EXPECT_TRUE(singlePosts.empty());
  EXPECT_FALSE(posts()->postDetailWindowViewController());
  const posts::PostPtr feedPost = makePost(QStringLiteral("post"), QStringLiteral("0"));
  post(foundation::kPopupPostDetailNotification, {{QStringLiteral("Post"), QVariant::fromValue(feedPost)}});
  ASSERT_TRUE(testsupport::drain());
  ASSERT_EQ(singlePosts.size(), 1u);
  EXPECT_EQ(singlePosts[0].post, feedPost);
  ASSERT_TRUE(posts()->postDetailWindowViewController());
  EXPECT_EQ(posts()->postDetailWindowViewController()->titleStr(), QStringLiteral("[Moment] Post"));

  // The album window's edit request and a chat's post list edit as a moment.
  view->goToEditPostWithPost(QVariant::fromValue(feedPost));
  view->didPostEdit(QVariant::fromValue(feedPost), nullptr);
  ASSERT_EQ(edits.size(), 3u);
  // Index 0 is the moment editor opened by the notification. Records 1 and 2 come from the two
  // edit requests above, which open the editor directly and without a room.
  for (size_t i = 1; i < 3; ++i) {
    EXPECT_EQ(edits[i].editPost, feedPost);
    EXPECT_EQ(edits[i].usageType, mainview::kPostUsageMoment);
    EXPECT_FALSE(edits[i].roomInfo.isValid());
    EXPECT_FALSE(edits[i].contact);
  }

  // Closing everything forgets both windows.
  view->closeAllPopupWindow();
  EXPECT_FALSE(posts()->postCreateWindowViewController());
  EXPECT_FALSE(posts()->postCreateViewController());
  EXPECT_FALSE(posts()->postDetailWindowViewController());
}

TEST_F(MainPostWindowsTest, TheAlbumChooserIsKeptWhileOpenAndHandsTheChosenAlbumToTheEditor) {
  installFactories();
  openWindow();
  const ContactPtr peer = storeContact(QStringLiteral("peer"), kPeerUserId, QStringLiteral("Pat"));
  const QVariantList medias{QStringLiteral("/tmp/one.png")};
  view->onAddToAlbum(peer, QVariant::fromValue(peer), QStringLiteral("5150-7001"), 3, medias);
  // Every argument differs from the first call, so a chooser that was rebuilt or updated would
  // show up in the record. With one still open, the new room, usage and medias are not passed on.
  view->onAddToAlbum(nullptr, QVariant(), QStringLiteral("4242"), 4, {QStringLiteral("/tmp/two.png")});
  ASSERT_EQ(albumAdds.size(), 1u) << "the open chooser is shown again with its first room";
  EXPECT_EQ(albumAdds[0].roomId, QStringLiteral("5150-7001"));
  EXPECT_EQ(albumAdds[0].contact, peer);
  EXPECT_EQ(albumAdds[0].presetMedias, medias);
  CustomTittleWindowController* chooserWindow = posts()->albumAddWindowsController();
  ASSERT_TRUE(chooserWindow);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(chooserWindow));
  EXPECT_EQ(chooserWindow->titleStr(), QStringLiteral("Add to album"));
  EXPECT_EQ(chooserWindow->size(), MainPostWindows::kAlbumAddSize);
  EXPECT_EQ(chooserWindow->contentViewController(), posts()->albumAddViewController());
  testsupport::saveSnapshot(chooserWindow, QStringLiteral("AlbumAddWindow-en"));

  const posts::PostPtr album = makePost(QStringLiteral("album"), QStringLiteral("5150-7001"));
  // Choosing an album ends the chooser and opens the editor in the same call, with no wait for the
  // room's state as in onCreateNote. The chosen album becomes the post to edit, which is why the
  // title is "Edit album" and not "[Pat] Create Album".
  posts()->finishSelectAddAlbumWithRoomId(QStringLiteral("5150-7001"), peer, QVariant::fromValue(peer), album, medias);
  ASSERT_EQ(edits.size(), 1u);
  EXPECT_EQ(edits[0].usageType, mainview::kPostUsageChatAlbum);
  EXPECT_EQ(edits[0].editPost, album);
  EXPECT_EQ(edits[0].contact, peer);
  EXPECT_EQ(edits[0].presetMedias, medias);
  EXPECT_TRUE(edits[0].preSetText.isEmpty());
  EXPECT_TRUE(edits[0].preSetFiles.isEmpty());
  EXPECT_FALSE(posts()->albumAddWindowsController());
  EXPECT_FALSE(posts()->albumAddViewController());
  ASSERT_TRUE(posts()->postCreateWindowViewController());
  EXPECT_EQ(posts()->postCreateWindowViewController()->titleStr(), QStringLiteral("Edit album"));

  // A group's room id: usage type 4; the chooser is made anew.
  view->onAddToAlbum(nullptr, QVariant(), QStringLiteral("4242"), 4, {});
  EXPECT_EQ(albumAdds.size(), 2u);
  // The album passed in still has "5150-7001" as its own roomID, so the group usage expected below
  // cannot come from the post itself.
  posts()->finishSelectAddAlbumWithRoomId(QStringLiteral("4242"), nullptr, QVariant(), album, {});
  ASSERT_EQ(edits.size(), 2u);
  EXPECT_EQ(edits[1].usageType, mainview::kPostUsageGroupAlbum);
}

// Follows a post through a full round: the editor finishes and hands it to the post window, the
// post window asks to edit and hands it back, and the second edit finishes without a post.
TEST_F(MainPostWindowsTest, FinishedEditsAndEditRequestsOfThePostWindowHandOver) {
  installFactories();
  openWindow();
  std::vector<platform::Notification> updates;
  // The observer writes to a vector on this test's stack, so it must be removed before the test
  // ends, as the last statement does.
  const auto token = platform::NotificationCenter::defaultCenter().addObserver(
      foundation::kPostCreateOrUpdateNotification, QVariant(), nullptr,
      [&](const platform::Notification& n) { updates.push_back(n); });
  posts()->popupCreatePublicPostVC();
  QPointer<CustomTittleWindowController> editorWindow = posts()->postCreateWindowViewController();
  ASSERT_TRUE(editorWindow);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(editorWindow));

  const posts::PostPtr created = makePost(QStringLiteral("post"), QStringLiteral("0"));
  // One call does three things: it closes the editor, announces the change with a notification
  // that has no object, and opens the post window with the finished post.
  posts()->postDidEdit(created);
  ASSERT_TRUE(testsupport::drain());
  EXPECT_FALSE(posts()->postCreateWindowViewController());
  EXPECT_FALSE(posts()->postCreateViewController());
  // The window may be destroyed at once or merely hidden first, and both count as closed. The
  // QPointer makes the test for destruction possible.
  EXPECT_TRUE(!editorWindow || !editorWindow->isVisible());
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_FALSE(updates[0].object.isValid());
  ASSERT_EQ(singlePosts.size(), 1u);
  EXPECT_EQ(singlePosts[0].post, created);

  // The post window asks to edit: it closes and the editor opens with its room.
  auto group = std::make_shared<GroupInfo>();
  group->groupName = QStringLiteral("Team");
  const QPointer<CustomTittleWindowController> postWindow = posts()->postDetailWindowViewController();
  ASSERT_TRUE(postWindow);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(postWindow));
  posts()->postDetailViewControllerClickEditPost(created, posts()->postDetailViewController(), nullptr,
                                                 QVariant::fromValue(group), mainview::kPostUsageGroupPost);
  EXPECT_FALSE(posts()->postDetailWindowViewController());
  EXPECT_TRUE(!postWindow || !postWindow->isVisible());
  ASSERT_EQ(edits.size(), 2u);
  EXPECT_EQ(edits[1].editPost, created);
  EXPECT_EQ(edits[1].roomInfo.value<GroupInfoPtr>(), group);
  EXPECT_EQ(edits[1].usageType, mainview::kPostUsageGroupPost);
  ASSERT_TRUE(posts()->postCreateWindowViewController());
  EXPECT_EQ(posts()->postCreateWindowViewController()->titleStr(), QStringLiteral("Edit Post"));

  // Finished without a post: no post window.
  posts()->postDidEdit(nullptr);
  ASSERT_TRUE(testsupport::drain());
  // The update is announced even when there is no post to show, so this count rises to 2 while
  // singlePosts stays at 1.
  EXPECT_EQ(updates.size(), 2u);
  EXPECT_EQ(singlePosts.size(), 1u);
  EXPECT_FALSE(posts()->postDetailWindowViewController());
  platform::NotificationCenter::defaultCenter().removeObserver(token);
}

// The requests are of the kinds that open windows in the tests above; the difference is that
// installFactories is not called. With no factory to make the contents, each way in has to give up
// without leaving an empty window behind.
TEST_F(MainPostWindowsTest, WithoutRegisteredContentsNoWindowOpens) {
  openWindow();
  post(foundation::kPopupCreatePublicPostNotification, {});
  post(foundation::kPopupPostDetailNotification,
       {{QStringLiteral("Post"), QVariant::fromValue(makePost(QStringLiteral("post"), QStringLiteral("1")))}});
  ASSERT_TRUE(testsupport::drain());
  view->onAddToAlbum(nullptr, QVariant(), QStringLiteral("4242"), 4, {});
  view->didChooseAlbum(QVariant::fromValue(makePost(QStringLiteral("album"), QStringLiteral("4242"))), nullptr);
  EXPECT_FALSE(posts()->postCreateWindowViewController());
  EXPECT_FALSE(posts()->postDetailWindowViewController());
  EXPECT_FALSE(posts()->albumAddWindowsController());
}

}  // namespace
}  // namespace mainviewtest
