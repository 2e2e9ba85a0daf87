// Creating an anonymous group with its wrapped group key, and joining one from a scanned code.
#include <QJsonObject>
#include <QPointer>

#include "core/anongroup/AnonymousGroupAddModel.h"
#include "core/anongroup/AnonymousGroupSupport.h"
#include "core/api/calls/ChatroomCalls.h"
#include "core/api/calls/GroupCalls.h"
#include "core/api/calls/ProfileCalls.h"
#include "core/crypto/HashKey.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/DictionaryUtil.h"
#include "core/foundation/Log.h"
#include "core/foundation/TextKeys.h"
#include "core/groups/GroupInfo.h"
#include "core/receiving/ReceiveNotifications.h"
#include "core/retained/RetainServicerSupport.h"
#include "platform/DispatchQueue.h"
#include "platform/NetworkClock.h"

using anongroup::UploadItem;

namespace {

using Self = QPointer<AnonymousGroupAddModel>;

// The English text doubles as the lookup key handed to foundation::localized() when the join reply
// carries kStatusNicknameTaken.
const QString kNicknameTakenKey = QStringLiteral("This nickname is already taken");
const QString kCannotJoinKey = QStringLiteral("You cannot join this secret chat");
// This one value goes into both the create request and the local record, so the new row agrees
// with what the service was told.
constexpr qint64 kCreatedAdminLevel = anongroup::kQRCodeInviteBit;
// Entry of the in-app notification list: an anonymous group was joined.
constexpr int kAnonymousGroupJoinedEntry = 6;

// The record of a group just created or joined; the caller adds what only one of them has.
GroupInfoPtr newGroupRecord(qint64 groupId, const QString& title, const QString& anonymousName,
                            const QString& photoKey) {
  // Type 1 is the value the other group code tests for to treat a group as anonymous, so it has to
  // be set before the record is stored or handed on.
  auto group = std::make_shared<GroupInfo>();
  // One reading of the network clock fills all three times, so a new record never shows them
  // apart.
  const double now = platform::NetworkClock::sharedNetworkClock().networkDate();
  group->groupName = title;
  group->groupId = groupId;
  group->type = 1;
  group->anonymous_name = anonymousName;
  group->lastUpdateTime = now;
  group->receiveInviteTime = now;
  group->confirmDate = now;
  group->lastReceiveMessageId = -1;
  group->lastReceiveAnnounceId = -1;
  group->joinStaus = 1;
  group->highlight = 1;
  group->photoKey = photoKey;
  group->relation = 1;
  group->memberCount = 1;
  group->readToDeleteTime = 0;
  return group;
}

// Stores a new record; a row left from an earlier stay in the group is overwritten instead.
void storeNewRecord(const GroupInfoPtr& group, database::Connection& db) {
  // An insert that fails is taken as a sign that the row exists, and the update then replaces it.
  // If that fails too, the log line is the only trace, because nothing is returned to the caller.
  if (group->createWithDB(db)) return;
  if (!group->updateWithDB(db)) DLogWarn("anonymous group: group %lld not stored", group->groupId.value_or(-1));
}

// The reply's "data"."roomId" and "data"."anonymousName"; none without a room id.
struct RoomReply {
  qint64 roomId = 0;
  QString anonymousName;
};
// A "data" that is missing or not an object turns into an empty object, so it ends as "no room"
// rather than as a failure of its own.
std::optional<RoomReply> roomOf(const api::ReplyData& data) {
  const QJsonObject room = data.object().value(QStringLiteral("data")).toObject();
  const std::optional<qint64> id = foundation::integerExistForKey(room, QStringLiteral("roomId"));
  // A reply such as {"data":{"roomId":0}} counts as having no room, which makes both callers take
  // their error path even when the status is 1.
  if (!id || *id <= 0) return std::nullopt;
  return RoomReply{*id, foundation::stringExistForKey(room, QStringLiteral("anonymousName"))};
}

// Travels by value through the asynchronous steps of a creation. The three photo keys start out
// null and are filled in only after an upload has finished.
struct CreateArguments {
  QString title, introduction, nickname;
  qint64 sendDeleteTime = 0;
  QString userPhoto, roomPhoto, backgroundImg;  // storage keys, null when none
};

// Ends a creation that could not be sent: loading off and a text for the user.
void endCreation(const Self& self, const QVariant& reason) {
  // The QPointer turns null when the model is destroyed, so an answer that comes late finds
  // nothing to report to.
  if (!self) return;
  self->notifyDataLoading(false);
  // An empty QVariant is a valid reason here: when no text is found for it, the general
  // unknown-error text is shown instead.
  const QString text = DNMRBaseModel::getErrorMsgWithObj(reason);
  self->showError(text.isNull() ? foundation::localized(foundation::textkey::kUnknownError) : text);
}

// Wraps a fresh group key and sends the creation; the reply stores the group.
void sendCreation(const Self& self, const anongroup::Session& session, const CreateArguments& args,
                  const QString& publicKey, const QString& requestId) {
  // Both callers reach this through the main queue, which the check of the QPointer and the calls
  // on the model depend on.
  if (!self) return;
  // Loading goes on before the key is wrapped, so each way out from here has to switch it off:
  // endCreation() when wrapping fails, the reply handler otherwise.
  self->notifyDataLoading(true);
  // The key is not kept: the account's copy comes back wrapped for it with the group data.
  const QString wrapped = retained::wrapForService(HashKey::createRandomAESKeyString(), publicKey);
  // Without a wrapped key there is nothing the group could be created with, so the request is not
  // sent.
  if (wrapped.isEmpty()) {
    endCreation(self, QVariant());
    return;
  }
  api::ChatroomCalls::AnonymousChatroomFields fields;
  fields.userName = session.accountName;
  fields.token = session.token;
  fields.nickname = args.nickname;
  fields.title = args.title;
  fields.introduction = args.introduction;
  fields.userPhoto = args.userPhoto;
  fields.roomPhoto = args.roomPhoto;
  fields.backgroundImg = args.backgroundImg;
  // Chosen in seconds, sent in milliseconds: 3600 goes out as 3600000, provided it reaches the
  // minimum. Anything below the minimum, 0 included, is sent as -1.
  fields.messageSurvivalLimit =
      args.sendDeleteTime >= anongroup::kMinimumSurvivalSeconds ? args.sendDeleteTime * 1000 : -1;
  fields.adminLevel = kCreatedAdminLevel;
  // The key version is a time the service compares: the network clock's.
  fields.keyVer = platform::NetworkClock::sharedNetworkClock().nowMs();
  fields.encryptedChatKey = wrapped;
  // The id came in the same reply as the public key that wrapped the chat key, so the two must
  // stay paired.
  fields.requestId = requestId;
  api::ChatroomCalls::instance().anonymousChatRoom_createAnonymousChatroom(
      fields, [self, session, args](const api::ReplyData& data, const api::HttpResponse&,
                                    const std::optional<platform::Error>& error) {
        // Status and room are taken out before the hop to the main queue, because the reply is
        // only a reference that may not outlive this callback.
        const std::optional<qint64> status = anongroup::statusOf(data);
        const std::optional<RoomReply> room = roomOf(data);
        platform::DispatchQueue::main()->async([self, session, args, error, status, room] {
          if (!self) return;
          self->notifyDataLoading(false);
          // A transport error is looked at first, since status and room mean nothing without a
          // proper reply.
          if (error) {
            self->showErrorWithErrorObject(*error);
            return;
          }
          // Success needs both status 1 and a usable room id. A missing status is treated as 0.
          if (status.value_or(0) != 1 || !room) {
            self->showErrorWithErrorObject(QVariant::fromValue(status.value_or(0)));
            return;
          }
          const GroupInfoPtr group = newGroupRecord(room->roomId, args.title, room->anonymousName, args.roomPhoto);
          group->member_admin_level = kCreatedAdminLevel;
          // The record keeps the chosen seconds, not the milliseconds or the -1 of the request.
          group->sendToDeleteTime = args.sendDeleteTime;
          const qint64 groupId = room->roomId;
          // The group is announced only from the completion of the write, so whoever reacts to it
          // can look for the row.
          anongroup::writeInDatabase(
              session.accountName, [group](database::Connection& db) { storeNewRecord(group, db); },
              [self, groupId] {
                // createSuccess has to run before postOpenGroup(), because a listener registered
                // in it waits for the announcement that follows. The guard covers only the
                // callback; the group is opened even if the model has gone.
                if (self && self->createSuccess) self->createSuccess();
                anongroup::postOpenGroup(groupId);
              });
        });
      });
}

}  // namespace

// Runs in three steps: fetch the service's public key, upload the photos if there are any, then
// let sendCreation() wrap the key and send the request. Asking for the key first means a refusal
// is known before anything is uploaded.
void AnonymousGroupAddModel::createGroup(const QString& title, const QString& introduction, qint64 sendDeleteTime,
                                         const QString& nickname, const QByteArray& userPhotoData,
                                         const QByteArray& roomPhotoData, const QByteArray& backgroundPhotoData,
                                         const QVariant&) {
  QList<UploadItem> items;
  // A null array means that no photo was chosen. The role stored with each item is what later
  // finds its key, so the order of the list does not matter.
  if (!userPhotoData.isNull()) items.append({userPhotoData, anongroup::kUserPhotoData, std::nullopt, QString()});
  if (!roomPhotoData.isNull()) items.append({roomPhotoData, anongroup::kRoomPhotoData, std::nullopt, QString()});
  if (!backgroundPhotoData.isNull())
    items.append({backgroundPhotoData, anongroup::kBackgroundPhotoData, std::nullopt, QString()});
  CreateArguments args{title, introduction, nickname, sendDeleteTime, {}, {}, {}};
  // The session is read once and captured, so all steps of this creation use the same account even
  // if the login changes in between.
  const anongroup::Session session = anongroup::currentSession();
  Self self(this);
  api::GroupCalls::instance().chatroom_getGroupPublicKeyWithUserName(
      session.accountName, session.token,
      [self, session, args, items](const api::ReplyData& data, const api::HttpResponse&,
                                   const std::optional<platform::Error>& error) {
        if (error) {
          DLogError("getGroupPublicKey error %@", error->description());
          // The failure is passed on through the main queue, since endCreation() works on the
          // model.
          platform::DispatchQueue::main()->async([self, error] { endCreation(self, QVariant::fromValue(*error)); });
          return;
        }
        const std::optional<qint64> status = anongroup::statusOf(data);
        const QString publicKey = foundation::stringExistForKey(data.object(), QStringLiteral("publicKey"));
        const QString requestId = foundation::stringExistForKey(data.object(), QStringLiteral("requestId"));
        // The next step may call uploadFile() on the model, so it moves to the main queue and
        // checks there that the model still exists.
        platform::DispatchQueue::main()->async([self, session, args, items, status, publicKey, requestId] {
          if (!self) return;
          if (status.value_or(0) != 1) {
            endCreation(self, QVariant::fromValue(status.value_or(0)));
            return;
          }
          // With no photos the upload is skipped and the three keys stay null.
          if (items.isEmpty()) {
            sendCreation(self, session, args, publicKey, requestId);
            return;
          }
          self->uploadFile(items, [self, session, args, publicKey, requestId](const QList<UploadItem>& done) {
            // The captured arguments are const inside this lambda, so the storage keys go into a
            // copy.
            CreateArguments withKeys = args;
            withKeys.userPhoto = anongroup::keyForRole(done, anongroup::kUserPhotoData);
            withKeys.roomPhoto = anongroup::keyForRole(done, anongroup::kRoomPhotoData);
            withKeys.backgroundImg = anongroup::keyForRole(done, anongroup::kBackgroundPhotoData);
            // sendCreation() expects the main queue, whichever thread the upload finishes on.
            platform::DispatchQueue::main()->async([self, session, withKeys, publicKey, requestId] {
              sendCreation(self, session, withKeys, publicKey, requestId);
            });
          });
        });
      });
}

// Uploads the user's photo if there is one, sends the scanned token, then stores the group and a
// notification entry one after the other. The completion is called only with true, at the very
// end; errors in the reply are shown through the model instead.
void AnonymousGroupAddModel::joinGroup(const QString& title, const QString&, const QString& groupPhotoKey,
                                       const QString& nickname, const QByteArray& userPhotoData, const QVariant&,
                                       const QVariant&, const QString& qrCodeToken, Completion completion) {
  const anongroup::Session session = anongroup::currentSession();
  Self self(this);
  // Kept as a copyable closure so that the same request can go out at once or after an upload,
  // with the photo's key as the only difference.
  auto send = [self, session, title, groupPhotoKey, nickname, qrCodeToken, completion](const QString& photoKey) {
    if (!self) return;
    self->notifyDataLoading(true);
    api::ProfileCalls::instance().actionQRCode(
        session.userIdText(), session.token, qrCodeToken, photoKey, nickname,
        [self, session, title, groupPhotoKey, completion](const api::ReplyData& data, const api::HttpResponse&,
                                                          const std::optional<platform::Error>& error) {
          // Read here and not in the block below, because the reply is passed by reference.
          const std::optional<qint64> status = anongroup::statusOf(data);
          const std::optional<RoomReply> room = roomOf(data);
          platform::DispatchQueue::main()->async(
              [self, session, title, groupPhotoKey, completion, error, status, room] {
                if (!self) return;
                self->notifyDataLoading(false);
                if (error) {
                  self->showErrorWithErrorObject(*error);
                  return;
                }
                // An optional without a value never equals the constant, so a reply lacking a
                // status falls through to the general check further down.
                if (status == anongroup::kStatusNicknameTaken) {
                  self->showError(foundation::localized(kNicknameTakenKey));
                  return;
                }
                if (status == anongroup::kStatusCannotJoin) {
                  self->showError(foundation::localized(kCannotJoinKey));
                  return;
                }
                // This comes after the two special statuses, which would otherwise end in the
                // general error text.
                if (status.value_or(0) != 1 || !room) {
                  self->showErrorWithErrorObject(QVariant::fromValue(status.value_or(0)));
                  return;
                }
                // Unlike a creation, a join leaves the admin level and the deletion time unset in
                // the new record.
                const GroupInfoPtr group = newGroupRecord(room->roomId, title, room->anonymousName, groupPhotoKey);
                const qint64 groupId = room->roomId;
                const QString account = session.accountName;
                // The steps are nested so that the reload and the notification entry start only
                // after the write of the group has finished.
                anongroup::writeInDatabase(
                    account, [group](database::Connection& db) { storeNewRecord(group, db); },
                    [self, group, groupId, account, completion] {
                      anongroup::reloadGroup(account, group);
                      const double now = platform::NetworkClock::sharedNetworkClock().networkDate();
                      // The name is read from the record after the reload, not from the title
                      // passed in.
                      const receiving::NotificationListEntry entry{
                          kAnonymousGroupJoinedEntry, group->groupName, 0, groupId, now, QString(), account};
                      anongroup::writeInDatabase(
                          account,
                          [entry](database::Connection& db) {
                            receiving::ReceiveNotifications::createNotificaionMessage(entry, db);
                          },
                          [self, groupId, completion] {
                            // As with a creation, the callback comes before the group is opened
                            // and is skipped when the model is gone, while the opening still
                            // happens.
                            if (self && completion) completion(true);
                            anongroup::postOpenGroup(groupId);
                          });
                    });
              });
        });
  };
  // A null and an empty array both mean no photo here; the request then carries a null photo key.
  if (userPhotoData.isEmpty()) {
    send(QString());
    return;
  }
  uploadFile({{userPhotoData, anongroup::kUserPhotoData, std::nullopt, QString()}},
             [send](const QList<UploadItem>& done) {
               const QString key = anongroup::keyForRole(done, anongroup::kUserPhotoData);
               // Sending touches the model, so it returns to the main queue first.
               platform::DispatchQueue::main()->async([send, key] { send(key); });
             });
}
