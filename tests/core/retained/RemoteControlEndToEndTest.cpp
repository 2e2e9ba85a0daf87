// Remote controls from end to end, each client in a process of its own: the owner removes a
// member and invites another, the service closes the group, and each account's stored groups
// follow; a contact gives itself a new name and photo and every account that lists it shows them;
// an account that adds another as a friend gives it a new-friend notice.
#include <QBuffer>
#include <QFileInfo>
#include <QImage>

#include "RemoteControlEndToEndSupport.h"
#include "RetainedTestSupport.h"
#include "core/api/AccountSysAPI.h"
#include "core/database/records/Chat.h"
#include "core/filetransfer/AvatarLoader.h"
#include "core/filetransfer/StorageDownload.h"
#include "core/foundation/NotificationNames.h"
#include "core/retained/RemoteControlSupport.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/services/ContactServerSync.h"

using namespace remotee2e;
using grouptest::kGroupId;
using grouptest::kShareVariable;
using retainedtest::Observed;

namespace {

const QString kNewName = QStringLiteral("Robert");
constexpr int kSystemNotice = 4;
constexpr int kNewFriendType = 80;

bool groupStored() {
  return GroupInfo::readByGroupID(kGroupId) != nullptr;
}

bool groupWithKeyStored() {
  const GroupInfoPtr group = GroupInfo::readByGroupID(kGroupId);
  return group && !group->getGroupEncrypt().isEmpty();
}

ContactPtr contactOnly(const QString& name) {
  auto contact = std::make_shared<Contact>();
  contact->accountName = name;
  return contact;
}

// Runs a membership call of the group manager to its end; answers its code.
qint64 membership(const std::function<void(GroupIMManager::MembershipCompletion)>& call) {
  auto code = std::make_shared<std::atomic<qint64>>(0);
  call([code](qint64 result, const QJsonValue&) { *code = result; });
  EXPECT_TRUE(testsupport::spinUntil([&] { return *code != 0; }, 30000));
  return *code;
}

QStringList serviceMembers(testsupport::ServiceEmulator& emulator) {
  const QJsonObject members =
      emulator.control("groups.state", {{"id", kGroupId}}).toObject().value("members").toObject();
  return members.keys();
}

}  // namespace

TEST_F(RemoteControlConversation, RemovedInvitedAndClosedGroupsFollowOnEveryMember) {
  createGroup({"bob"});
  QProcess* bobProcess = startPeer(QStringLiteral("RemoteControlGroupPeer.Bob"));
  QProcess* carolProcess = startPeer(QStringLiteral("RemoteControlGroupPeer.Carol"));
  const GroupInfoPtr group = grouptest::waitForGroupWithKey();
  ASSERT_TRUE(group) << "the group and its key reached alice";
  ASSERT_TRUE(share().waitForMark(QStringLiteral("bob-up")));
  ASSERT_TRUE(share().waitForMark(QStringLiteral("carol-up")));

  auto& groups = GroupIMManager::instance();
  ASSERT_EQ(membership([&](auto done) { groups.kickUser({contactOnly(QStringLiteral("bob"))}, group, done); }), 1);
  EXPECT_FALSE(serviceMembers(*emulator).contains("bob"));
  ASSERT_TRUE(share().waitForMark(QStringLiteral("bob-removed")));
  EXPECT_TRUE(groupStored()) << "removing a member took the group from its owner";

  ASSERT_EQ(membership([&](auto done) { groups.inviteUser({contactOnly(QStringLiteral("carol"))}, group, done); }), 1);
  EXPECT_TRUE(serviceMembers(*emulator).contains("carol"));
  // Carol compares the key she unwrapped with alice's.
  share().mark(QStringLiteral("invited"), QJsonDocument(QJsonObject{{"key", group->getGroupEncrypt()}}).toJson());
  ASSERT_TRUE(share().waitForMark(QStringLiteral("carol-joined")));

  // The service closes the group: it goes at every member, the owner's client included.
  ASSERT_TRUE(emulator->control("groups.close", {{"id", kGroupId}}).toBool());
  EXPECT_TRUE(testsupport::spinUntil([] { return !groupStored(); }, 30000)) << "the closed group stayed at alice";
  peertest::expectPassed(peertest::finishPeer(*bobProcess));
  peertest::expectPassed(peertest::finishPeer(*carolProcess));
}

TEST(RemoteControlGroupPeer, Bob) {
  const Share share = Share::read(kShareVariable);
  if (share.deployment.isEmpty()) GTEST_SKIP() << "runs only as a child of a remote-control conversation test";
  ASSERT_TRUE(bringUpChild(share, QStringLiteral("bob")));
  Observed kicks(foundation::kGroupKickNotification, QStringLiteral("none"));
  ASSERT_TRUE(grouptest::waitForGroupWithKey()) << "the group and its key reached bob";
  share.mark(QStringLiteral("bob-up"));
  ASSERT_TRUE(testsupport::spinUntil([] { return !groupStored(); }, 30000)) << "the removed member kept the group";
  EXPECT_TRUE(testsupport::spinUntil([&] { return kicks.accounts().size() == 1; }, 10000));
  share.mark(QStringLiteral("bob-removed"));
  conversationtest::bringDown();
}

// Carol is in no group until the invitation: the group, its data and its key come through it alone.
TEST(RemoteControlGroupPeer, Carol) {
  const Share share = Share::read(kShareVariable);
  if (share.deployment.isEmpty()) GTEST_SKIP() << "runs only as a child of a remote-control conversation test";
  ASSERT_TRUE(bringUpChild(share, QStringLiteral("carol")));
  Observed kicks(foundation::kGroupKickNotification, QStringLiteral("none"));
  EXPECT_FALSE(groupStored());
  share.mark(QStringLiteral("carol-up"));

  ASSERT_TRUE(testsupport::spinUntil(groupWithKeyStored, 30000)) << "the invitation brought no group with its key";
  ASSERT_TRUE(share.waitForMark(QStringLiteral("invited")));
  const GroupInfoPtr joined = GroupInfo::readByGroupID(kGroupId);
  EXPECT_EQ(joined->inviter, "alice");
  EXPECT_EQ(joined->joinStaus, 1);
  EXPECT_EQ(joined->keyVer, grouptest::kKeyVersion);
  EXPECT_EQ(joined->getGroupEncrypt(), share.readMark(QStringLiteral("invited")).value("key").toString());
  EXPECT_TRUE(testsupport::spinUntil([] { return GroupInfo::readByGroupID(kGroupId)->groupName == "crew"; }, 30000));
  share.mark(QStringLiteral("carol-joined"));

  ASSERT_TRUE(testsupport::spinUntil([] { return !groupStored(); }, 30000)) << "the closed group stayed at carol";
  EXPECT_TRUE(testsupport::spinUntil([&] { return kicks.accounts().size() == 1; }, 10000));
  conversationtest::bringDown();
}

namespace {

// The contact list of the signed-in account, fetched once so that bob has a row, and his display
// name asked, so that the servicer's cache holds the name from before the change.
void listBobWithHisFirstName(const QString& account, const QString& token) {
  ContactServerSync::updateContactFromServer(account, token);
  ASSERT_TRUE(testsupport::spinUntil([] { return Contact::readByAccountName(QStringLiteral("bob")) != nullptr; }));
  const auto servicer = grouptest::retained();
  ASSERT_TRUE(servicer);
  EXPECT_EQ(servicer->getDisplayNameFromAccountName(QStringLiteral("bob")), "bob");
  EXPECT_TRUE(servicer->displayNameIsCached(QStringLiteral("bob")));
}

// Bob's new name and photo reached this client: its database, the servicer's answers (the name
// from before was cached), a contact-data notice, and the photo on disk under a name made from
// its key once an avatar view asks for it.
void expectBobsNewNameAndPhoto(const QString& photoKey, const QByteArray& photo, const Observed& updates,
                               int updatesBefore) {
  ContactPtr bob;
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        bob = Contact::readByAccountName(QStringLiteral("bob"));
        return bob && bob->displayName == kNewName && bob->photoKey == photoKey;
      },
      30000))
      << "bob's row: " << (bob ? bob->displayName.toStdString() + " " + bob->photoKey.toStdString() : "none");
  const auto servicer = grouptest::retained();
  ASSERT_TRUE(servicer);
  // The cached answers go with the name change's remote control, which may come after another
  // sync (a reconnection's) brought the row.
  EXPECT_TRUE(testsupport::spinUntil(
      [&] {
        return servicer->getDisplayNameFromAccountName(QStringLiteral("bob")) == kNewName &&
               servicer->getPhotoKeyFromAccountName(QStringLiteral("bob")) == photoKey;
      },
      30000))
      << "the servicer answers " << servicer->getDisplayNameFromAccountName(QStringLiteral("bob")).toStdString();
  EXPECT_TRUE(testsupport::spinUntil([&] { return updates.accounts().size() > updatesBefore; }, 10000));

  auto image = std::make_shared<QImage>();
  auto answered = std::make_shared<std::atomic<bool>>(false);
  filetransfer::AvatarLoader::instance().getLocalAvatarImageByPhotoKey(photoKey, [image, answered](const QImage& i) {
    *image = i;
    *answered = true;
  });
  ASSERT_TRUE(testsupport::spinUntil([&] { return answered->load(); }, 30000));
  EXPECT_FALSE(image->isNull());
  const QString path = filetransfer::AvatarLoader::profilePhotoPath(photoKey);
  ASSERT_FALSE(path.isEmpty());
  EXPECT_EQ(QFileInfo(path).fileName(), photoKey + QStringLiteral(".jpg"));
  ASSERT_TRUE(testsupport::spinUntil([&] { return QFileInfo(path).size() == photo.size(); }, 10000));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), photo);
}

QByteArray aPhoto() {
  QImage image(24, 24, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return buffer.data();
}

}  // namespace

TEST_F(RemoteControlConversation, ANewNameAndPhotoReachEveryListerAndANewFriendIsAnnounced) {
  for (const QString& account : {alice.name, carol.name})
    emulator->control("contacts.setList",
                      {{"account", account}, {"contacts", QJsonArray{QJsonObject{{"name", "bob"}, {"status", 1}}}}});
  QProcess* carolProcess = startPeer(QStringLiteral("RemoteControlContactPeer.Carol"));
  const Observed updates(foundation::kContactDataUpdateNotification, QStringLiteral("none"));
  listBobWithHisFirstName(alice.name, alice.token());
  // The fetch's own notice is in before the change.
  ASSERT_TRUE(testsupport::spinUntil([&] { return !updates.accounts().isEmpty(); }));
  const int updatesBefore = updates.accounts().size();
  ASSERT_TRUE(share().waitForMark(QStringLiteral("carol-up")));

  // Bob, as his client does: a new photo uploaded, then the new name.
  const QByteArray photo = aPhoto();
  auto uploaded = std::make_shared<std::atomic<qint64>>(0);
  auto photoKey = std::make_shared<QString>();
  api::AccountSysAPI::instance().uploadUserProfilePhoto(photo, bob.name, bob.token(),
                                                        [uploaded, photoKey](qint64 status, const QJsonValue& reply) {
                                                          *photoKey = reply.toObject().value("key").toString();
                                                          *uploaded = status;
                                                        });
  ASSERT_TRUE(testsupport::spinUntil([&] { return *uploaded != 0; }));
  ASSERT_EQ(*uploaded, 1);
  ASSERT_FALSE(photoKey->isEmpty());
  // The service's storage keeps the picture under that key.
  emulator->control("storage.put", {{"key", *photoKey},
                                    {"generation", "v1"},
                                    {"folder", filetransfer::StorageDownload::kUserPhotoFolder},
                                    {"base64", QString::fromLatin1(photo.toBase64())}});
  auto renamed = std::make_shared<std::atomic<int>>(-1);
  api::AccountSysAPI::instance().updateUserProfileUserID(
      bob.userId, bob.token(), kNewName, QString(),
      [renamed](const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>& error) {
        *renamed = !error && data.object().value("status").toInt() == 1 ? 1 : 0;
      });
  ASSERT_TRUE(testsupport::spinUntil([&] { return *renamed >= 0; }));
  ASSERT_EQ(*renamed, 1);
  share().mark(QStringLiteral("changed"), QJsonDocument(QJsonObject{{"photoKey", *photoKey}}).toJson());
  expectBobsNewNameAndPhoto(*photoKey, photo, updates, updatesBefore);

  // Alice adds carol as a friend: carol's client gets the new friend's notice.
  auto added = std::make_shared<std::atomic<int>>(-1);
  api::AccountSysAPI::instance().addContact(
      alice.name, {carol.name}, 1, alice.token(),
      [added](const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>& error) {
        *added = !error && data.object().value("status").toInt() == 1 ? 1 : 0;
      });
  ASSERT_TRUE(testsupport::spinUntil([&] { return *added >= 0; }));
  ASSERT_EQ(*added, 1);
  peertest::expectPassed(peertest::finishPeer(*carolProcess));
  // Alice was nobody's new friend.
  EXPECT_FALSE(Contact::readByAccountName(QStringLiteral("carol")));
}

TEST(RemoteControlContactPeer, Carol) {
  const Share share = Share::read(kShareVariable);
  if (share.deployment.isEmpty()) GTEST_SKIP() << "runs only as a child of a remote-control conversation test";
  ASSERT_TRUE(bringUpChild(share, QStringLiteral("carol")));
  const conversationtest::Identity carol = share.person(QStringLiteral("carol"));
  const Observed updates(foundation::kContactDataUpdateNotification, QStringLiteral("none"));
  listBobWithHisFirstName(carol.name, carol.token());
  ASSERT_TRUE(testsupport::spinUntil([&] { return !updates.accounts().isEmpty(); }));
  const int updatesBefore = updates.accounts().size();
  share.mark(QStringLiteral("carol-up"));
  ASSERT_TRUE(share.waitForMark(QStringLiteral("changed")));
  const QString photoKey = share.readMark(QStringLiteral("changed")).value("photoKey").toString();
  ASSERT_FALSE(photoKey.isEmpty());
  expectBobsNewNameAndPhoto(photoKey, aPhoto(), updates, updatesBefore);

  // Alice made carol her friend: alice is a contact of carol's with one notice in their chat.
  ContactPtr alice;
  ASSERT_TRUE(testsupport::spinUntil(
      [&] { return (alice = Contact::readByAccountName(QStringLiteral("alice"))) != nullptr; }, 30000))
      << "the new friend was not added";
  const auto room = ChatRoom::getOrCreateChatRoomByAccountName(QStringLiteral("alice"), 0);
  ASSERT_TRUE(room);
  QList<ChatPtr> notices;
  ASSERT_TRUE(testsupport::spinUntil([&] { return !(notices = room->loadMessageswithOffset(0, 10)).isEmpty(); }));
  ASSERT_EQ(notices.size(), 1);
  EXPECT_EQ(notices[0]->messageType, kSystemNotice);
  EXPECT_EQ(notices[0]->sendStatus, kNewFriendType);
  EXPECT_EQ(notices[0]->sender, "alice");
  conversationtest::bringDown();
}
