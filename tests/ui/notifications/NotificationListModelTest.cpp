// The list's assembly: which rows are listed, with which person, group, message and name; the
// caches; marking read; delivery on the GUI thread.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include "NotificationListTestSupport.h"
#include "core/settings/AccountPreferenceManager.h"

namespace {

using namespace notiflisttest;
namespace nt = notificationtype;

// The tests fill the tables, let a model assemble its entries and compare the result. Each builds
// a model of its own, so groups cached by one model can't colour the next.
class NotificationListModelTest : public NotificationListFixture {
 protected:
  // Finds the first entry stored under this sender, or null if none is listed. For a joined group
  // the sender is the group's name.
  NotificationInfoPtr entryOf(const QList<NotificationInfoPtr>& entries, const QString& sender) {
    for (const NotificationInfoPtr& info : entries) {
      if (info->notificationMessage->sender == sender) return info;
    }
    return nullptr;
  }
};

// Twelve rows are stored and six are listed. The others fall out because their kind isn't shown,
// or because the contact or group they need isn't there.
TEST_F(NotificationListModelTest, WhichKindsAreListed) {
  addContact("carol", "Carol C", 31);
  // Carol has one name as a contact and another as a member, so the entry shows which one was
  // taken.
  addGroup(500, "Team", {{"carol", "Carol in team", 31}});
  addRow(nt::kAnnouncementNotice, "notice801", 1, 0, "{}");
  addRow(nt::kAnnouncementNotice802, "notice802", 2, 0);
  addRow(nt::kPostEvent704, "event704", 3, 0);
  addRow(900, "event900", 4, 0);
  addRow(nt::kContactAdded, "carol", 0, 0, QString(), 61);
  // No contact row exists for this sender, so there is nobody to show as added.
  addRow(nt::kContactAdded, "nobody", 0, 0);
  addRow(nt::kGroupJoined, "Team", 0, 500);
  // Group 777 was never stored, so this row has no group to name.
  addRow(nt::kAnonymousGroupJoined, "Gone", 0, 777);
  addRow(nt::kKanbanShared, "carol", 5, 500, QString(), 62);  // stored with a group: not listed
  addRow(nt::kKanbanShared, "carol", 6, 0, json({{"kanbanTitle", "Plan"}}), 63);
  addRow(nt::kKanbanExecutor, "carol", 7, 500, json({{"cardTitle", "Card"}}), 64);
  addRow(nt::kKanbanExecutor, "carol", 8, 501, QString(), 65);  // group not here
  NotificationListModel model;
  const QList<NotificationInfoPtr> entries = assemble(model);
  QStringList listed;
  for (const NotificationInfoPtr& info : entries) {
    listed << QStringLiteral("%1/%2").arg(info->notificationMessage->type).arg(info->notificationMessage->sender);
  }
  // The last number given to addRow sets the order: 4/carol was stored before 5/Team but carries
  // 61, so it comes after the rows without a number, and 63 and 64 follow.
  EXPECT_EQ(listed, (QStringList{"801/notice801", "802/notice802", "5/Team", "4/carol", "908/carol", "905/carol"}));
  const NotificationInfoPtr joined = entryOf(entries, "Team");
  ASSERT_TRUE(joined && joined->groupInfo);
  EXPECT_EQ(joined->groupInfo->groupName, "Team");
  // The executor row has the highest number and so comes last. Its name is the member's, while its
  // contact is Carol's own.
  const NotificationInfoPtr card = entries.last();
  ASSERT_TRUE(card->groupInfo && card->contact);
  EXPECT_EQ(card->senderDisplayName, "Carol in team");
  EXPECT_EQ(card->contact->userId, 31);

  NotificationListModel emptyModel;
  inDB([](database::Connection& db) { db.executeUpdate(QStringLiteral("DELETE FROM NotificationMessage")); });
  EXPECT_TRUE(assemble(emptyModel).isEmpty());
}

TEST_F(NotificationListModelTest, MentionsAndReactionsNeedTheirMessage) {
  addContact("dave", "Dave", 41);
  addGroup(600, "Crew", {{"dave", "Dave in crew", 41}, {self(), "Me", 1}});
  // In this group the user goes by ghost-me. A message from that name has to count as the user's
  // own, though it differs from the account name.
  addGroup(601, "Masks", {{"dave", "Masked Dave", 41}}, 1, "ghost-me");
  addGroupChat(100, 600, "dave");      // someone else's message
  addGroupChat(101, 600, self());      // the user's own
  addGroupChat(102, 601, "ghost-me");  // own, under the anonymous name
  addChat(200, "dave");
  addChat(201, self());
  struct Case {
    const char* what;
    int type;
    qint64 globalId;
    qint64 groupId;
    bool listed;
  };
  // Both kinds need their message to be stored, but they take opposite sides: a mention is dropped
  // if the user wrote the message, a reaction if somebody else did. Reacting to message 100 by
  // dave is therefore hidden, and to 101 by the user shown.
  const Case cases[] = {
      {"group mention", nt::kMention, 100, 600, true},
      {"group mention of a deleted message", nt::kMention, 999, 600, false},
      {"mention in a message of the user's own", nt::kMention, 101, 600, false},
      {"one-to-one mention", nt::kMention, 200, 0, true},
      {"reaction to the user's own group message", nt::kReaction, 101, 600, true},
      {"reaction to someone else's message", nt::kReaction, 100, 600, false},
      {"reaction to the user's own message in an anonymous group", nt::kReaction, 102, 601, true},
      {"one-to-one reaction to the user's message", nt::kReaction, 201, 0, true},
      {"one-to-one reaction to the peer's message", nt::kReaction, 200, 0, false},
  };
  for (const Case& c : cases) {
    // Emptying the table for each case leaves a single row, so a count of 1 or 0 tells whether
    // this very case is listed.
    inDB([](database::Connection& db) { db.executeUpdate(QStringLiteral("DELETE FROM NotificationMessage")); });
    addRow(c.type, "dave", c.globalId, c.groupId, QStringLiteral("2"));
    NotificationListModel model;
    const QList<NotificationInfoPtr> entries = assemble(model);
    ASSERT_EQ(entries.size(), c.listed ? 1 : 0) << c.what;
    if (!c.listed) continue;
    const NotificationInfo& info = *entries[0];
    // A row with a group must bring the group and its message; one without must bring the
    // one-to-one message instead.
    if (c.groupId > 0) {
      ASSERT_TRUE(info.groupInfo && info.groupChat) << c.what;
      // The name in the group wins over the contact's name Dave, and the masked name in group 601
      // must not be replaced by the real one.
      EXPECT_EQ(info.senderDisplayName, c.groupId == 600 ? "Dave in crew" : "Masked Dave") << c.what;
      EXPECT_EQ(info.contact->accountName, "dave") << c.what;
    } else {
      ASSERT_TRUE(info.chat) << c.what;
      EXPECT_EQ(*info.chat->global_id, c.globalId) << c.what;
      EXPECT_EQ(info.senderDisplayName, "Dave") << c.what;
    }
  }
}

TEST_F(NotificationListModelTest, PostEventsFollowTheirCreatorAndRoom) {
  addContact("erin", "Erin", 51);
  addContact("frank", "Frank", 52, false);  // not a friend
  addGroup(700, "Club", {});
  // A null room leaves roomId out of the content entirely, which is a different case from room
  // "0". The shown name is made from the account, so erin becomes erin-shown.
  const auto like = [](const QString& creator, const QString& room) {
    QJsonObject content{{"likeCreatorName", creator}, {"likeDisplayName", creator + "-shown"}, {"likePhotoKey", ""}};
    if (!room.isNull()) content.insert("roomId", room);
    return json(content);
  };
  addRow(nt::kPostLike, "erin", 1, 0, like("erin", "0"), 10);
  addRow(nt::kPostLike, self(), 2, 0, like(self(), "0"), 11);    // the user's own like
  addRow(nt::kPostLike, "erin", 3, 0, like("erin", "700"), 12);  // a group that is here
  addRow(nt::kPostLike, "erin", 4, 0, like("erin", "701"), 13);  // a group that is not
  addRow(nt::kPostLike, "frank", 5, 0, like("frank", "1"), 14);
  // This room isn't a number, and the creator has no contact row; with the friends filter off the
  // row is still listed.
  addRow(nt::kPostLike, "zed", 6, 0, like("zed", "7-9"), 15);  // no contact row
  addRow(nt::kPostLike, "erin", 7, 0, like("erin", QString()), 16);

  NotificationListModel everyone;
  everyone.setFriendsOnly(false);
  QList<NotificationInfoPtr> entries = assemble(everyone);
  QList<qint64> ids;
  for (const auto& info : entries) ids << *info->notificationMessage->global_id;
  // Of the seven rows, 2 falls out as the user's own like and 4 because group 701 isn't stored.
  EXPECT_EQ(ids, (QList<qint64>{1, 3, 5, 6, 7}));
  EXPECT_FALSE(entries[0]->groupInfo) << "a moment has no group";
  ASSERT_TRUE(entries[1]->groupInfo);
  EXPECT_EQ(*entries[1]->groupInfo->groupId, 700);
  EXPECT_FALSE(entries[0]->contact) << "post entries carry no contact";
  // The contact's name wins over erin-shown, the name in the content.
  EXPECT_EQ(entries[0]->senderDisplayName, "Erin");
  EXPECT_EQ(entries[3]->senderDisplayName, "zed-shown") << "no better name than the account: the content's name";

  NotificationListModel friendsOnly;
  friendsOnly.setFriendsOnly(true);
  ids.clear();
  for (const auto& info : assemble(friendsOnly)) ids << *info->notificationMessage->global_id;
  // The filter removes 5, whose creator is a contact but no friend, and 6, whose creator isn't a
  // contact at all.
  EXPECT_EQ(ids, (QList<qint64>{1, 3, 7})) << "only friends' post events";
}

TEST_F(NotificationListModelTest, RemindersFindTheirMessages) {
  addContact("gina", "Gina", 61);
  addGroup(800, "Ops", {{"gina", "Gina at ops", 61}});
  addChat(300, self(), "remember me");
  addGroupChat(301, 800, "gina");
  // Builds the content of an unread reminder: the inner JSON is stored as a string under msg, and
  // the whole is then encoded as base64. The model has to undo both layers to reach topic and
  // messageId.
  const auto unread = [](const QString& topic, qint64 messageId) {
    const QString inner = json({{"topic", topic}, {"messageId", messageId}});
    return QString::fromLatin1(json({{"msg", inner}}).toUtf8().toBase64());
  };
  // The row's own id, 10, and the message's id, 301, differ on purpose: the message must be found
  // through the content.
  addRow(nt::kReminder, "gina", 10, 0, json({{"topic", "chatroom/800"}, {"messageId", 301}}), 10);
  addRow(nt::kReminder, "gina", 11, 0, json({{"topic", "user/gina"}, {"messageId", 300}}), 11);
  addRow(nt::kReminderUnread, "nobody", 12, 0, unread("user/gina", 300), 12);
  // Content that can't be decoded leaves the sender as the last resort. Here that is nobody, so
  // the row is dropped; the next row survives because gina is a contact.
  addRow(nt::kReminderUnread, "nobody", 13, 0, QStringLiteral("not base64 at all!"), 13);
  addRow(nt::kReminderUnread, "gina", 14, 0, QStringLiteral("%%%"), 14);  // unreadable, but a contact
  // A target topic ending in SecretBase turns the entry over to the hideout's contact, whereas the
  // plain topic in the next row keeps the user's own.
  addRow(nt::kRemindMe, self(), 15, 0, json({{"targetTopic", "user/x/SecretBase"}, {"messageId", 300}}), 15);
  addRow(nt::kRemindMe, self(), 16, 0, json({{"targetTopic", "user/gina"}, {"messageId", 300}}), 16);
  // Added after the rows but before the assembly, which is when contacts are looked up.
  addContact("#secretbase_" + self(), "Hideout", 0);

  NotificationListModel model;
  const QList<NotificationInfoPtr> entries = assemble(model);
  QList<qint64> ids;
  for (const auto& info : entries) ids << *info->notificationMessage->global_id;
  EXPECT_EQ(ids, (QList<qint64>{10, 11, 12, 14, 15, 16}));
  const NotificationInfo& group = *entries[0];
  ASSERT_TRUE(group.groupChat && group.groupInfo);
  // The contact in the entry carries the member's name from group 800, not the name Gina from the
  // contact table.
  EXPECT_EQ(group.contact->displayName, "Gina at ops") << "the sender as group member";
  ASSERT_TRUE(entries[1]->chat);
  const NotificationInfo& sent = *entries[2];
  ASSERT_TRUE(sent.chat) << "the decoded content names the message";
  // The stored sender is nobody, but a sent reminder that hasn't been read belongs to the user, so
  // the self contact is put in.
  EXPECT_EQ(sent.contact->accountName, self());
  // The self contact has no row of its own in the table, which its id of -1 shows.
  EXPECT_EQ(sent.contact->contactId(), -1);
  EXPECT_EQ(entries[4]->contact->accountName, "#secretbase_" + self()) << "the personal hideout";
  EXPECT_EQ(entries[5]->contact->accountName, self());
}

// A fired "Remind me" is stored as the receiver writes every fired reminder: type 400 from the
// account itself, which has no contact row of its own. It is listed with the self contact, in a
// one-to-one chat and in a group, and a peer's reminder still needs the peer's contact.
TEST_F(NotificationListModelTest, AFiredRemindMeIsListedWithTheSelfContact) {
  addContact("gina", "Gina", 61);
  addGroup(800, "Ops", {{"gina", "Gina at ops", 61}});
  addChat(300, "gina", "ferry at ten");
  addGroupChat(301, 800, "gina");
  // These topics end in /MessageBox, and the model must still recognise the peer or the group in
  // them: chatroom/800/MessageBox leads to group 800.
  const auto fired = [&](const QString& topic, qint64 messageId) {
    return json({{"type", 400}, {"user_id", self()}, {"topic", topic}, {"self", 1}, {"messageId", messageId}});
  };
  addRow(nt::kReminder, self(), 20, 0, fired("user/gina/MessageBox", 300), 20);
  addRow(nt::kReminder, self(), 21, 0, fired("chatroom/800/MessageBox", 301), 21);
  // Message 300 does exist, so it is the missing contact alone that keeps this row out.
  addRow(nt::kReminder, "stranger", 22, 0, json({{"topic", "user/stranger/MessageBox"}, {"messageId", 300}}), 22);

  NotificationListModel model;
  const QList<NotificationInfoPtr> entries = assemble(model);
  QList<qint64> ids;
  for (const auto& info : entries) ids << *info->notificationMessage->global_id;
  ASSERT_EQ(ids, (QList<qint64>{20, 21})) << "a fired remind-me must be listed; a stranger's reminder not";
  const NotificationInfo& person = *entries[0];
  ASSERT_TRUE(person.contact);
  EXPECT_EQ(person.contact->accountName, self());
  EXPECT_EQ(person.contact->contactId(), -1);
  ASSERT_TRUE(person.chat) << "the reminded message, so that picking the entry opens its chat";
  // 300 is the message's id from the content; the row's own id is 20.
  EXPECT_EQ(*person.chat->global_id, 300);
  const NotificationInfo& group = *entries[1];
  ASSERT_TRUE(group.contact);
  EXPECT_EQ(group.contact->accountName, self());
  EXPECT_TRUE(group.groupChat && group.groupInfo);
}

// Hank is a contact and a member, ivy just a member, which separates the two sources a name can
// come from.
TEST_F(NotificationListModelTest, DeletionsNameTheDeleter) {
  addContact("hank", "Hank", 71);
  addGroup(900, "Hall", {{"hank", "Hank in hall", 71}, {"ivy", "Ivy in hall", 72}});
  addRow(nt::kMessagesDeleted, "hank", 0, 900, "deleted 2 messages", 10);
  addRow(nt::kMessagesDeleted, "ivy", 0, 900, "deleted 1 message", 11);
  addRow(nt::kMessagesDeleted, "hank", 5, 0, "deleted 1 message", 12);
  // Outside a group ivy has neither a contact nor a member name, so the row is dropped and three
  // entries remain.
  addRow(nt::kMessagesDeleted, "ivy", 6, 0, "deleted 1 message", 13);  // one-to-one, no contact
  NotificationListModel model;
  const QList<NotificationInfoPtr> entries = assemble(model);
  ASSERT_EQ(entries.size(), 3);
  EXPECT_EQ(entries[0]->senderDisplayName, "Hank") << "a friend keeps the name the user knows";
  EXPECT_EQ(entries[1]->senderDisplayName, "Ivy in hall") << "anyone else: the name in the group";
  EXPECT_EQ(entries[2]->senderDisplayName, "Hank");
}

TEST_F(NotificationListModelTest, GroupsAreCachedOnlyWhenFound) {
  NotificationListModel model;
  // The miss must not be remembered, because the group may be stored later, as happens in the next
  // step.
  inDB([&](database::Connection& db) { EXPECT_FALSE(model.getGroupBy(950, db)); });
  addGroup(950, "Late", {});
  inDB([&](database::Connection& db) {
    const GroupInfoPtr found = model.getGroupBy(950, db);
    ASSERT_TRUE(found) << "a miss is looked up again";
    // Changes the table behind the model's back. If the cache were skipped, the next call would
    // return Renamed.
    db.executeUpdate(QStringLiteral("UPDATE GroupInfo SET group_name = 'Renamed' WHERE id = 950"));
    EXPECT_EQ(model.getGroupBy(950, db)->groupName, "Late") << "a found group stays as first read";
  });
}

TEST_F(NotificationListModelTest, EntriesArriveOnTheGuiThreadAndReadMarksReachTheTable) {
  addContact("jill", "Jill", 81);
  addRow(nt::kContactAdded, "jill", 0, 0);
  auto model = std::make_shared<NotificationListModel>();
  QList<NotificationInfoPtr> entries;
  bool onGui = false;
  bool done = false;
  // done is set last, so once the wait ends the entries and the thread check are already filled
  // in.
  model->getDataWithCompleteHandler([&](const QList<NotificationInfoPtr>& result) {
    entries = result;
    onGui = QThread::currentThread() == QCoreApplication::instance()->thread();
    done = true;
  });
  ASSERT_TRUE(testsupport::spinUntil([&] { return done; }));
  EXPECT_TRUE(onGui);
  ASSERT_EQ(entries.size(), 1);
  ASSERT_TRUE(entries[0]->notificationMessage->unread);
  // The mark is set on the shared entry at once, so the list can repaint without waiting, and the
  // table follows later. That is why drain comes before the table is read.
  model->readNotification(entries[0]);
  EXPECT_FALSE(entries[0]->notificationMessage->unread) << "read in memory at once";
  ASSERT_TRUE(testsupport::drain());
  // Starts as true, so the check fails if the query below never runs.
  bool unreadInTable = true;
  inDB([&](database::Connection& db) { unreadInTable = NotificationMessage::listAll(db)[0]->unread; });
  EXPECT_FALSE(unreadInTable);

  // Set to 1 first, so the 0 read afterwards proves that the call cleared the count for this
  // account.
  AccountPreferenceManager::instance().setNotificationMessageNew(1, self());
  model->setNotificationMessageUnreadToNO();
  EXPECT_EQ(AccountPreferenceManager::instance().getNotificationMessageNew(self()), 0);
}

}  // namespace
