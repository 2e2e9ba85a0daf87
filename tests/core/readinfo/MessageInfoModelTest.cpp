#include <QCoreApplication>
#include <QThread>

#include "LogCapture.h"
#include "ReadInfoTestSupport.h"
#include "core/readinfo/ReadMessageDataUtility.h"
#include "core/rooms/AlbumMedia.h"

using namespace readinfotest;

namespace {

class RecordingDelegate : public MessageReadInfoDataModelDelegate {
 public:
  void transferUpdatedFeedbackInfo(const QMap<QString, qint64>& counts) override {
    std::lock_guard lock(mutex);
    calls << counts;
    onMainThread = QThread::currentThread() == qApp->thread();
  }
  std::mutex mutex;
  QList<QMap<QString, qint64>> calls;
  bool onMainThread = true;
};

}  // namespace

class MessageInfoModelTest : public ReadInfoTest {};

TEST_F(MessageInfoModelTest, OneToOneReadStateComesFromTheMessage) {
  struct Case {
    const char* what;
    bool fromMe;
    int status;
    int readCount;
    QString peer;
    QStringList read;
    QStringList unread;
  };
  const QString me = accountName;
  const Case cases[] = {
      {"sent and read", true, 4, 0, "peer", {me, "peer"}, {}},
      {"sent, not yet read", true, 2, 0, "peer", {me}, {"peer"}},
      {"received, read count 0", false, 2, 0, "peer", {me, "peer"}, {}},
      {"received, read count 1", false, 2, 1, "peer", {me, "peer"}, {}},
      {"the personal hideout", true, 2, 0, "#hideout", {me}, {}},
  };
  for (const Case& c : cases) {
    const ChatPtr chat = chatFrom(c.fromMe ? me : c.peer, c.status, c.readCount);
    const auto model = modelFor(chat, false, roomWith(contact(c.peer)));
    model->setupReadMemberSource();
    EXPECT_EQ(names(model->readMembers), c.read) << c.what;
    EXPECT_EQ(names(model->unreadMembers), c.unread) << c.what;
  }
  // The account itself as a contact.
  const auto model = modelFor(chatFrom(me, 2), false, roomWith(contact("peer")));
  const ContactPtr self = model->selfContact();
  EXPECT_EQ(self->accountName, me);
  EXPECT_EQ(self->searchKey(), "Me Myself");
  EXPECT_TRUE(self->isFriend);
  // No peer: nothing at all.
  const auto noPeer = modelFor(chatFrom(me, 4), false, std::make_shared<ChatRoom>());
  noPeer->setupReadMemberSource();
  EXPECT_TRUE(noPeer->readMembers.isEmpty());
}

TEST_F(MessageInfoModelTest, AlbumPhotoGoesByItsOwnGroupFlag) {
  auto media = std::make_shared<AlbumMedia>();
  media->sender = accountName;
  media->messageType = AlbumMedia::kTypeImage;
  media->sendStatus = AlbumMedia::kStatusRead;
  media->chatroomId = 3;
  media->global_id = 5;
  media->time = 100;
  // The model's group flag is not what decides for a photo.
  const auto model = modelFor(media, true, roomWith(contact("peer")));
  model->setupReadMemberSource();
  EXPECT_EQ(names(model->readMembers), (QStringList{accountName, "peer"}));
  EXPECT_EQ(model->chatroom_id(), 3);
}

TEST_F(MessageInfoModelTest, GroupReadStateComesFromStoredReadTimesStrictlyAfterTheMessage) {
  const double t = 36000;
  ASSERT_TRUE(GroupRead::inserOrReplaceGroup(40, "a", t + 1));
  ASSERT_TRUE(GroupRead::inserOrReplaceGroup(40, "b", t));
  ASSERT_TRUE(GroupRead::inserOrReplaceGroup(40, "d", t - 60));
  ASSERT_TRUE(GroupRead::inserOrReplaceGroup(41, "c", t + 100));  // another group's row
  const auto group = groupOf({contact(accountName), contact("a"), contact("b"), contact("c"), contact("d")});

  testlog::LogCapture log;
  const auto mine = modelFor(groupChatFrom(accountName, t), true, group);
  mine->setupReadMemberSource();
  EXPECT_EQ(names(mine->readMembers), (QStringList{accountName, "a"}));
  EXPECT_EQ(names(mine->unreadMembers), (QStringList{"b", "c", "d"}));
  EXPECT_TRUE(
      log.contains("MessageInfoModel setupReadMemberSource groupName: Team, memberListCount: 5, memberCount: 5, "
                   "modifyTime: (null)"));

  // The same read rule as the count under the bubble: b, whose moment equals the message's, is not counted.
  const GroupReadPtr stored = GroupRead::readGroupID(40);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->getReadCountByThisTime(t, accountName), mine->readMembers.size() - 1);

  // A sender whose own moment is earlier than its message is on neither list.
  const auto fromD = modelFor(groupChatFrom("d", t), true, group);
  fromD->setupReadMemberSource();
  EXPECT_EQ(names(fromD->readMembers), (QStringList{accountName, "a"}));
  EXPECT_EQ(names(fromD->unreadMembers), (QStringList{"b", "c"}));

  // No stored times for the group: every other member is unread.
  const auto elsewhere = modelFor(groupChatFrom(accountName, t, 42), true, group);
  elsewhere->setupReadMemberSource();
  EXPECT_EQ(names(elsewhere->unreadMembers), (QStringList{"a", "b", "c", "d"}));

  // A one-to-one record in a group chat is the wrong class: only the account is listed.
  const auto wrong = modelFor(chatFrom(accountName, 2), true, group);
  wrong->setupReadMemberSource();
  EXPECT_EQ(names(wrong->readMembers), QStringList{accountName});
  EXPECT_TRUE(log.contains("handleGroupRead wrong class"));
}

TEST_F(MessageInfoModelTest, AnonymousGroupListsTheAccountThroughItsMemberEntry) {
  const double t = 500;
  ASSERT_TRUE(GroupRead::inserOrReplaceGroup(40, "fox", t + 1));
  const auto group = groupOf({contact("fox"), contact("owl"), contact("me-anon")}, true, "me-anon");
  const auto model = modelFor(groupChatFrom("owl", t), true, group);
  model->setupReadMemberSource();
  EXPECT_EQ(names(model->readMembers), (QStringList{"fox", "me-anon"}));
  EXPECT_TRUE(model->unreadMembers.isEmpty());  // owl sent it and has no later moment
}

TEST_F(MessageInfoModelTest, ReactionsMoveTheirOwnersToTheReadRows) {
  const double t = 36000;
  ASSERT_TRUE(GroupRead::inserOrReplaceGroup(40, "a", t + 1));
  react(true, 8001, "b", 2, 10);     // unread member
  react(true, 8001, "gone", 3, 11);  // no longer a member
  react(true, 8001, "c", 4, 12);     // taken back
  react(true, 8001, "a", 1, 13);     // read member, an older reaction
  react(true, 8001, "a", 3, 14);     // ... and its newest
  react(false, 8001, "d", 2, 15);    // a one-to-one reaction on another message of that id
  const auto group = groupOf({contact(accountName), contact("a"), contact("b"), contact("c"), contact("d")});
  auto delegate = std::make_shared<RecordingDelegate>();
  const auto model = modelFor(groupChatFrom(accountName, t), true, group);
  model->delegate = delegate;

  testlog::LogCapture log;
  model->loadFeedbackMsg();
  model->setupReadMemberSource();
  model->setupFeedbackMessageCellDatas();
  EXPECT_TRUE(log.contains(readinfo::kFeedbackInUnreadLog));
  // Live reactions first by name, then the others (c's taken-back reaction among them).
  EXPECT_EQ(names(model->feedbackMessageCellDatas), (QStringList{"a:3", "b:2", "c:4", accountName}));
  EXPECT_EQ(names(model->unReadFeedbackMessageCellDatas), QStringList{"d"});
  EXPECT_EQ(model->feedbackInfo, (QMap<QString, int>{{"2", 1}, {"3", 1}, {"4", 1}}));
  // The summary handed on counts every reacting account, as the stored summary does.
  ASSERT_EQ(delegate->calls.size(), 1);
  EXPECT_EQ(delegate->calls[0], (QMap<QString, qint64>{{"2", 1}, {"3", 2}, {"4", 1}}));
  EXPECT_EQ(readinfo::reactionSummaryText(delegate->calls[0]), R"({"feedback_type":1,"feedback_value":{"2":1,"3":2}})");
  EXPECT_TRUE(readinfo::reactionSummaryText({}).isNull());
}

TEST(ReadMessageDataUtilityTest, LiveReactionsFirstThenStableByLowerCasedName) {
  auto row = [](const QString& name, std::optional<int> value = std::nullopt) {
    FeedbackMessagePtr feedback;
    if (value) {
      feedback = std::make_shared<FeedbackMessage>();
      feedback->feedback_value = value;
    }
    return MessageReadInfoDataModel::initWithContact(contact(name, name), feedback);
  };
  auto order = [](const MessageInfoModel::Rows& rows) {
    QStringList out;
    for (const auto& r : ReadMessageDataUtility::sortMessageReadInfoByDisplaynameWithSource(rows))
      out << r->displayName;
    return out;
  };
  EXPECT_EQ(order({row("bob"), row("Alice"), row("alice")}), (QStringList{"Alice", "alice", "bob"}));
  EXPECT_EQ(order({row("bob"), row("alice"), row("Alice")}), (QStringList{"alice", "Alice", "bob"}));
  EXPECT_EQ(order({row("bob"), row("Alice"), row("zed", 2), row("alice")}),
            (QStringList{"zed", "Alice", "alice", "bob"}));
  // Taken back (4) and zero are not live; code points, not the locale: "Émile" (E + accent) after "Eve".
  EXPECT_EQ(order({row("zoe", 4), row("yan", 0), row(QString::fromUtf8("\xc3\x89mile")), row("Eve")}),
            (QStringList{"Eve", QString::fromUtf8("\xc3\x89mile"), "yan", "zoe"}));
}

TEST_F(MessageInfoModelTest, ComputesOffTheGuiThreadAndDeliversOnlyTheLatestBinding) {
  react(false, 7001, "peer", 2, 10);
  auto delegate = std::make_shared<RecordingDelegate>();
  const auto model = modelFor(chatFrom(accountName, 2), false, roomWith(contact("peer")));
  model->delegate = delegate;
  QList<QStringList> delivered;
  bool onMain = false;
  model->messageDatasUpdate = [&](const MessageInfoModel::Rows& read, const MessageInfoModel::Rows& unread) {
    onMain = QThread::currentThread() == qApp->thread();
    delivered << (names(read) + QStringList{"|"} + names(unread));
  };
  model->getMessageInfoDatas();
  // Bound again at once: the first computation's rows are another message's and are dropped.
  const ChatPtr second = chatFrom(accountName, 4);
  second->global_id = 7002;
  model->chat = second;
  model->globalId = 7002;
  model->getMessageInfoDatas();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !delivered.isEmpty(); }));
  testsupport::spinUntil([] { return false; }, 200);
  ASSERT_EQ(delivered.size(), 1);
  EXPECT_EQ(delivered[0], (QStringList{accountName, "peer", "|"}));
  EXPECT_TRUE(onMain);
  std::lock_guard lock(delegate->mutex);
  EXPECT_FALSE(delegate->onMainThread);

  // Without a global id nothing starts.
  model->globalId.reset();
  model->getMessageInfoDatas();
  testsupport::spinUntil([] { return false; }, 100);
  EXPECT_EQ(delivered.size(), 1);
}
