// The group management model against the service emulator: what each setting sends, the local
// record after status 1, the notifications and callbacks, refusals and replies it must ignore.
#include <gtest/gtest.h>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "GroupManagementServiceFixture.h"
#include "NetworkDrain.h"
#include "core/groupmanage/GroupManagementModel.h"
#include "core/groupmanage/GroupManagementNames.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/NotificationCenter.h"

namespace {

using managetest::kGroup;

// Notifications of one name posted while an instance lives (main thread).
class Posted {
 public:
  // The observer captures this, so the object has to stay where it was built, and the destructor
  // must remove the observer before the list it appends to is gone.
  explicit Posted(const QString& name) {
    token_ = platform::NotificationCenter::defaultCenter().addObserver(
        name, {}, nullptr, [this](const platform::Notification& n) { seen.append(n); });
  }
  ~Posted() { platform::NotificationCenter::defaultCenter().removeObserver(token_); }
  QList<platform::Notification> seen;

 private:
  platform::NotificationCenter::ObserverToken token_ = 0;
};

// The model starts without a group; a test assigns one from makeGroup, which creates it on the
// service and in the database. Checks then compare up to three places: the request, the service's
// own state and the stored row.
class GroupManagementModelTest : public managetest::ServiceGroupTest {
 protected:
  void SetUp() override {
    ServiceGroupTest::SetUp();
    if (HasFatalFailure()) return;
    model.setErrorAlert([this](const QString& text) { errors.append(text); });
    model.setDataLoading([this](bool on) { loading.append(on); });
  }
  // The payloads of the stored chat-room clear jobs.
  QList<QJsonObject> clearJobs() {
    QList<QJsonObject> jobs;
    // The jobs are read from the table itself, so this sees what was saved and not what the model
    // remembers. The result set is closed inside the block, while the connection is still held.
    inDB([&](database::Connection& db) {
      database::ResultSet rs =
          db.executeQuery(QStringLiteral("SELECT payload FROM UnFinishedControl WHERE control_type = 73"), {});
      while (rs.next())
        jobs.append(QJsonDocument::fromJson(rs.stringForColumn(QStringLiteral("payload")).toUtf8()).object());
      rs.close();
    });
    return jobs;
  }
  QJsonObject lastBody(const QString& prefix) {
    // The emulator keeps the body as text. Without a matching request, or with a body that is no
    // JSON object, this gives an empty object whose values read as 0 or false, so a check for such
    // a value needs other proof that something was sent.
    return QJsonDocument::fromJson(emulator->lastRequest(prefix).value("body").toString().toUtf8()).object();
  }

  GroupManagementModel model;
  QStringList errors;
  QList<bool> loading;
};

TEST_F(GroupManagementModelTest, DeleteTimerGoesInMillisecondsAndIsStoredAnnouncedAndReported) {
  model.room = makeGroup(accountName);
  QList<qint64> reported;
  model.dataChangeDeleteTimer = [&](qint64 seconds) { reported.append(seconds); };
  Posted posted(groupmanage::kUpdateDeleteTimeNotification);

  // The value for never is an ordinary, very long time: 1261440000 seconds, or 40 years of 365
  // days. Times 1000 it no longer fits 32 bits, so this also covers the width of the number on its
  // way into the path.
  model.updateDeleteTimer(groupmanage::kNeverDeleteSeconds);
  ASSERT_TRUE(testsupport::spinUntil([&] { return !reported.isEmpty(); }, 15000));
  EXPECT_EQ(emulator->lastRequest("/brisvane/chatroom/").value("path").toString(),
            QStringLiteral("/brisvane/chatroom/%1/%2/messageSurvivalLimit/1261440000000")
                .arg(managetest::kUserId)
                .arg(kGroup));
  EXPECT_EQ(serviceGroup().value("messageSurvivalLimit").toDouble(), 1261440000000.0);
  EXPECT_EQ(reported, QList<qint64>{groupmanage::kNeverDeleteSeconds});
  // The stored messages were re-dated through the chat-room settings model, whose clear job
  // names the group.
  bool named = false;
  for (const QJsonObject& job : clearJobs())
    named = named || job.value("chatroomNames").toArray().contains(QStringLiteral("g-%1").arg(kGroup));
  EXPECT_TRUE(named);
  EXPECT_EQ(stored()->sendToDeleteTime, groupmanage::kNeverDeleteSeconds);
  // Posted exactly once, with the group id and the seconds in the object and nothing in userInfo;
  // an observer has to read the object.
  ASSERT_EQ(posted.seen.size(), 1);
  const QVariantMap object = posted.seen.first().object.toMap();
  EXPECT_EQ(object.value("id").toLongLong(), kGroup);
  EXPECT_EQ(object.value("timer").toLongLong(), groupmanage::kNeverDeleteSeconds);
  EXPECT_TRUE(posted.seen.first().userInfo.isEmpty());
}

TEST_F(GroupManagementModelTest, DeleteTimerWithoutGroupIsHandedBackAtOnce) {
  QList<qint64> reported;
  model.dataChangeDeleteTimer = [&](qint64 seconds) { reported.append(seconds); };
  // The callback runs inside the call, so the result is checked without waiting.
  model.updateDeleteTimer(86400);
  EXPECT_EQ(reported, QList<qint64>{86400});
  EXPECT_TRUE(emulator->requests("/brisvane/chatroom/").isEmpty());
}

TEST_F(GroupManagementModelTest, DeleteTimerReplyWithoutMessageOrRefusedChangesNothing) {
  model.room = makeGroup(accountName);
  bool reported = false;
  model.dataChangeDeleteTimer = [&](qint64) { reported = true; };
  // Status 1 alone does not count as success here: the reply carries no message, and the model
  // must then leave the record and the callbacks alone.
  emulator->respond({{"prefix", "/brisvane/chatroom/"}, {"status", 200}, {"json", QJsonObject{{"status", 1}}}});
  model.updateDeleteTimer(43200);
  // The request has to arrive before draining. Otherwise the checks that nothing happened could
  // pass simply because the reply was still on its way.
  ASSERT_TRUE(emulator->waitForRequests("/brisvane/chatroom/", 1));
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_FALSE(reported);
  EXPECT_FALSE(stored()->sendToDeleteTime.value_or(0) == 43200);
  EXPECT_TRUE(errors.isEmpty()) << "an unusable reply is ignored without a message";

  // A refusal (the account is no manager) shows the service's answer and changes nothing.
  emulator->respond({{"prefix", "/brisvane/chatroom/"},
                     {"status", 200},
                     {"json", QJsonObject{{"status", 31}, {"message", "no permission"}}}});
  model.updateDeleteTimer(43200);
  ASSERT_TRUE(testsupport::spinUntil([&] { return !errors.isEmpty(); }, 15000));
  EXPECT_FALSE(reported);
  EXPECT_NE(stored()->sendToDeleteTime.value_or(0), 43200);
}

TEST_F(GroupManagementModelTest, SpeakingFrequencyIsSentInMillisecondsAndStored) {
  model.room = makeGroup(accountName);
  QList<qint64> reported;
  model.dataChangeSpeakFrequency = [&](qint64 seconds) { reported.append(seconds); };
  // Zero follows three on purpose: it must be sent and stored as a real value that replaces the 3,
  // and not be taken for a missing one.
  for (qint64 seconds : {3, 0}) {
    SCOPED_TRACE(seconds);
    const int before = emulator->requests("/brisvane/chatroom/speaking-frequency").size();
    model.setSpeakFrequency(seconds);
    // The count before the call is 0 in the first round and 1 in the second, so this waits for the
    // first and then the second report, one for each request.
    ASSERT_TRUE(testsupport::spinUntil([&] { return reported.size() == before + 1; }, 15000));
    EXPECT_EQ(lastBody("/brisvane/chatroom/speaking-frequency").value("frequency").toInteger(), seconds * 1000);
    EXPECT_EQ(stored()->speaking_frequency, seconds);
  }
  EXPECT_EQ(reported, (QList<qint64>{3, 0}));
}

TEST_F(GroupManagementModelTest, BanAllSendsTheOppositeSwitchAndStoresIt) {
  model.room = makeGroup(accountName);
  int reloads = 0;
  model.reloadTableView = [&] { ++reloads; };
  model.setBanAllMembers(true);
  ASSERT_TRUE(testsupport::spinUntil([&] { return reloads == 1; }, 15000));
  // The window's switch says banned and the service's says may chat, hence the inversion.
  // Comparing with a JSON false, and not through toBool, makes a missing key fail.
  EXPECT_EQ(lastBody("/api/v4/chatroom/permission/chat").value("switchChat"), QJsonValue(false));
  EXPECT_FALSE(serviceGroup().value("switchChat").toBool());
  // The object the model holds and the row in the database are checked apart, since updating one
  // does not prove the other.
  EXPECT_FALSE(model.room.group()->switchChat);
  EXPECT_FALSE(stored()->switchChat);
  EXPECT_EQ(loading, (QList<bool>{true, false}));
}

TEST_F(GroupManagementModelTest, RefusedSettingsShowTheirTextAndKeepTheRecord) {
  // bob owns the group; the account is a plain member.
  model.room = makeGroup(QStringLiteral("bob"), 0x210);
  bool reloaded = false;
  model.reloadTableView = [&] { reloaded = true; };
  model.setBanAllMembers(true);
  // The errors are never cleared in this test, so the expected size grows by one with each refused
  // setting.
  ASSERT_TRUE(testsupport::spinUntil([&] { return errors.size() == 1; }, 15000));
  EXPECT_FALSE(reloaded);
  EXPECT_TRUE(stored()->switchChat);

  model.setSpeakFrequency(5);
  ASSERT_TRUE(testsupport::spinUntil([&] { return errors.size() == 2; }, 15000));
  EXPECT_FALSE(stored()->speaking_frequency.value_or(0) == 5);
  for (const QString& text : errors) EXPECT_FALSE(text.isEmpty());

  // A refused permission write reads the service's value back for the window.
  QList<qint32> levels;
  model.dataChangeAdminLevel = [&](qint32 level) { levels.append(level); };
  model.setAdminLevel(0x1);
  // Both the read-back value and the third error are awaited, so the check does not depend on
  // which comes first.
  ASSERT_TRUE(testsupport::spinUntil([&] { return !levels.isEmpty() && errors.size() == 3; }, 15000));
  // The refused 0x1 must not be reported: the window gets 0x210, which the service still holds,
  // and can set its switches back.
  EXPECT_EQ(levels, QList<qint32>{0x210});
  EXPECT_EQ(model.adminLevel, 0x210);
  EXPECT_EQ(serviceGroup().value("adminLevel").toInt(), 0x210);
}

TEST_F(GroupManagementModelTest, PermissionBitsAreReadAndWritten) {
  model.room = makeGroup(accountName, 0x200 | 0x10);
  QList<qint32> levels;
  model.dataChangeAdminLevel = [&](qint32 level) { levels.append(level); };
  model.getAdminLevel();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !levels.isEmpty(); }, 15000));
  EXPECT_EQ(levels.first(), 0x210);
  EXPECT_TRUE(model.adminLevelKnown);

  // This adds bit 0x1 to the 0x210 read before; the other two bits must reach the service
  // unchanged, as the whole value is written.
  model.setAdminLevel(0x211);
  ASSERT_TRUE(testsupport::spinUntil([&] { return serviceGroup().value("adminLevel").toInt() == 0x211; }, 15000));
  EXPECT_EQ(lastBody("/brisvane/chatroom/").value("adminLevel").toInt(), 0x211);
  // The service holds the bits before its answer is back here.
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(model.adminLevel, 0x211);
  EXPECT_EQ(levels.size(), 1) << "a successful write needs no callback";
}

TEST_F(GroupManagementModelTest, NewJoinTokenIsStored) {
  model.room = makeGroup(accountName);
  // The join token is served for a room entry of its own, so the group gets one under the same id
  // in addition to what makeGroup created.
  emulator->control("profile.addRoom",
                    {{"room", kGroup}, {"anonymous", false}, {"title", "Team"}, {"members", QJsonArray{accountName}}});
  model.updateQRCodeToken();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !stored()->qrCodeToken.isEmpty(); }, 15000));
  EXPECT_EQ(stored()->qrCodeToken, model.room.group()->qrCodeToken);
  EXPECT_EQ(lastBody("/brisvane/qrcode/chatroom").value("room").toInteger(), kGroup);
  // Going through a variant accepts the id as a number or as text.
  EXPECT_EQ(lastBody("/brisvane/qrcode/chatroom").value("userId").toVariant().toLongLong(), managetest::kUserId);
}

TEST_F(GroupManagementModelTest, WallpaperUploadRemovalAndCache) {
  model.room = makeGroup(accountName);
  const QString key = GroupManagementModel::wallpaperCacheKey(kGroup);
  // The media manager is shared by the whole process, so an image left under this key by another
  // test could pass for this one's.
  DNMRMediaFileManager::instance().removeImageForKey(key);
  QList<QImage> shown;
  model.didLoadWallpaper = [&](const QImage& image) { shown.append(image); };
  Posted appearance(groupmanage::kReloadChatAppearanceNotification);
  QImage picture(40, 30, QImage::Format_ARGB32);
  picture.fill(Qt::darkCyan);

  model.uploadWallpaper(picture);
  ASSERT_TRUE(testsupport::spinUntil([&] { return shown.size() == 1; }, 15000));
  // The record holds a fixed marker after the user's own upload, and the picture is found through
  // the cache key made from the group id.
  EXPECT_EQ(stored()->backgroundKey, groupmanage::kGroupWallpaperMarker);
  EXPECT_FALSE(DNMRMediaFileManager::instance().imageFromCacheForKey(key).isNull());
  EXPECT_EQ(appearance.seen.size(), 1);
  const QJsonObject upload = emulator->lastRequest("/RuvFileServer/");
  EXPECT_EQ(upload.value("headers").toObject().value("chatroom").toString(), QString::number(kGroup));

  // Loaded again: straight from the memory cache.
  model.loadWallpaper();
  // No wait here: a cached picture is handed over before loadWallpaper returns.
  ASSERT_EQ(shown.size(), 2);
  EXPECT_EQ(shown.at(1).size(), picture.size());

  model.deleteWallpaper();
  ASSERT_TRUE(testsupport::spinUntil([&] { return shown.size() == 3; }, 15000));
  // Removal is reported through the same callback with a null image, so a receiver has to expect
  // one.
  EXPECT_TRUE(shown.at(2).isNull());
  EXPECT_EQ(stored()->backgroundKey, QString());
  EXPECT_TRUE(DNMRMediaFileManager::instance().imageFromCacheForKey(key).isNull());
  EXPECT_EQ(appearance.seen.size(), 2);
}

TEST_F(GroupManagementModelTest, WallpaperNameFromTheServiceIsNeverAPathElsewhere) {
  model.room = makeGroup(accountName);
  // With a cached picture the name would not matter; an empty cache makes the load depend on it.
  DNMRMediaFileManager::instance().removeImageForKey(GroupManagementModel::wallpaperCacheKey(kGroup));
  bool shown = false;
  model.didLoadWallpaper = [&](const QImage&) { shown = true; };
  for (const char* name : {"../../outside.png", "/etc/passwd", "..", ""}) {
    // Set only on the object in memory, which is what the model reads. The names cover steps
    // upwards, an absolute path, the bare parent and no name at all; none may bring up an image.
    model.room.group()->backgroundKey = QString::fromLatin1(name);
    model.loadWallpaper();
  }
  ASSERT_TRUE(testsupport::drain());
  EXPECT_FALSE(shown);
}

TEST_F(GroupManagementModelTest, NothingIsSentWithoutGroupOrToken) {
  model.setAdminLevel(1);
  model.setBanAllMembers(true);
  model.setSpeakFrequency(3);
  model.getAdminLevel();
  model.updateQRCodeToken();
  model.room = makeGroup(accountName);
  // The second half has a group but no token: the stored one is overwritten with an empty string,
  // and the write must then stop before anything is sent.
  AccountPreferenceManager::instance().setAccountKeyChainPassword(
      QString(), QString::fromLatin1(AccountPreferenceManager::kToken), accountName);
  model.setAdminLevel(1);
  ASSERT_TRUE(testsupport::drain());
  EXPECT_TRUE(emulator->requests("/brisvane/").isEmpty());
  EXPECT_TRUE(emulator->requests("/api/v4/").isEmpty());
  // Loading must not start either, as no reply would come to end it.
  EXPECT_TRUE(loading.isEmpty());
}

}  // namespace
