// The chat-room settings model on a signed-in account without a running engine: what a new delete
// time does to the record, the chat, the stored messages and the clear job; the two switches; the
// wallpaper lookup.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

#include "ChatRoomTestSupport.h"
#include "ChatTestSupport.h"
#include "common/TestSupport.h"
#include "core/database/MessageHooks.h"
#include "core/engine/IMManager.h"
#include "core/groups/GroupInfo.h"
#include "core/groupsettings/AnonymousChatroomSettingModel.h"
#include "core/groupsettings/GroupSettingsNames.h"
#include "core/rooms/Contact.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/NetworkClock.h"
#include "platform/NotificationCenter.h"

namespace {

using groupsettings::kKeepForeverSeconds;

// A fixed id lets the tests read the group back and predict the name its clear job carries,
// "g-4242". Since group() inserts this id explicitly, a test that calls it more than once deletes
// the earlier row first.
constexpr qint64 kGroupId = 4242;

// Collects the notifications of one name for as long as the object lives. The observer's lambda
// holds this, so keep the object as a local and do not copy it. The destructor body removes the
// observer before the seen list is destroyed, so no later post can reach a dead list.
class Posted {
 public:
  explicit Posted(const QString& name) {
    token_ = platform::NotificationCenter::defaultCenter().addObserver(
        name, {}, nullptr, [this](const platform::Notification& n) { seen.append(n); });
  }
  ~Posted() { platform::NotificationCenter::defaultCenter().removeObserver(token_); }
  QList<platform::Notification> seen;

 private:
  platform::NotificationCenter::ObserverToken token_ = 0;
};

class ChatroomSettingModelTest : public roomtest::ChatRoomTest {
 protected:
  // Reads the contact back by id instead of building one, so the model gets a stored record whose
  // contactId is set; the tests dereference that id.
  ContactPtr contact(const QString& name) {
    const qint64 id = addContact(name);
    return Contact::readByContactDBId(id);
  }
  // A null background is stored as SQL NULL, while an empty but non-null string would be stored as
  // text. Columns not named here, the delete time and both switches among them, keep the table's
  // defaults.
  GroupInfoPtr group(const QString& background = QString()) {
    inDB([&](database::Connection& db) {
      EXPECT_TRUE(db.executeUpdate(
          QStringLiteral("INSERT INTO GroupInfo (id, group_name, member_list, relation, type, show, last_msg_id, "
                         "background_file_name) VALUES (?, 'Team', '[]', 1, 0, 1, -1, ?)"),
          {kGroupId, background.isNull() ? QVariant() : QVariant(background)}));
    });
    return GroupInfo::readByGroupID(kGroupId);
  }
  // The same moment goes into time and server_time, so the age of the message does not depend on
  // which of the two is compared. The new id is taken within the same inDB call as the insert.
  qint64 addGroupMessage(double time) {
    qint64 id = 0;
    inDB([&](database::Connection& db) {
      EXPECT_TRUE(db.executeUpdate(
          QStringLiteral("INSERT INTO GroupMessage (group_id, msg_type, show, time, server_time, read_count, status, "
                         "owner, msg) VALUES (?, 0, 1, ?, ?, 1, 2, 'bob', '{}')"),
          {kGroupId, time, time}));
      id = db.lastInsertRowId();
    });
    return id;
  }
  // A payload that is not valid JSON yields an empty object and not a skipped row, so the size of
  // the list still equals the number of stored jobs.
  QList<QJsonObject> clearJobs() {
    QList<QJsonObject> jobs;
    inDB([&](database::Connection& db) {
      database::ResultSet rs =
          db.executeQuery(QStringLiteral("SELECT payload FROM UnFinishedControl WHERE control_type = 73"), {});
      while (rs.next())
        jobs.append(QJsonDocument::fromJson(rs.stringForColumn(QStringLiteral("payload")).toUtf8()).object());
      rs.close();
    });
    return jobs;
  }
  // The delete-time notices of a table: (send status, text) of each.
  QList<QPair<int, QString>> notices(const char* table) {
    QList<QPair<int, QString>> out;
    inDB([&](database::Connection& db) {
      // A table name cannot be a bound parameter, so it is put into the statement as text; callers
      // pass literals.
      database::ResultSet rs = db.executeQuery(
          QStringLiteral("SELECT status, msg FROM %1 WHERE msg_type = 4").arg(QLatin1String(table)), {});
      while (rs.next())
        out.append({rs.intForColumn(QStringLiteral("status")), rs.stringForColumn(QStringLiteral("msg"))});
      rs.close();
    });
    return out;
  }
  // Network time in seconds. Tests take it once before the call and compare the cut-off with a
  // tolerance, because time passes before the job is written.
  static double now() { return platform::NetworkClock::sharedNetworkClock().networkDate(); }

  AnonymousChatroomSettingModel model;
};

TEST_F(ChatroomSettingModelTest, NewDeleteTimeForAChatNotesClearsRedatesAndQueuesTheCutOff) {
  const ContactPtr peer = contact(QStringLiteral("carol"));
  ASSERT_TRUE(peer);
  const qint64 roomId = addRoom(*peer->contactId(), 0);
  const double t = now();
  // With a delete time of 3600 the cut-off is t - 3600: the message sent at t - 7200 lies before
  // it, and the one sent at t - 600 after it.
  roomtest::Msg message;
  message.room = roomId;
  message.time = t - 7200;
  const qint64 old = addMessage(message);
  message.time = t - 600;
  const qint64 recent = addMessage(message);
  model.room = peer;
  // Must be registered before updateDeleteTime, or a notification posted during the call would be
  // missed.
  Posted posted(groupsettings::kUpdateDeleteTimeNotification);
  bool done = false;

  model.updateDeleteTime(3600, [&] { done = true; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return done; }, 10000));

  // A fresh read shows that the time reached the table and not just the object held in model.room.
  EXPECT_EQ(Contact::readByContactDBId(peer->contactId())->msgDeleteTime, 3600);
  const auto written = notices("Message");
  ASSERT_EQ(written.size(), 1);
  EXPECT_EQ(written.first().first, groupsettings::kDeleteTimeNoticeStatus);
  EXPECT_EQ(QJsonDocument::fromJson(written.first().second.toUtf8()).object(), (QJsonObject{{"value", 3600}}));
  EXPECT_EQ(messageColumn(old, "msg_type").toInt(), 401) << "older than the cut-off";
  // A cleared message keeps its row: it is marked with type 401 and hidden, which is why its
  // columns can still be read here.
  EXPECT_EQ(messageColumn(old, "show").toInt(), 0);
  EXPECT_NE(messageColumn(recent, "msg_type").toInt(), 401);
  // The due date counts from the message's own time, not from the moment of the change: sent 600
  // seconds ago with a limit of 3600, it falls due 3000 seconds after t.
  EXPECT_NEAR(messageColumn(recent, "duedate").toDouble(), t - 600 + 3600, 1.0);

  // Stored for the account although no engine runs, carrying the cut-off as a moment.
  const auto jobs = clearJobs();
  ASSERT_EQ(jobs.size(), 1);
  // A one-to-one chat is named "p-" plus the account name, whereas a group is named "g-" plus its
  // id.
  EXPECT_EQ(jobs.first().value("chatroomNames").toArray(), (QJsonArray{"p-carol"}));
  // Milliseconds: for t = 2000000000 the value would be 1999996400000. The tolerance of 5000
  // allows five seconds between reading t and computing the cut-off.
  EXPECT_NEAR(jobs.first().value("clientTimeMs").toDouble(), (t - 3600) * 1000.0, 5000.0);

  ASSERT_EQ(posted.seen.size(), 1);
  const QVariantMap object = posted.seen.first().object.toMap();
  // The id in the notification is the contact's, not that of the room.
  EXPECT_EQ(object.value("id").toLongLong(), *peer->contactId());
  EXPECT_EQ(object.value("timer").toLongLong(), 3600);
}

TEST_F(ChatroomSettingModelTest, NewDeleteTimeForAGroupWorksOnItsOwnTables) {
  const GroupInfoPtr team = group();
  ASSERT_TRUE(team);
  const double t = now();
  // One day is 86400 seconds, so this message is 13600 seconds past the cut-off, while the next
  // one still has 86390 seconds left.
  const qint64 old = addGroupMessage(t - 100000);
  const qint64 recent = addGroupMessage(t - 10);
  model.room = team;
  bool done = false;

  model.updateDeleteTime(86400, [&] { done = true; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return done; }, 10000));

  EXPECT_EQ(GroupInfo::readByGroupID(kGroupId)->msgDeleteTime, 86400);
  ASSERT_EQ(notices("GroupMessage").size(), 1);
  // Guards against a group's notice landing in the table of one-to-one chats.
  EXPECT_TRUE(notices("Message").isEmpty());
  EXPECT_EQ(value("SELECT msg_type FROM GroupMessage WHERE id = ?", {old}).toInt(), 401);
  EXPECT_NEAR(value("SELECT duedate FROM GroupMessage WHERE id = ?", {recent}).toDouble(), t - 10 + 86400, 1.0);
  const auto jobs = clearJobs();
  ASSERT_EQ(jobs.size(), 1);
  EXPECT_EQ(jobs.first().value("chatroomNames").toArray(), (QJsonArray{QStringLiteral("g-%1").arg(kGroupId)}));
  EXPECT_NEAR(jobs.first().value("clientTimeMs").toDouble(), (t - 86400) * 1000.0, 5000.0);
}

// Open chats of the group drop the rows the new time cleared: each is announced as removed, and
// only those.
TEST_F(ChatroomSettingModelTest, NewDeleteTimeForAChatTellsOpenChatsOfTheClearedRows) {
  const ContactPtr peer = contact(QStringLiteral("dave"));
  ASSERT_TRUE(peer);
  const qint64 roomId = addRoom(*peer->contactId(), 0);
  const double t = now();
  roomtest::Msg message;
  message.room = roomId;
  message.time = t - 7200;
  const qint64 old = addMessage(message);
  message.time = t - 600;
  addMessage(message);
  // The engine's hub, made at its first use, would replace the fake one during the call.
  (void)IMManager::instance();
  auto hub = std::make_shared<chattest::FakeHub>();
  // The hub is global, so the current one is kept and put back right after the wait. That happens
  // before ASSERT_TRUE(finished), since a failing ASSERT returns at once and would leave the fake
  // in place for later tests.
  const std::shared_ptr<MessageUpdateHub> before = MessageHooks::messageUpdateHub();
  MessageHooks::setMessageUpdateHub(hub);
  model.room = peer;
  bool done = false;
  model.updateDeleteTime(3600, [&] { done = true; });
  const bool finished = testsupport::spinUntil([&] { return done; }, 10000);
  MessageHooks::setMessageUpdateHub(before);
  ASSERT_TRUE(finished);

  std::lock_guard lock(hub->mutex);
  QList<qint64> removed;
  // A removal is a post of type 2 that carries a record. A record without an id is listed as 0,
  // which makes the comparison below fail instead of dereferencing an empty optional.
  for (const chattest::FakeHub::Post& post : hub->posts)
    if (post.type == 2 && post.record) removed.append(post.record->chatId().value_or(0));
  EXPECT_EQ(removed, QList<qint64>{old});
}

TEST_F(ChatroomSettingModelTest, NewDeleteTimeForAGroupTellsOpenChatsOfTheClearedRows) {
  const GroupInfoPtr team = group();
  ASSERT_TRUE(team);
  const double t = now();
  const qint64 old = addGroupMessage(t - 100000);
  // Two rows lie past the cut-off here, so announcing just one of them would fail the test.
  const qint64 older = addGroupMessage(t - 200000);
  addGroupMessage(t - 10);
  // The engine's hub, made at its first use, would replace the fake one during the call.
  (void)IMManager::instance();
  auto hub = std::make_shared<chattest::FakeHub>();
  const std::shared_ptr<MessageUpdateHub> before = MessageHooks::messageUpdateHub();
  MessageHooks::setMessageUpdateHub(hub);
  model.room = team;
  bool done = false;
  model.updateDeleteTime(86400, [&] { done = true; });
  const bool finished = testsupport::spinUntil([&] { return done; }, 10000);
  MessageHooks::setMessageUpdateHub(before);
  ASSERT_TRUE(finished);

  std::lock_guard lock(hub->mutex);
  QList<qint64> removed;
  for (const chattest::FakeHub::Post& post : hub->posts)
    if (post.type == 2 && post.record) removed.append(post.record->chatId().value_or(0));
  // The order of the announcements is left open. After sorting, old comes before older because it
  // was inserted first and has the smaller id, although its time is the later one.
  std::sort(removed.begin(), removed.end());
  EXPECT_EQ(removed, (QList<qint64>{old, older}));
}

TEST_F(ChatroomSettingModelTest, KeepingForeverClearsNothingAndSendsTheKeepForeverMark) {
  const GroupInfoPtr team = group();
  // Ten years is 315360000 seconds, so treating 0 as a real delete time would clear this message.
  const qint64 old = addGroupMessage(now() - 10 * 365 * 86400.0);
  model.room = team;
  // Both values mean keeping forever, and both run against the same message, which has to survive
  // each round.
  for (qint64 seconds : {kKeepForeverSeconds, qint64(0)}) {
    SCOPED_TRACE(seconds);
    bool done = false;
    model.updateDeleteTime(seconds, [&] { done = true; });
    ASSERT_TRUE(testsupport::spinUntil([&] { return done; }, 10000));
    EXPECT_NE(value("SELECT msg_type FROM GroupMessage WHERE id = ?", {old}).toInt(), 401);
  }
  // The mark is the constant itself in milliseconds, with no current time in it. This checks the
  // value in whatever jobs were queued, not how many there are.
  for (const QJsonObject& job : clearJobs())
    EXPECT_EQ(job.value("clientTimeMs").toDouble(), kKeepForeverSeconds * 1000.0);
  // Gives 1999992800000, which needs 64 bits; the LL suffix keeps the multiplication from being
  // done in int.
  EXPECT_EQ(AnonymousChatroomSettingModel::clearJobTimeMs(2000000000.0, 7200), (2000000000LL - 7200) * 1000);
}

TEST_F(ChatroomSettingModelTest, WithoutAConversationNothingHappens) {
  Posted posted(groupsettings::kUpdateDeleteTimeNotification);
  bool done = false;
  model.updateDeleteTime(3600, [&] { done = true; });
  model.setIsMute(true);
  // Without a room the completion is not called, so there is nothing to wait for. Draining lets
  // queued work finish before the checks that nothing changed.
  ASSERT_TRUE(testsupport::drain());
  EXPECT_FALSE(done);
  EXPECT_TRUE(posted.seen.isEmpty());
  EXPECT_FALSE(model.isMute());
  // No room reads as false, unlike a new contact, for which isSendRead() is true.
  EXPECT_FALSE(model.isSendRead());
  EXPECT_TRUE(clearJobs().isEmpty());
}

TEST_F(ChatroomSettingModelTest, SwitchesWriteTheirColumns) {
  const ContactPtr peer = contact(QStringLiteral("dave"));
  model.room = peer;
  EXPECT_TRUE(model.isSendRead());
  model.setIsSendRead(false);
  model.setIsMute(true);
  // The getters show the new values at once; the stored columns are checked after the drain.
  EXPECT_FALSE(model.isSendRead());
  EXPECT_TRUE(model.isMute());
  ASSERT_TRUE(testsupport::drain());
  const ContactPtr stored = Contact::readByContactDBId(peer->contactId());
  // The column holds the opposite of the switch: isSendRead false is stored as noRead true.
  EXPECT_TRUE(stored->noRead);
  EXPECT_TRUE(stored->mute);

  // Assigning another room redirects the same setters, now to the group's row.
  model.room = group();
  model.setIsMute(true);
  model.setIsSendRead(true);
  ASSERT_TRUE(testsupport::drain());
  EXPECT_TRUE(GroupInfo::readByGroupID(kGroupId)->mute);
  EXPECT_FALSE(GroupInfo::readByGroupID(kGroupId)->noRead);
}

TEST_F(ChatroomSettingModelTest, WallpaperComesFromTheMediaFolderThenTheCache) {
  QImage picture(8, 8, QImage::Format_RGB32);
  picture.fill(Qt::red);
  const QString name = QStringLiteral("chosen_wallpaper.png");
  // Saved straight to the file path, so the first load has to find the picture on disk. PNG is
  // lossless, which allows the exact colour check.
  ASSERT_TRUE(picture.save(DNMRMediaFileManager::getFilePathByFileName(name), "PNG"));
  model.room = group(name);
  QList<QImage> shown;
  model.didLoadWallpaper = [&](const QImage& image) { shown.append(image); };

  model.loadBackgroundImage();
  ASSERT_TRUE(testsupport::spinUntil([&] { return shown.size() == 1; }, 10000));
  EXPECT_EQ(shown.first().pixelColor(0, 0), QColor(Qt::red));
  // With the file gone, the second load can succeed only from memory.
  QFile::remove(DNMRMediaFileManager::getFilePathByFileName(name));
  model.loadBackgroundImage();
  ASSERT_TRUE(testsupport::spinUntil([&] { return shown.size() == 2; }, 10000)) << "kept in the memory cache";
  // The manager is a shared instance that outlives the test, so the cached picture is taken out
  // again.
  DNMRMediaFileManager::instance().removeImageForKey(name);
}

TEST_F(ChatroomSettingModelTest, NoOrUnsafeWallpaperNameTellsNothing) {
  bool told = false;
  model.didLoadWallpaper = [&](const QImage&) { told = true; };
  // Three ways to have no picture: no name at all, a path that climbs out of the media folder, and
  // a plain name without a file.
  for (const QString& name : {QString(), QStringLiteral("../../outside.png"), QStringLiteral("missing.png")}) {
    SCOPED_TRACE(name.toStdString());
    inDB([](database::Connection& db) { db.executeUpdate(QStringLiteral("DELETE FROM GroupInfo"), {}); });
    model.room = group(name);
    model.loadBackgroundImage();
    // A callback that came late would still be counted in told, because the queued work of each
    // round is finished before the next begins.
    ASSERT_TRUE(testsupport::drain());
  }
  EXPECT_FALSE(told);
}

}  // namespace
