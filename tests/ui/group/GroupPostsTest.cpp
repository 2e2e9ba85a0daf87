// The posts side list of a group chat (the shared cases, who may add, the group's room id).
#include <QJsonArray>

#include "../chat/PostSideCases.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "ui/chat/ChatPostList.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/group/GroupSpeakLimits.h"

namespace {

constexpr qint64 kGroupId = 4711;

class GroupPosts : public postside::PostSideTest {
 public:
  void SetUp() override {
    PostSideTest::SetUp();
    if (HasFatalFailure()) return;
    emulator->control(QStringLiteral("groups.create"),
                      {{QStringLiteral("id"), kGroupId},
                       {QStringLiteral("root"), QStringLiteral("bob")},
                       {QStringLiteral("members"), QJsonArray{QStringLiteral("alice")}}});
    chatlisttest::ChatListActionsTest::addGroup(
        kGroupId, QStringLiteral("Weekend hikers"),
        QJsonArray{member(QStringLiteral("alice"), alicePosition, own), member(QStringLiteral("bob"), 11, bobUserId)});
    // As the service sends it for an ordinary group: every member may chat.
    inDB([&](database::Connection& db) {
      EXPECT_TRUE(db.executeUpdate(QStringLiteral("UPDATE GroupInfo SET switch_chat = 1 WHERE id = ?"), {kGroupId}));
    });
    GroupIMViewController::ReadCalls calls;
    calls.sendReadTimeToGroup = [](const GroupInfoPtr&) {};
    calls.checkGroupRead = [](qint64, bool) {};
    calls.getChatRoomInfoAndUpdate = [](const GroupInfoPtr&) {};
    GroupIMViewController::setReadCallsForTesting(calls);
  }
  void TearDown() override {
    view.reset();
    GroupIMViewController::setLater({});
    GroupIMViewController::setReadCallsForTesting({});
    PostSideTest::TearDown();
  }

  // --- What the shared cases ask ---
  GroupIMViewController& shownView(QSize size = QSize(900, 600)) {
    if (view) return *view;
    view = std::make_unique<GroupIMViewController>();
    GroupInfoPtr group = GroupInfo::readByGroupID(kGroupId);
    if (group) group->updateNewPropertyFromDB();
    view->roomInfo_ = group;
    view->setDelegate(&delegate);
    view->resize(size);
    view->show();
    EXPECT_TRUE(testsupport::spinUntil([&] {
      return view->configedForTesting() && !view->pageReadPending() && view->roomInfo_->hasMemberContacts() &&
             !view->senderNamesPending();
    }));
    return *view;
  }
  ChatPostList& list() { return view->postList(); }
  PostListView* panel() { return qobject_cast<PostListView*>(view->postList().panelWidget()); }
  IMHeadView* head() { return view->headView; }
  static QString roomId() { return QString::number(kGroupId); }
  static int postUsage() { return 2; }
  static int albumUsage() { return 4; }
  qint64 storeText(const QString& text) { return store(0, QJsonObject{{QStringLiteral("msg"), text}}); }
  qint64 storePhoto(const QString& mediaName) {
    return store(2, QJsonObject{{QStringLiteral("image_path"), mediaName},
                                {QStringLiteral("width"), 40},
                                {QStringLiteral("height"), 30}});
  }
  ChatMessageSubject subjectOf(qint64 chatId) {
    for (const IMMessageUIModelPtr& row : view->rows)
      if (row->tag && row->tag->chatId() == chatId) return ChatMessageSubject{row, nullptr};
    // Photo rows are built by the row items' later work, not set here: a row over the stored message.
    const std::shared_ptr<MessageProtocol> record = GroupChat::read(chatId);
    EXPECT_TRUE(record) << "message " << chatId;
    if (!record) return {};
    auto row = std::make_shared<IMMessageUIModel>(record->sender, QString(), record->time);
    row->tag = record;
    row->msgType = row->tag ? row->tag->messageType.value_or(-1) : -1;
    return ChatMessageSubject{row, nullptr};
  }
  qint64 store(int kind, const QJsonObject& payload) {
    ++stored;
    return insert(QStringLiteral("INSERT INTO GroupMessage (group_id, msg_type, show, time, server_time, read_count, "
                                 "status, owner, msg, global_id) VALUES (?, ?, 1, ?, ?, 1, 2, 'bob', ?, ?)"),
                  {kGroupId, kind, 1700000000 + 60 * stored, 1700000000 + 60 * stored,
                   QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact)), 9000 + stored});
  }
  void setAdminLevel(qint64 level) {
    inDB([&](database::Connection& db) {
      EXPECT_TRUE(db.executeUpdate(QStringLiteral("UPDATE GroupInfo SET member_admin_level = ? WHERE id = ?"),
                                   {level, kGroupId}));
    });
  }

  int alicePosition = 0;
  int stored = 0;
  std::unique_ptr<GroupIMViewController> view;
};

TEST_F(GroupPosts, ThePanelFollowsTheHeaderButtonAndTheSetting) {
  postside::panelFollowsTheHeaderButtonAndTheSetting(*this);
}

TEST_F(GroupPosts, TheFirstPageListsPendingNotesFirstAndMarksANewPostOfAMember) {
  postside::firstPageWithPendingNotesAndTheNewMark(*this);
}

TEST_F(GroupPosts, ReloadTriggersAndCancellingAPendingNote) {
  postside::reloadTriggersAndCancellingAPendingNote(*this);
}

TEST_F(GroupPosts, ACardClickedInAWindowThatGrewOpensThePost) {
  postside::aCardClickedInAWindowThatGrewOpensThePost(*this);
}

TEST_F(GroupPosts, ThePanelsClicksMakeTheMainWindowsRequests) {
  postside::delegateCallsMakeTheMainWindowsRequests(*this);
  EXPECT_FALSE(delegate.requests.back().contact);
  EXPECT_EQ(delegate.requests.back().roomInfo.value<GroupInfoPtr>()->groupId, kGroupId);
}

TEST_F(GroupPosts, ChosenMessagesBecomeAPostOrAnAlbum) {
  postside::chosenMessagesBecomeAPostOrAnAlbum(*this);
}

TEST_F(GroupPosts, OnlyAdminsAddWhenTheGroupSaysSoAndABannedMemberIsTold) {
  setAdminLevel(0x80);
  shownView();
  EXPECT_EQ(view->createRoomIDString(), QStringLiteral("4711"));
  EXPECT_TRUE(panel()->disableAddButton());
  view.reset();
  setAdminLevel(0);
  shownView();
  EXPECT_FALSE(panel()->disableAddButton());

  view->setIsBannedSpeaking(true);
  list().postListViewAddButtonDidClick();
  EXPECT_FALSE(list().addMenu());
  EXPECT_EQ(showntoast::text(*view), text(QStringLiteral("You are banned")));
  EXPECT_TRUE(delegate.requests.empty());
}

TEST_F(GroupPosts, AnAdminMayAddWhateverTheGroupSays) {
  alicePosition = 9;
  inDB([&](database::Connection& db) {
    EXPECT_TRUE(
        db.executeUpdate(QStringLiteral("UPDATE GroupInfo SET member_list = ? WHERE id = ?"),
                         {QString::fromUtf8(QJsonDocument(QJsonArray{member(QStringLiteral("alice"), 9, own),
                                                                     member(QStringLiteral("bob"), 11, bobUserId)})
                                                .toJson(QJsonDocument::Compact)),
                          kGroupId}));
  });
  setAdminLevel(0x80);
  shownView();
  EXPECT_FALSE(panel()->disableAddButton());
}

// A group chat with the panel open on its posts, in English and in Traditional Chinese.
TEST_F(GroupPosts, RenderingWithThePanelOpen) {
  postAs(QStringLiteral("bob"), roomId(), QStringLiteral("Route for Saturday"));
  addPendingNote(roomId(), chatposts::kTypePost);
  storeText(QStringLiteral("Who brings the map?"));
  for (const QString& language : {QStringLiteral("en"), QStringLiteral("zh-Hant")}) {
    BundleEx::setLanguage(language);
    view.reset();
    shownView(QSize(1000, 640));
    ASSERT_TRUE(postside::loaded(*this, 1));
    // Covers and avatars decode off the GUI thread.
    ASSERT_TRUE(testsupport::drain());
    testsupport::saveSnapshot(view.get(), QStringLiteral("group-view-post-list-%1").arg(language));
  }
}

}  // namespace
