// The edit operations of the anonymous group service against the service emulator: the own
// profile, the group's title, photo, introduction and background, the delete time, the permission
// bits, the join token and making admins.
#include <gtest/gtest.h>

#include "AnonymousGroupTestSupport.h"
#include "core/groupmanage/GroupMemberList.h"
#include "core/rooms/Contact.h"

namespace {

using anontest::AnonymousServiceTest;

// The same id is used for the emulator's records and for the local row, which is how the tests
// match them.
constexpr qint64 kRoom = 5001;

// Runs each edit through the model and compares up to three places afterwards: the room on the
// emulator, the record in memory and the row read by readByGroupID. The edits are asynchronous, so
// a test spins the event loop until a callback or an error text arrives. The fixture's retained
// object lists the reloads that an edit asked for, as "info" or "members" followed by the room id.
class AnonymousGroupEditsTest : public AnonymousServiceTest {
 protected:
  // The room on the service (the account its owner) and its local record, held by the model.
  GroupInfoPtr ownRoom(qint64 adminLevel = 0) {
    // The room is set up twice under one id: this record holds the title and members that room()
    // reads back, the next one the owner, the anonymous flag and the permission bits.
    emulator->control("chatroom.create", {{"id", kRoom}, {"root", accountName}, {"title", "Night owls"}});
    emulator->control("groups.create", {{"id", kRoom},
                                        {"root", accountName},
                                        {"anonymous", true},
                                        {"adminLevel", adminLevel},
                                        {"members", QJsonArray{}}});
    const GroupInfoPtr group = storeGroup(kRoom, adminLevel);
    // The model and the test share this record, so changes made by an edit show through the
    // returned pointer.
    model->groupInfo = group;
    return group;
  }
  // Asks the emulator anew on each call, so a value read before an edit has to be kept by the test
  // if it is needed later.
  QJsonObject room() { return emulator->control("chatroom.room", {{"id", kRoom}}).toObject(); }
  QJsonObject ownMember() { return room().value("members").toObject().value(accountName).toObject(); }
};

TEST_F(AnonymousGroupEditsTest, OwnProfileChangesTheNicknameAndPhotoAndReloadsTheGroupAndItsMembers) {
  ownRoom();
  QList<bool> done;
  model->editProfile(QStringLiteral("Night owl"), QByteArray("me"), false, [&](bool ok) { done.append(ok); });
  ASSERT_TRUE(testsupport::spinUntil([&] { return !done.isEmpty(); }, 15000));
  EXPECT_EQ(ownMember().value("nickname").toString(), QStringLiteral("Night owl"));
  const QString photo = ownMember().value("userPhoto").toString();
  EXPECT_FALSE(photo.isEmpty());
  // The comparison includes the order: the group's information is reloaded before its members.
  EXPECT_EQ(retained->requests(),
            (QStringList{QStringLiteral("info %1").arg(kRoom), QStringLiteral("members %1").arg(kRoom)}));

  // Deleting the photo sends an empty key; the nickname stays as sent.
  done.clear();
  model->editProfile(QStringLiteral("Night owl"), {}, true, [&](bool ok) { done.append(ok); });
  ASSERT_TRUE(testsupport::spinUntil([&] { return !done.isEmpty(); }, 15000));
  // The default "absent" tells a missing key from an empty one: only a key that is present with an
  // empty text passes.
  EXPECT_EQ(ownMember().value("userPhoto").toString(QStringLiteral("absent")), QString());
  // The one request is the upload of the first edit; the list was not cleared in between.
  EXPECT_EQ(emulator->requests("/user_service/v3/").size(), 1) << "a deletion uploads nothing";
}

TEST_F(AnonymousGroupEditsTest, ProfileRefusalsShowTheNicknameTextOnlyForTheNicknameEdit) {
  ownRoom();
  // Both edits below get the same status 38, so a difference in their texts can only come from the
  // kind of edit.
  emulator->respond({{"path", "/brisvane/anonymous-room/user/setting"},
                     {"status", 200},
                     {"json", QJsonObject{{"status", 38}}},
                     {"times", 2}});
  bool done = false;
  model->editProfile(QStringLiteral("Taken"), {}, false, [&](bool) { done = true; });
  // The wait is on the error list because a refused edit does not call its callback, as the check
  // of done below confirms.
  ASSERT_TRUE(testsupport::spinUntil([&] { return errors.size() == 1; }, 15000));
  EXPECT_EQ(errors.last(), QStringLiteral("This nickname is already taken"));
  model->editProfilePhotoData(QByteArray("photo"), [&](bool) { done = true; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return errors.size() == 2; }, 15000));
  // For a photo the nickname text would be misleading, so the same status falls back to the
  // general text with its number.
  EXPECT_EQ(errors.last(), QStringLiteral("Unknown error (38)"));
  EXPECT_FALSE(done);
  EXPECT_TRUE(retained->requests().isEmpty());
  // The loading state has to be ended after a refusal too, not only after a success.
  EXPECT_EQ(loading.last(), false);

  // Without bytes the photo edit does nothing at all.
  emulator->clearRequests();
  model->editProfilePhotoData({}, [&](bool) { done = true; });
  // A drain waits until started work has settled, so an empty request list afterwards means that
  // nothing was sent, not that it was still on its way.
  ASSERT_TRUE(testsupport::drain());
  EXPECT_TRUE(emulator->requests().isEmpty());
  EXPECT_FALSE(done);
}

TEST_F(AnonymousGroupEditsTest, GroupTitleAndPhotoChangeOnlyWhatWasGiven) {
  const GroupInfoPtr group = ownRoom();
  int done = 0;
  // A null title means that the title is not part of the edit; the service and the record both
  // keep "Night owls".
  model->editGroupProfile(QString(), QByteArray("room"), false, [&](bool) { ++done; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return done == 1; }, 15000));
  EXPECT_FALSE(room().value("roomPhoto").toString().isEmpty());
  EXPECT_EQ(room().value("title").toString(), QStringLiteral("Night owls"));
  EXPECT_EQ(group->groupName, QStringLiteral("Night owls")) << "a photo alone leaves the name";

  // Here the title is given and the delete flag is set without bytes, so one call renames the room
  // and empties its photo key.
  model->editGroupProfile(QStringLiteral("Early birds"), {}, true, [&](bool) { ++done; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return done == 2; }, 15000));
  EXPECT_EQ(room().value("roomPhoto").toString(QStringLiteral("absent")), QString());
  EXPECT_EQ(room().value("title").toString(), QStringLiteral("Early birds"));
  EXPECT_EQ(group->groupName, QStringLiteral("Early birds"));
}

// Each edit as the owner sees it after a restart: the group's row once the reload of the group
// (against the service, for real) has finished.
TEST_F(AnonymousGroupEditsTest, EveryEditReachesTheGroupsRow) {
  ownRoom();
  // Lets the reloads reach the service; the rows checked below are then what a reload wrote, not
  // only what the edit left in memory.
  retained->reloadForReal = true;
  int done = 0;
  // Both numbers are totals since the start of the test, not per edit. They are compared for
  // equality, so one reload too many makes the wait run out of time. The drain afterwards lets
  // remaining queued work finish before the row is read.
  const auto reloadsAfter = [&](int edits, int reloads) {
    return testsupport::spinUntil([&] { return done == edits && retained->reloaded->load() == reloads; }, 15000) &&
           testsupport::drain();
  };
  // A missing row becomes a default record, so the checks compare empty fields instead of
  // dereferencing null.
  const auto row = [] {
    const GroupInfoPtr stored = GroupInfo::readByGroupID(kRoom);
    return stored ? *stored : GroupInfo();
  };

  model->editGroupProfile(QStringLiteral("Early birds"), {}, false, [&](bool) { ++done; });
  ASSERT_TRUE(reloadsAfter(1, 1)) << errors.join(", ").toStdString();
  EXPECT_EQ(room().value("title").toString(), QStringLiteral("Early birds"));
  EXPECT_EQ(row().groupName, QStringLiteral("Early birds")) << "renamed";

  model->editGroupProfile(QString(), QByteArray("room"), false, [&](bool) { ++done; });
  ASSERT_TRUE(reloadsAfter(2, 2)) << errors.join(", ").toStdString();
  const QString photo = room().value("roomPhoto").toString();
  ASSERT_FALSE(photo.isEmpty());
  EXPECT_EQ(row().photoKey, photo) << "new photo";
  EXPECT_EQ(row().groupName, QStringLiteral("Early birds")) << "a photo alone leaves the name";

  // No title, no bytes and the delete flag set: only the photo is removed.
  model->editGroupProfile(QString(), {}, true, [&](bool) { ++done; });
  ASSERT_TRUE(reloadsAfter(3, 3)) << errors.join(", ").toStdString();
  EXPECT_TRUE(row().photoKey.isEmpty()) << "photo deleted, still " << row().photoKey.toStdString();

  // The background edits take no callback and report through this member. It serves both the
  // upload and the deletion below, which bring done to 4 and 5.
  model->updateGroupBGSuccess = [&] { ++done; };
  QImage picture(40, 30, QImage::Format_RGB32);
  picture.fill(Qt::darkBlue);
  model->updateGroupBG(picture);
  ASSERT_TRUE(reloadsAfter(4, 4)) << errors.join(", ").toStdString();
  const QString background = room().value("backgroundImg").toString();
  ASSERT_FALSE(background.isEmpty());
  EXPECT_EQ(row().backgroundKey, background) << "new background";

  model->deleteGroupBG();
  ASSERT_TRUE(reloadsAfter(5, 5)) << errors.join(", ").toStdString();
  EXPECT_TRUE(row().backgroundKey.isEmpty()) << "background deleted, still " << row().backgroundKey.toStdString();

  model->updateIntroductionSuccess = [&] { ++done; };
  model->updateGroupIntroduction(QStringLiteral("we stay up"));
  ASSERT_TRUE(reloadsAfter(6, 6)) << errors.join(", ").toStdString();
  EXPECT_EQ(row().introduction, QStringLiteral("we stay up"));

  // The own nickname lives in the member list, which the edit reloads after the group.
  model->editProfile(QStringLiteral("Night owl"), {}, false, [&](bool) { ++done; });
  // Seven edits but eight reloads: the six before made one each, and the profile edit makes two,
  // for the group and for its members.
  ASSERT_TRUE(reloadsAfter(7, 8)) << errors.join(", ").toStdString();
  EXPECT_TRUE(row().memberList.contains(QStringLiteral("Night owl"))) << row().memberList.toStdString();
  EXPECT_TRUE(errors.isEmpty()) << errors.join(", ").toStdString();
}

TEST_F(AnonymousGroupEditsTest, IntroductionAndBackgroundAreSetAndReported) {
  const GroupInfoPtr group = ownRoom();
  int introduced = 0;
  int backgrounds = 0;
  model->updateIntroductionSuccess = [&] { ++introduced; };
  model->updateGroupBGSuccess = [&] { ++backgrounds; };

  // A null text stands for no edit, so the two calls report one success. An empty text that is not
  // null clears the introduction instead, as the next test shows.
  model->updateGroupIntroduction(QString());
  model->updateGroupIntroduction(QStringLiteral("we stay up"));
  ASSERT_TRUE(testsupport::spinUntil([&] { return introduced == 1; }, 15000));
  EXPECT_EQ(room().value("introduction").toString(), QStringLiteral("we stay up"));
  EXPECT_EQ(group->introduction, QStringLiteral("we stay up"));

  QImage picture(40, 30, QImage::Format_RGB32);
  picture.fill(Qt::darkBlue);
  model->updateGroupBG(picture);
  ASSERT_TRUE(testsupport::spinUntil([&] { return backgrounds == 1; }, 15000));
  const QString key = room().value("backgroundImg").toString();
  ASSERT_FALSE(key.isEmpty());
  // The room holds only the key of the picture; the bytes are fetched from the storage by that
  // key.
  const QJsonObject stored = emulator->control("storage.object", {{"key", key}}).toObject();
  EXPECT_FALSE(QImage::fromData(QByteArray::fromBase64(stored.value("base64").toString().toLatin1()), "JPEG").isNull())
      << "the background is uploaded as JPEG";

  model->deleteGroupBG();
  // Deleting reports through the same member as setting, so the count goes from 1 to 2.
  ASSERT_TRUE(testsupport::spinUntil([&] { return backgrounds == 2; }, 15000));
  EXPECT_EQ(room().value("backgroundImg").toString(QStringLiteral("absent")), QString());
  EXPECT_TRUE(errors.isEmpty());
}

TEST_F(AnonymousGroupEditsTest, IntroductionIsClearedWithAnEmptyTextOnTheServiceAndInTheRow) {
  const GroupInfoPtr group = ownRoom();
  int introduced = 0;
  model->updateIntroductionSuccess = [&] { ++introduced; };
  model->updateGroupIntroduction(QStringLiteral("we stay up"));
  ASSERT_TRUE(testsupport::spinUntil([&] { return introduced == 1; }, 15000));
  EXPECT_EQ(GroupInfo::readByGroupID(kRoom)->introduction, QStringLiteral("we stay up"));

  // The literal is empty but not null, unlike QString(). The difference decides between clearing
  // the introduction and sending nothing.
  model->updateGroupIntroduction(QStringLiteral(""));
  ASSERT_TRUE(testsupport::spinUntil([&] { return introduced == 2; }, 15000)) << errors.join(", ").toStdString();
  const QJsonObject body = lastBody(QStringLiteral("/brisvane/anonymous-room/data/setting"));
  // Checked before the value, because the text has to be sent as an empty string; leaving the
  // field out would not tell the service to clear it.
  ASSERT_TRUE(body.contains(QStringLiteral("introduction")));
  EXPECT_EQ(body.value(QStringLiteral("introduction")), QJsonValue(QStringLiteral("")));
  EXPECT_FALSE(body.contains(QStringLiteral("title"))) << "only the introduction is sent";
  EXPECT_EQ(room().value("introduction").toString(QStringLiteral("absent")), QString());
  EXPECT_TRUE(group->introduction.isEmpty());
  const GroupInfoPtr row = GroupInfo::readByGroupID(kRoom);
  ASSERT_TRUE(row);
  EXPECT_TRUE(row->introduction.isEmpty()) << row->introduction.toStdString();
  // One reload for setting the text and one for clearing it.
  EXPECT_EQ(retained->requests().count(QStringLiteral("info %1").arg(kRoom)), 2);
  EXPECT_TRUE(errors.isEmpty());
}

TEST_F(AnonymousGroupEditsTest, SurvivalTimeHasNoThresholdAndIsStored) {
  const GroupInfoPtr group = ownRoom();
  int changed = 0;
  model->editMessageSurvivalTimeSuccess = [&] { ++changed; };
  model->writeMessageSurvivalTime(60);
  ASSERT_TRUE(testsupport::spinUntil([&] { return changed == 1; }, 15000)) << errors.join(", ").toStdString();
  // The path carries milliseconds while the record keeps seconds: 60 becomes 60000 in the request
  // and stays 60 in memory and in the row.
  EXPECT_TRUE(emulator->lastRequest("/brisvane/chatroom/")
                  .value("path")
                  .toString()
                  .endsWith(QStringLiteral("/%1/messageSurvivalLimit/60000").arg(kRoom)));
  EXPECT_EQ(group->sendToDeleteTime, 60);
  EXPECT_EQ(GroupInfo::readByGroupID(kRoom)->sendToDeleteTime, 60);

  // Without a time nothing is sent.
  emulator->clearRequests();
  // An empty optional is different from a time of 0: it means that no time was chosen.
  model->writeMessageSurvivalTime(std::nullopt);
  ASSERT_TRUE(testsupport::drain());
  EXPECT_TRUE(emulator->requests("/brisvane/chatroom/").isEmpty());
}

TEST_F(AnonymousGroupEditsTest, PermissionBitsChangeTheRecordOnlyOnSuccessAndAlwaysRedraw) {
  // Starts at 17, the bits 1 and 16, so that writing 1 below takes away bit 16 and leaves the
  // other.
  const GroupInfoPtr group = ownRoom(1 + 16);
  int redraws = 0;
  model->updateAdminLevel = [&] { ++redraws; };
  model->writeAdminLevel(1);
  ASSERT_TRUE(testsupport::spinUntil([&] { return redraws == 1; }, 15000));
  EXPECT_EQ(group->member_admin_level, 1);
  // Follows from the new level: with only bit 1 left, inviting by QR code is off.
  EXPECT_FALSE(model->qrCodeInvite());
  EXPECT_EQ(retained->requests(), QStringList{QStringLiteral("info %1").arg(kRoom)});

  emulator->respond({{"prefix", "/brisvane/chatroom/"}, {"status", 200}, {"json", QJsonObject{{"status", 31}}}});
  // Tries to put bit 16 back. The refusal must leave the record at 1 and still call
  // updateAdminLevel, so that a control already switched by the user returns to the real state.
  model->writeAdminLevel(17);
  // The error is told on the main queue after the redraw.
  ASSERT_TRUE(testsupport::spinUntil([&] { return redraws == 2 && !errors.isEmpty(); }, 15000));
  EXPECT_EQ(group->member_admin_level, 1) << "a refusal leaves the bits";
  EXPECT_EQ(errors, QStringList{QStringLiteral("Unknown error (31)")});
}

TEST_F(AnonymousGroupEditsTest, RenewingTheJoinTokenStoresTheNewOne) {
  const GroupInfoPtr group = ownRoom();
  // Join tokens are kept in the emulator's profile state, so the room has to be known there as
  // well before a token can be renewed.
  emulator->control("profile.addRoom", {{"room", kRoom}, {"anonymous", true}, {"members", QJsonArray{accountName}}});
  // A known old value gives the wait below something to compare with, as the renewal has no
  // callback here.
  group->qrCodeToken = QStringLiteral("old");
  model->doUpdateQRcodeLink();
  ASSERT_TRUE(testsupport::spinUntil([&] { return group->qrCodeToken != QStringLiteral("old"); }, 15000));
  const QJsonObject request = emulator->lastRequest("/brisvane/qrcode/");
  EXPECT_EQ(request.value("path").toString(), QStringLiteral("/brisvane/qrcode/anonymous-chatroom"));
  // The wait above sees the change in memory; the drain gives the write of the row time to finish
  // before it is read.
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(GroupInfo::readByGroupID(kRoom)->qrCodeToken, group->qrCodeToken);
  // The stored token must also be one the service knows, not just any new text.
  EXPECT_TRUE(emulator->control("profile.state").toObject().value("qrTokens").toObject().contains(group->qrCodeToken));
}

TEST_F(AnonymousGroupEditsTest, MakingAdminsSendsBotsAndMembersApartAndCorrectsTheirEntries) {
  const GroupInfoPtr group = ownRoom();
  // "helper" is listed and will be chosen, "other" is listed and will not, and "newbot" below is
  // chosen without being listed, which covers the three cases of correcting the list.
  group->bot_ids = QStringLiteral(R"([{"name":"helper","position":0},{"name":"other","position":0}])");
  group->memberList = QStringLiteral(R"([{"userId":71,"userName":"anonymous_a","position":0}])");
  emulator->respond(
      {{"path", "/brisvane/chatroom/bot/position"}, {"status", 200}, {"json", QJsonObject{{"status", 1}}}});
  // The second answer is for the members' request, whose path holds the user and room ids and is
  // therefore matched by its prefix.
  emulator->respond({{"prefix", "/brisvane/chatroom/"}, {"status", 200}, {"json", QJsonObject{{"status", 1}}}});
  QList<ContactPtr> chosen;
  // The leading @ sends a contact to the bots' request. It is taken off on the way: "@helper" goes
  // out as "helper".
  for (const QString& bot : {QStringLiteral("@helper"), QStringLiteral("@newbot")}) {
    auto contact = std::make_shared<Contact>();
    contact->accountName = bot;
    chosen << contact;
  }
  // These names have no @, so the contacts go into the members' request and are sent by userId.
  for (qint64 id : {71, 72, 73}) {
    auto contact = std::make_shared<Contact>();
    contact->accountName = QStringLiteral("member%1").arg(id);
    contact->userId = id;
    chosen << contact;
  }
  int done = 0;
  model->setAdmins(chosen, [&](bool) { ++done; });
  // Bots and members travel in separate requests and the callback runs for each, so both are
  // finished only at 2.
  ASSERT_TRUE(testsupport::spinUntil([&] { return done == 2; }, 15000)) << errors.join(", ").toStdString();
  const QJsonObject botBody = lastBody("/brisvane/chatroom/bot/position");
  EXPECT_EQ(botBody.value("position").toInt(), 9);
  EXPECT_EQ(botBody.value("botName").toArray(), (QJsonArray{"helper", "newbot"}));
  const QJsonObject memberBody =
      lastBody(QStringLiteral("/brisvane/chatroom/%1/%2/position").arg(anontest::kUserId).arg(kRoom));
  EXPECT_EQ(memberBody.value("userId").toArray(), (QJsonArray{71, 72, 73}));
  EXPECT_EQ(memberBody.value("position").toInt(), 9);

  // The changed entries move to the end; a bot not yet listed is added.
  const QJsonArray bots = groupmembers::memberArray(group->bot_ids);
  // Two bots were listed and "newbot" is added, giving three: "other" keeps its place and moves to
  // the front as "helper" is taken out and appended with position 9.
  ASSERT_EQ(bots.size(), 3);
  EXPECT_EQ(bots.at(0).toObject().value("name").toString(), QStringLiteral("other"));
  EXPECT_EQ(bots.at(1).toObject(), (QJsonObject{{"name", "helper"}, {"position", 9}}));
  EXPECT_EQ(bots.at(2).toObject(), (QJsonObject{{"name", "newbot"}, {"position", 9}}));
  const QJsonArray members = groupmembers::memberArray(group->memberList);
  // Only 71 was listed; 72 and 73 are added. 71 comes first because the changed entries follow the
  // order in which they were chosen.
  ASSERT_EQ(members.size(), 3);
  // The userName shows that the listed entry was corrected and kept its other fields, not replaced
  // by one built from the contact, whose name is "member71".
  EXPECT_EQ(members.at(0).toObject().value("userName").toString(), QStringLiteral("anonymous_a"));
  EXPECT_EQ(members.at(0).toObject().value("position").toInt(), 9);
  // The lists are stored in the background, so the stores have to finish before the row can be
  // compared with memory.
  groupmembers::waitForStores();
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(GroupInfo::readByGroupID(kRoom)->bot_ids, group->bot_ids);
}

TEST_F(AnonymousGroupEditsTest, MakingAdminsRefusalsHaveTheirOwnTexts) {
  ownRoom();
  // Choosing nobody is reported as an error, and the call has to cope with an empty callback.
  model->setAdmins({}, {});
  EXPECT_TRUE(testsupport::spinUntil([&] { return !errors.isEmpty(); }, 5000));
  auto member = std::make_shared<Contact>();
  member->accountName = QStringLiteral("member");
  member->userId = 71;
  // 57 and 31 have texts of their own; 4 stands for the other statuses and falls back to the
  // general text with the number in it.
  const QList<QPair<int, QString>> cases{
      {57, QStringLiteral("The number of admins in this group has exceeded the limit.")},
      {31, QStringLiteral("Only group admin and creator have permissions")},
      {4, QStringLiteral("Unknown error (4)")}};
  for (const auto& [status, text] : cases) {
    SCOPED_TRACE(status);
    // Has to happen before each round: a text left from the round before would end the wait at
    // once and be compared with the wrong case.
    errors.clear();
    emulator->respond({{"prefix", "/brisvane/chatroom/"}, {"status", 200}, {"json", QJsonObject{{"status", status}}}});
    bool done = false;
    model->setAdmins({member}, [&](bool) { done = true; });
    ASSERT_TRUE(testsupport::spinUntil([&] { return !errors.isEmpty(); }, 15000));
    EXPECT_EQ(errors, QStringList{text});
    // A refusal is told by the error text alone; the callback is kept for edits that went through.
    EXPECT_FALSE(done);
  }
}

}  // namespace
