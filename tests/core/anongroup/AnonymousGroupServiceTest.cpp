// The anonymous group service against the service emulator: the photo upload, creation with the
// wrapped group key, joining from a code, and the invitation link.
#include <gtest/gtest.h>
#include <QRegularExpression>

#include "AnonymousGroupTestSupport.h"
#include "NetworkDrain.h"
#include "core/foundation/MiscUtil.h"
#include "core/foundation/NotificationNames.h"
#include "platform/NotificationCenter.h"

namespace {

using anontest::AnonymousServiceTest;

// The three contents differ, so a photo stored under another one's key is noticed.
const QByteArray kUserPhoto("own-photo-bytes");
const QByteArray kRoomPhoto("room-photo-bytes");
const QByteArray kBackground("background-bytes");

// The group ids of "localNotificationProcess" posted while it lives.
class OpenedGroups : public QList<qint64> {
 public:
  // The observer captures this object, so the object must stay where it is until the destructor
  // removes the observer. A notification without a "group" value is recorded as 0.
  OpenedGroups() {
    token_ = platform::NotificationCenter::defaultCenter().addObserver(
        foundation::kLocalNotificationProcessNotification, {}, nullptr,
        [this](const platform::Notification& n) { append(n.userInfo.value(QStringLiteral("group")).toLongLong()); });
  }
  ~OpenedGroups() { platform::NotificationCenter::defaultCenter().removeObserver(token_); }

 private:
  platform::NotificationCenter::ObserverToken token_ = 0;
};

class AnonymousGroupServiceTest : public AnonymousServiceTest {
 protected:
  // Reads an object back from the emulator's storage by its key. The content comes as base64 text
  // in the "base64" field.
  QJsonObject storedObject(const QString& key) {
    return emulator->control("storage.object", {{"key", key}}).toObject();
  }
};

TEST_F(AnonymousGroupServiceTest, CreationUploadsThePhotosWrapsTheKeyStoresTheGroupAndOpensIt) {
  // Must exist before createGroup is called, or the notification that opens the group could be
  // missed.
  OpenedGroups opened;
  int created = 0;
  model->createSuccess = [&] { ++created; };

  model->createGroup(QStringLiteral("Night owls"), QStringLiteral("after hours"), 86400, QStringLiteral("Owl"),
                     kUserPhoto, kRoomPhoto, kBackground, QVariant(3));
  // Waits for both the callback and the notification, so the test does not depend on which comes
  // first. ASSERT stops here on a timeout, since the checks below need a finished creation, and
  // the collected errors are printed as the reason.
  ASSERT_TRUE(testsupport::spinUntil([&] { return created == 1 && !opened.isEmpty(); }, 20000))
      << errors.join(QStringLiteral("; ")).toStdString();

  // The presign path ends in the signed-in account's numeric id, the one SetUp stored in the
  // preferences.
  EXPECT_EQ(emulator->lastRequest("/user_service/v3/file/presigned/").value("path").toString(),
            QStringLiteral("/user_service/v3/file/presigned/%1").arg(anontest::kUserId));
  EXPECT_EQ(emulator->requests("/user_service/v3/").size(), 1) << "one presign request for all the files";
  const QJsonObject body = lastBody("/brisvane/anonymous-room/data");
  EXPECT_EQ(body.value("nickname").toString(), QStringLiteral("Owl"));
  EXPECT_EQ(body.value("title").toString(), QStringLiteral("Night owls"));
  EXPECT_EQ(body.value("introduction").toString(), QStringLiteral("after hours"));
  EXPECT_EQ(body.value("adminLevel").toInt(), 16);
  // The model takes seconds and the service gets milliseconds: 86400 * 1000 = 86400000.
  EXPECT_EQ(body.value("messageSurvivalLimit").toDouble(), 86400000.0);
  EXPECT_FALSE(body.contains("classification")) << "the classification is not sent";
  // The key version has to travel as a JSON number. A string with the same digits would fail here.
  EXPECT_TRUE(body.value("keyVer").isDouble());
  // Each photo went to the storage under the key its role names.
  const QList<QPair<QString, QByteArray>> photos{
      {"userPhoto", kUserPhoto}, {"roomPhoto", kRoomPhoto}, {"backgroundImg", kBackground}};
  // Each field of the request body holds a storage key, and the object under that key must hold
  // the bytes passed for that role. This catches both a lost upload and swapped keys.
  for (const auto& [field, bytes] : photos) {
    SCOPED_TRACE(field.toStdString());
    const QString key = body.value(field).toString();
    ASSERT_FALSE(key.isEmpty());
    EXPECT_FALSE(key.endsWith(QStringLiteral("@v2")));
    EXPECT_EQ(QByteArray::fromBase64(storedObject(key).value("base64").toString().toLatin1()), bytes);
  }

  // The service unwrapped a 64-digit hexadecimal key for the request id it handed out.
  const qint64 roomId = opened.value(0);
  // This is the service's own record of the room, so the checks on it show that the wrapped key
  // could be opened at the other end, not merely that something was sent.
  const QJsonObject room = emulator->control("chatroom.room", {{"id", roomId}}).toObject();
  // The anchors demand exactly 64 lower-case digits, which is 32 bytes of key.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(room.value("chatKey").toString()).hasMatch());
  EXPECT_EQ(room.value("keyVer").toDouble(), body.value("keyVer").toDouble());

  // Reads the group back by its id instead of using an object held by the model, so the values
  // below are the stored ones.
  const GroupInfoPtr group = GroupInfo::readByGroupID(roomId);
  ASSERT_TRUE(group);
  EXPECT_EQ(group->groupName, QStringLiteral("Night owls"));
  EXPECT_EQ(group->type, 1);
  EXPECT_EQ(group->memberCount, 1);
  EXPECT_EQ(group->member_admin_level, 16);
  // The group's picture is the room photo's key, not the creator's own photo.
  EXPECT_EQ(group->photoKey, body.value("roomPhoto").toString());
  // A new room has one member, so the first entry is the creator. The anonymous name is compared
  // with the one in the service's record, not with the nickname "Owl" that was sent.
  EXPECT_EQ(group->anonymous_name,
            room.value("members").toObject().begin()->toObject().value("anonymousName").toString());
  // The stored record keeps seconds, while the request above carried milliseconds.
  EXPECT_EQ(group->sendToDeleteTime, 86400);
  EXPECT_EQ(group->relation, 1);
  EXPECT_EQ(group->lastReceiveMessageId, -1);
  EXPECT_EQ(group->readToDeleteTime, 0);
  // A fresh model is given just the stored record, so its answer about inviting by code has to
  // come from what the creation saved.
  AnonymousGroupAddModel holder;
  holder.groupInfo = group;
  EXPECT_TRUE(holder.qrCodeInvite());
  // Loading must start with on and end with off. The steps in between are left open.
  EXPECT_EQ(loading.value(0), true);
  EXPECT_EQ(loading.last(), false);
  EXPECT_TRUE(errors.isEmpty());
}

TEST_F(AnonymousGroupServiceTest, SurvivalTimeAtCreationIsSentFromHalfAnHourOnlyAndNoPhotoMeansNoPresign) {
  // The limit is 1800 seconds. 1799 and 0 are sent as -1, and 1800 is sent as 1800 * 1000 =
  // 1800000 milliseconds.
  const QList<QPair<qint64, double>> cases{{1799, -1}, {0, -1}, {1800, 1800000}};
  for (const auto& [seconds, sent] : cases) {
    SCOPED_TRACE(seconds);
    int created = 0;
    // Set anew on each pass because it captures that pass's own counter.
    model->createSuccess = [&] { ++created; };
    model->createGroup(QStringLiteral("Plain"), QString(), seconds, QStringLiteral("Me"), {}, {}, {}, {});
    // The wait has to come before lastBody, which would otherwise return the request of the
    // previous pass.
    ASSERT_TRUE(testsupport::spinUntil([&] { return created == 1; }, 15000));
    const QJsonObject body = lastBody("/brisvane/anonymous-room/data");
    EXPECT_EQ(body.value("messageSurvivalLimit").toDouble(), sent);
    // The default "absent" tells a missing field from an empty one: the introduction must be
    // there, as an empty string. Photo fields, by contrast, are left out altogether.
    EXPECT_EQ(body.value("introduction").toString(QStringLiteral("absent")), QString());
    EXPECT_FALSE(body.contains("userPhoto"));
    EXPECT_FALSE(body.contains("roomPhoto"));
  }
  // Checked after the loop, so it covers all three creations.
  EXPECT_TRUE(emulator->requests("/user_service/v3/").isEmpty());
}

TEST_F(AnonymousGroupServiceTest, OneRefusedUploadEndsTheCreationWithOneMessage) {
  // The refusal is limited to one POST, so the other uploads are not refused by it. The test is
  // about a partly failed set of uploads.
  emulator->respond({{"method", "POST"}, {"path", "/"}, {"status", 403}, {"body", "denied"}, {"times", 1}});
  bool created = false;
  model->createSuccess = [&] { created = true; };
  model->createGroup(QStringLiteral("Night owls"), QString(), 0, QStringLiteral("Owl"), kUserPhoto, kRoomPhoto,
                     kBackground, {});
  ASSERT_TRUE(testsupport::spinUntil([&] { return !errors.isEmpty(); }, 15000));
  // The first message may arrive while other uploads are still running. Waiting for the requests
  // and draining gives a second message time to appear before the list is compared.
  ASSERT_TRUE(emulator->waitForRequests("/", 4));
  ASSERT_TRUE(testsupport::drainWithNetwork());
  // Comparing the whole list proves that there was one message and not one per file.
  EXPECT_EQ(errors, QStringList{QStringLiteral("Upload fail")});
  EXPECT_EQ(loading.last(), false);
  EXPECT_FALSE(created);
  // The request that creates the room must not go out when a photo is missing from the storage.
  EXPECT_TRUE(emulator->requests("/brisvane/anonymous-room/").isEmpty());
}

TEST_F(AnonymousGroupServiceTest, ARefusedPublicKeyEndsTheCreationWithAMessage) {
  // The HTTP status is 200 and the refusal is in the JSON status, so the model has to look into
  // the body to notice it.
  emulator->respond({{"path", "/api/v4/chatroom/public-key"}, {"status", 200}, {"json", QJsonObject{{"status", 5}}}});
  // A photo is passed on purpose: without one no presign request would be made anyway, and the
  // check below would prove nothing about the order of key and upload.
  model->createGroup(QStringLiteral("Night owls"), QString(), 0, QStringLiteral("Owl"), kUserPhoto, {}, {}, {});
  ASSERT_TRUE(testsupport::spinUntil([&] { return !errors.isEmpty(); }, 15000));
  ASSERT_TRUE(testsupport::drain());
  EXPECT_TRUE(emulator->requests("/user_service/v3/").isEmpty()) << "nothing is uploaded without a key";
  EXPECT_TRUE(emulator->requests("/brisvane/anonymous-room/").isEmpty());
  // The empty case is tested first because last() must not be called on an empty list.
  EXPECT_TRUE(loading.isEmpty() || loading.last() == false) << "no loading state is left on";
}

// A code of an anonymous group on the service.
void seedJoinCode(testsupport::ServiceEmulator& emulator, qint64 roomId) {
  // Adds the room and a token that points to it. The token contains "+" and "/", characters that
  // are easily changed by URL or form encoding.
  emulator.control("profile.addRoom", {{"room", roomId}, {"anonymous", true}, {"title", "Night owls"}});
  emulator.control("profile.addQrToken", {{"token", "join+me/now"}, {"kind", "anonymous-chatroom"}, {"room", roomId}});
}

TEST_F(AnonymousGroupServiceTest, JoiningUploadsTheOwnPhotoStoresTheGroupListsItOnceAndOpensIt) {
  seedJoinCode(*emulator, 7001);
  OpenedGroups opened;
  QList<bool> completions;
  // The room photo is passed as a storage key, since the group already has its picture. Only the
  // user's own photo is passed as bytes and uploaded.
  model->joinGroup(QStringLiteral("Night owls"), QStringLiteral("unused"), QStringLiteral("room-photo-key"),
                   QStringLiteral("Owl"), kUserPhoto, QVariant(2), QVariant(7001), QStringLiteral("join+me/now"),
                   [&](bool ok) { completions.append(ok); });
  ASSERT_TRUE(testsupport::spinUntil([&] { return !completions.isEmpty() && !opened.isEmpty(); }, 15000))
      << errors.join(QStringLiteral("; ")).toStdString();
  // Both lists are compared whole, so a second completion or a second opening would fail too.
  EXPECT_EQ(completions, QList<bool>{true});
  EXPECT_EQ(opened, QList<qint64>{7001});

  const QJsonObject body = lastBody("/brisvane/qrcode/action");
  // The token must reach the service unchanged, with its "+" and "/" intact.
  EXPECT_EQ(body.value("token").toString(), QStringLiteral("join+me/now"));
  EXPECT_EQ(body.value("displayName").toString(), QStringLiteral("Owl"));
  const QString photo = body.value("photo").toString();
  ASSERT_FALSE(photo.isEmpty());
  EXPECT_EQ(QByteArray::fromBase64(storedObject(photo).value("base64").toString().toLatin1()), kUserPhoto);

  const GroupInfoPtr group = GroupInfo::readByGroupID(7001);
  ASSERT_TRUE(group);
  EXPECT_EQ(group->groupName, QStringLiteral("Night owls"));
  EXPECT_EQ(group->type, 1);
  const QJsonObject names = emulator->control("profile.state")
                                .toObject()
                                .value("rooms")
                                .toObject()
                                .value("7001")
                                .toObject()
                                .value("anonymousNames")
                                .toObject();
  // The service keeps the anonymous names by account, and the stored name must be the one for this
  // account.
  EXPECT_EQ(group->anonymous_name, names.value(accountName).toString());
  // A missing account also gives an empty name, so two empty strings would pass the comparison
  // above. This check rules that out.
  EXPECT_FALSE(group->anonymous_name.isEmpty());
  EXPECT_EQ(group->photoKey, QStringLiteral("room-photo-key"));
  EXPECT_EQ(group->relation, 1);
  EXPECT_EQ(group->memberCount, 1);
  EXPECT_EQ(group->lastReceiveAnnounceId, -1);
  EXPECT_EQ(group->member_admin_level, 0) << "a joined group's permission bits come with its data";
  // One information reload is asked for and no member list reload. The recorder does not pass it
  // on here, so the member count and the permission level checked above are the values the join
  // itself stored.
  EXPECT_EQ(retained->requests(), QStringList{QStringLiteral("info 7001")});
  const auto listed = entries();
  ASSERT_EQ(listed.size(), 1);
  EXPECT_EQ(listed.first().type, 6);
  EXPECT_EQ(listed.first().sender, QStringLiteral("Night owls"));
  EXPECT_EQ(listed.first().globalId, 0);
  EXPECT_EQ(listed.first().groupId, 7001);
  // The content must be a null string. An empty but non-null one would fail.
  EXPECT_TRUE(listed.first().content.isNull());
  EXPECT_EQ(loading.last(), false);
}

TEST_F(AnonymousGroupServiceTest, RefusedJoinsShowTheirTextAndStoreNothing) {
  // Status 38 and 57 have texts of their own. Another status, such as 3, falls back to a general
  // text with the number in it.
  const QList<QPair<int, QString>> cases{{38, QStringLiteral("This nickname is already taken")},
                                         {57, QStringLiteral("You cannot join this secret chat")},
                                         {3, QStringLiteral("Unknown error (3)")}};
  for (const auto& [status, text] : cases) {
    SCOPED_TRACE(status);
    // The list is shared by all passes, so without clearing it the wait below would end at once on
    // the previous text.
    errors.clear();
    emulator->respond(
        {{"path", "/brisvane/qrcode/action"}, {"status", 200}, {"json", QJsonObject{{"status", status}}}});
    bool completed = false;
    model->joinGroup(QStringLiteral("Night owls"), {}, {}, QStringLiteral("Owl"), {}, {}, {}, QStringLiteral("t"),
                     [&](bool) { completed = true; });
    ASSERT_TRUE(testsupport::spinUntil([&] { return !errors.isEmpty(); }, 15000));
    EXPECT_EQ(errors, QStringList{text});
    // The completion is not called on a refusal, not even with false. A caller learns of it
    // through the error text.
    EXPECT_FALSE(completed);
    EXPECT_FALSE(lastBody("/brisvane/qrcode/action").contains("photo")) << "no photo, no photo key";
  }
  // Lets outstanding work finish first, so that a late list entry or reload would still be seen.
  ASSERT_TRUE(testsupport::drain());
  EXPECT_TRUE(entries().isEmpty());
  EXPECT_TRUE(retained->requests().isEmpty());
  EXPECT_EQ(loading.last(), false);
}

TEST_F(AnonymousGroupServiceTest, AJoinAnsweredAfterTheModelIsGoneStoresNothing) {
  // The code is valid, so the late reply is meant to be a success. After a refusal nothing would
  // be stored in any case.
  seedJoinCode(*emulator, 7002);
  emulator->respond({{"path", "/brisvane/qrcode/action"}, {"delayMs", 500}});
  model->joinGroup(QStringLiteral("Late"), {}, {}, QStringLiteral("Owl"), {}, {}, {}, QStringLiteral("join+me/now"),
                   {});
  // The model may go only once the request has reached the service, otherwise the join might never
  // have been sent.
  ASSERT_TRUE(emulator->waitForRequests("/brisvane/qrcode/action", 1));
  // Destroys the model while the reply is held back for 500 ms. The 1500 ms wait that follows
  // leaves about a second for the reply to be handled.
  model.reset();
  (void)testsupport::spinUntil([] { return false; }, 1500);  // the delayed reply arrives meanwhile
  ASSERT_TRUE(testsupport::drain());
  EXPECT_FALSE(GroupInfo::readByGroupID(7002));
  EXPECT_TRUE(entries().isEmpty());
}

TEST_F(AnonymousGroupServiceTest, TheInvitationLinkIsTheTextACarriageReturnAndTheShortLink) {
  const GroupInfoPtr group = storeGroup(7100, 16);
  // The model shares this record, so the token set on it further down is seen without assigning
  // the group again.
  model->groupInfo = group;
  QStringList links;
  // No join token: an empty text and no request.
  model->getGroupLinkWithCallback([&](const QString& link) { links.append(link); });
  // There is no wait before this check: without a token the callback runs before
  // getGroupLinkWithCallback returns.
  EXPECT_EQ(links, QStringList{QString()});
  EXPECT_TRUE(emulator->requests("/web/detect/info").isEmpty());

  group->qrCodeToken = QStringLiteral("tok/en+1");
  links.clear();
  model->getGroupLinkWithCallback([&](const QString& link) { links.append(link); });
  ASSERT_TRUE(testsupport::spinUntil([&] { return !links.isEmpty(); }, 15000));
  const QString value = lastBody("/web/detect/info").value("value").toString();
  ASSERT_FALSE(value.isEmpty());
  const QJsonObject detect = emulator->control("profile.state").toObject().value("detect").toObject();
  // Exactly one entry must exist before its key is read, because begin() of an empty object must
  // not be used.
  ASSERT_EQ(detect.size(), 1);
  const QString key = detect.begin().key();
  const QStringList parts = links.first().split(QLatin1Char('\r'));
  // Two parts mean exactly one carriage return, with the text before it and the link after it.
  ASSERT_EQ(parts.size(), 2);
  EXPECT_EQ(parts.first(), QStringLiteral("You are invited to join a %1 group").arg(MiscUtil::getAppName()));
  EXPECT_TRUE(parts.last().startsWith(QStringLiteral("https://"))) << parts.last().toStdString();
  // The link carries only the key under which the service keeps the value. The content itself,
  // with the group token, stays out of the link.
  EXPECT_TRUE(parts.last().endsWith(QStringLiteral("?k=") + key)) << parts.last().toStdString();
  EXPECT_FALSE(parts.last().contains(QStringLiteral("info=")));
  // The posted value is base64 of a JSON object, so the token with "/" and "+" has to come out of
  // it unchanged.
  const QJsonObject content = QJsonDocument::fromJson(QByteArray::fromBase64(value.toLatin1())).object();
  EXPECT_EQ(content.value("type").toInt(), 1);
  EXPECT_EQ(content.value("content").toObject().value("qrCodeToken").toString(), QStringLiteral("tok/en+1"));
  EXPECT_EQ(content.value("content").toObject().value("addTittle").toString(),
            QStringLiteral("Open %1 and join the group").arg(MiscUtil::getAppName()));

  // A refused short link gives an empty text, not the long link.
  emulator->respond({{"path", "/web/detect/info"}, {"status", 200}, {"json", QJsonObject{{"status", 0}}}});
  links.clear();
  model->getGroupLinkWithCallback([&](const QString& link) { links.append(link); });
  // Waits for a callback, not for a text: the list then holds one empty string, which counts as an
  // answer.
  ASSERT_TRUE(testsupport::spinUntil([&] { return !links.isEmpty(); }, 15000));
  EXPECT_EQ(links, QStringList{QString()});
}

}  // namespace
