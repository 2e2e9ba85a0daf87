// A group made by one person with another, each client in a process of its own: the new member's
// chat list lists the group with its unread count as its messages arrive and the messages notify,
// and a fresh sign-in of that member on another computer lists the group with the same count.
#include <QJsonDocument>
#include <mutex>

#include "RemoteControlEndToEndSupport.h"
#include "core/chatlist/ChatListData.h"
#include "core/engine/IMManagerKeys.h"
#include "core/foundation/NotificationNames.h"
#include "core/notifications/NotificationManager.h"
#include "core/receiving/ReceiveNotifications.h"
#include "core/rooms/Contact.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

using namespace remotee2e;
using grouptest::kShareVariable;

namespace {

const QString kTitle = QStringLiteral("Weekend trip");
const QString kFirst = QStringLiteral("hello alice");
const QString kMention = QStringLiteral("@all see you there");

// The account's "All" list as the chat list loads it: the group's row, null when it is not there.
GroupInfoPtr listedGroup(const QString& account, qint64 groupId) {
  for (const chatlist::ChatListRow& row : chatlist::getAllChats(account, chatlist::ChatListOptions{})) {
    const GroupInfoPtr group = chatlist::rowGroup(row);
    if (group && group->groupId == groupId) return group;
  }
  return nullptr;
}

// The unread count of the "All" filter, which the tab badge shows.
qint64 allUnread(const QString& account) {
  const QList<TagModelPtr> tags = chatlist::buildTagEntries(account, chatlist::ChatListOptions{});
  chatlist::getTagUnreadCount(tags, account);
  return tags.isEmpty() ? -1 : tags.first()->unreadCount;
}

// The group's row once the list shows it with `unread` unread messages; null after the time-out.
GroupInfoPtr waitForListedGroup(const QString& account, qint64 groupId, qint64 unread) {
  GroupInfoPtr group;
  testsupport::spinUntil(
      [&] {
        group = listedGroup(account, groupId);
        return group && group->badge == unread;
      },
      60000);
  return group && group->badge == unread ? group : nullptr;
}

// What the hub and the desktop notifications said about groups: "arrived <group id>" for each
// announcement of arrived group rows, "notified <title>: <body>" for each notification.
class Heard {
 public:
  Heard() {
    token_ = platform::NotificationCenter::defaultCenter().addObserver(
        foundation::kMessageIncomingMultiNotification, QVariant(), nullptr, [this](const platform::Notification& n) {
          if (const auto group = n.userInfo.value(engine::hub::kRoomKey).value<GroupInfoPtr>())
            add(QStringLiteral("arrived %1").arg(group->groupId.value_or(0)));
        });
    NotificationManager::setDelivererForTesting([this](const NotificationManager::UserNotification& note) {
      add(QStringLiteral("notified %1: %2").arg(note.title, note.informativeText));
    });
  }
  ~Heard() {
    NotificationManager::setDelivererForTesting({});
    platform::NotificationCenter::defaultCenter().removeObserver(token_);
  }
  QStringList lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  int count(const QString& prefix) const {
    int n = 0;
    for (const QString& line : lines())
      if (line.startsWith(prefix)) ++n;
    return n;
  }

 private:
  void add(const QString& line) {
    std::lock_guard lock(mutex_);
    lines_ << line;
  }
  platform::NotificationCenter::ObserverToken token_{};
  mutable std::mutex mutex_;
  QStringList lines_;
};

class NewGroupConversation : public RemoteControlConversation {
 protected:
  void SetUp() override {
    NotificationManager::install();
    RemoteControlConversation::SetUp();
  }
  void TearDown() override {
    RemoteControlConversation::TearDown();
    receiving::ReceiveNotifications::setScheduler({});
  }
};

}  // namespace

TEST_F(NewGroupConversation, AGroupAPersonIsAddedToIsListedWithItsUnreadCountAndNotifiesAgainOnAFreshSignIn) {
  const Heard heard;
  QProcess* bobProcess = startPeer(QStringLiteral("NewGroupPeer.Bob"));
  ASSERT_TRUE(share().waitForMark(QStringLiteral("sent"), 120000));
  const qint64 groupId = share().readMark(QStringLiteral("sent")).value("id").toInteger();
  ASSERT_GT(groupId, 0);

  // Nothing but what the client does on its own brings the group in.
  const GroupInfoPtr listed = waitForListedGroup(alice.name, groupId, 2);
  ASSERT_TRUE(listed) << "alice's chat list holds no row of the group with its two unread messages";
  EXPECT_EQ(listed->groupName, kTitle);
  EXPECT_EQ(allUnread(alice.name), 2) << "the tab badge counts what the list shows";
  // The chat list's live update hears of the group's messages.
  EXPECT_TRUE(testsupport::spinUntil(
      [&] { return heard.count(QStringLiteral("arrived %1").arg(groupId)) > 0 && heard.count("notified ") == 2; },
      10000))
      << heard.lines().join('\n').toStdString();
  share().mark(QStringLiteral("listed"));
  peertest::expectPassed(peertest::finishPeer(*bobProcess));

  // A fresh sign-in on another computer: a new database, keychain and settings, the same account.
  conversationtest::bringDown();
  peertest::removeDatabaseOf(alice.name);
  platform::UserDefaults::standard().reset();
  ASSERT_TRUE(conversationtest::bringUp(
      alice, testsupport::freshDir(QStringLiteral("alice-again-keychain")) + QStringLiteral("/keychain.json")));
  const GroupInfoPtr again = waitForListedGroup(alice.name, groupId, 2);
  ASSERT_TRUE(again) << "a fresh sign-in does not list the group with its two unread messages";
  EXPECT_EQ(again->groupName, kTitle);
  EXPECT_EQ(allUnread(alice.name), 2);
}

// Bob makes the group with alice and writes to it twice, the second time to everybody.
TEST(NewGroupPeer, Bob) {
  const Share share = Share::read(kShareVariable);
  if (share.deployment.isEmpty()) GTEST_SKIP() << "runs only as a child of the new-group conversation test";
  ASSERT_TRUE(bringUpChild(share, QStringLiteral("bob")));

  GroupIMManager::CreateGroupOptions options;
  options.title = kTitle;
  auto alice = std::make_shared<Contact>();
  alice->accountName = QStringLiteral("alice");
  options.invitees << alice;
  auto made = std::make_shared<std::atomic<qint64>>(0);
  GroupIMManager::instance().createGroupWithTitle(
      options, std::nullopt, false, [made](qint64 code, const GroupInfoPtr& group, const QString&, int) {
        *made = code == GroupIMManager::kMembershipSuccess && group ? group->groupId.value_or(-1) : -1;
      });
  ASSERT_TRUE(testsupport::spinUntil([&] { return *made != 0; }, 30000));
  const qint64 groupId = *made;
  ASSERT_GT(groupId, 0) << "the group was not made";
  // Written at once, as a person does, while the creator's own copy of the key may still be on its
  // way with the group data.
  for (const QString& text : {kFirst, kMention}) {
    GroupIMManager::instance().sendMessage(text, groupId);
    ASSERT_TRUE(testsupport::spinUntil(
        [&] {
          const GroupChatPtr row = grouptest::findGroupText(QStringLiteral("bob"), text);
          return row && row->global_id.value_or(0) > 0;
        },
        30000))
        << "the service did not take " << text.toStdString();
  }
  share.mark(QStringLiteral("sent"), QJsonDocument(QJsonObject{{"id", groupId}}).toJson());
  EXPECT_TRUE(share.waitForMark(QStringLiteral("listed"), 120000));
  conversationtest::bringDown();
}
