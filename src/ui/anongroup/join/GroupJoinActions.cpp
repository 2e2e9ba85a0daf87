// The buttons of the join window and the joins they start: the chat of a joined group, the code
// join of an ordinary or official group, the sub-group join and the anonymous join.
#include <QFileInfo>
#include <QImageReader>
#include <QLineEdit>
#include <QPointer>

#include "core/anongroup/AnonymousGroupSupport.h"
#include "core/api/calls/ProfileCalls.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/NotificationNames.h"
#include "core/foundation/TextKeys.h"
#include "core/groups/GroupInfo.h"
#include "core/groupsending/GroupIMManager.h"
#include "core/receiving/ReceiveNotifications.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/DispatchQueue.h"
#include "platform/Format.h"
#include "platform/NetworkClock.h"
#include "platform/NotificationCenter.h"
#include "ui/anongroup/join/GroupJoinLater.h"
#include "ui/anongroup/join/GroupJoinViewController.h"
#include "ui/foundation/NameAvatarView.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace {

// Answer of selfJoinSubGroupId that gets its own message: the main group has to be joined before
// its sub-group.
constexpr qint64 kSubGroupMainFirst = 1203;
// The one refusal joinFailureText words specially; other statuses share the unknown-error text.
constexpr qint64 kStatusInvalidCode = 57;
// Entry of the in-app notification list: an ordinary group was joined.
constexpr int kGroupJoinedEntry = 5;
// Size type of a nickname photo: 600 points wide.
constexpr int kPhotoSizeType = 2;

}  // namespace

// The content may sit in a CustomTittleWindowController or in some other host's window, so the
// top-level window is closed by whichever way fits it.
void GroupJoinViewController::closeSelf() {
  if (auto* host = qobject_cast<CustomTittleWindowController*>(window()))
    host->closeWindow();
  else
    window()->close();
}

// Without a record only the code information is known, so the choice is between the nickname pane
// and the plain code join. With a record the checks run in order: official group, sub-group, then
// the chat. For example, official_group 1 with relation 0 sends the code, while the same group
// with relation 1 goes straight to its chat.
void GroupJoinViewController::onAddButton() {
  if (!groupInfo) {
    if (isAnonymousGroup_) {
      // The pane outlives one use, so the nickname and photo of an earlier try are wiped before it
      // is shown.
      resetJoinContentView();
      groupInfoContentView->hide();
      joinContentView->show();
    } else {
      doQRcodeJoinGroup();
    }
    return;
  }
  const qint64 groupId = groupInfo->groupId.value_or(0);
  const bool notJoined = groupInfo->relation == 0;
  if (groupInfo->official_group.value_or(0) == 1 && notJoined) {
    // The chat opens once the service has let the user in.
    doQRcodeJoinGroup();
    return;
  }
  // Reached by an official group only when it is already joined, so an unjoined sub-group that is
  // also official takes the code join above.
  if (groupInfo->mainGroupId.value_or(0) > 0 && notJoined) {
    QPointer<GroupJoinViewController> self(this);
    // The reply works on the record the request was made for, even if groupInfo has been replaced
    // by then.
    const GroupInfoPtr group = groupInfo;
    GroupIMManager::instance().selfJoinSubGroupId(groupId, [self, group, groupId](qint64 code, const QJsonValue&) {
      platform::DispatchQueue::main()->async([self, group, groupId, code] {
        if (!self) return;
        if (code == kSubGroupMainFirst) {
          self->showAlert(foundation::localized(QStringLiteral("subgroup_join_main_group_first")));
        } else if (code == 1) {
          self->createGroupBy(groupId, group->photoKey, group->groupName);
          anongroup::postOpenGroup(groupId);
        }
      });
    });
    return;
  }
  anongroup::postOpenGroup(groupId);
  closeSelf();
}

// A transport error takes precedence over the status. Without one the status is appended to the
// text: 57 gives the invalid-code text followed by "(57)", and a reply with no status, passed in
// as 0, gives the unknown-error text followed by "(0)".
QString GroupJoinViewController::joinFailureText(const std::optional<platform::Error>& error, qint64 status) {
  if (error) return DNMRBaseModel::getErrorMsgWithObj(*error);
  const QString key =
      status == kStatusInvalidCode ? QStringLiteral("msg_join_group_invalid_desc") : foundation::textkey::kUnknownError;
  return platform::stringWithFormat("%@ (%d)", foundation::localized(key), static_cast<int>(status));
}

// Sends the token and waits for the answer under the busy display; only status 1 leads on to
// finishCodeJoin, and every other outcome leaves the window open with an alert.
void GroupJoinViewController::doQRcodeJoinGroup() {
  // A record opened without a token joins with the token stored with it; without either there is
  // no code to send.
  const QString token = !qrCodeToken.isEmpty() ? qrCodeToken : (groupInfo ? groupInfo->qrCodeToken : QString());
  if (token.isEmpty()) {
    showAlert(foundation::localized(QStringLiteral("wrong_qr_code")));
    return;
  }
  hudShow(true);
  const anongroup::Session session = anongroup::currentSession();
  QPointer<GroupJoinViewController> self(this);
  api::ProfileCalls::instance().actionQRCode(
      session.userIdText(), session.token, token, QString(), QString(),
      [self](const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>& error) {
        // Read before the hop to the main queue, so that only the status travels there and not the
        // reference to the reply.
        const std::optional<qint64> status = anongroup::statusOf(data);
        platform::DispatchQueue::main()->async([self, error, status] {
          if (!self) return;
          self->hudShow(false);
          // An absent status also differs from 1, so a reply without one counts as a refusal.
          if (error || status != 1) {
            self->showAlert(joinFailureText(error, status.value_or(0)));
            return;
          }
          const GroupInfoPtr record = self->groupInfo;
          // An official group's own record supplies the id, photo and name. In the other case they
          // come from the code information, where the group id stands under "creator".
          if (record && record->official_group.value_or(0) == 1 && record->relation == 0) {
            self->finishCodeJoin(record->groupId.value_or(0), record->photoKey, record->groupName);
          } else {
            const QVariantMap& code = self->groupDataDict;
            self->finishCodeJoin(code.value(QStringLiteral("creator")).toLongLong(),
                                 code.value(QStringLiteral("photoKey")).toString(),
                                 code.value(QStringLiteral("title")).toString());
          }
        });
      });
}

void GroupJoinViewController::finishCodeJoin(qint64 groupId, const QString& photoKey, const QString& title) {
  // This only queues the storing, so nothing after it may count on the record being in the
  // database yet.
  createGroupBy(groupId, photoKey, title);
  closeSelf();
  // The steps after closeSelf use no member of the window.
  anongroup::postOpenGroup(groupId);
  platform::NotificationCenter::defaultCenter().post(foundation::kContactDataUpdateNotification);
}

// Account and token are copied here, on the caller's thread, because the queued work must not
// touch the window. It holds no pointer to it either, so the group is still stored when the window
// closes right after.
void GroupJoinViewController::createGroupBy(qint64 groupId, const QString& photoKey, const QString& title) {
  const QString account = anongroup::currentSession().accountName;
  const QString token = qrCodeToken;
  platform::DispatchQueue::global()->async([account, groupId, photoKey, title, token] {
    DLogInfo("create group %lu by qrcode", static_cast<quint64>(groupId));
    GroupInfoPtr group = GroupInfo::readByGroupID(groupId);
    const double now = platform::NetworkClock::sharedNetworkClock().networkDate();
    // Has to be noted before the empty pointer is filled below; afterwards a new group could not
    // be told from a stored one, and the write would choose the update for both.
    const bool existed = static_cast<bool>(group);
    if (!group) {
      group = std::make_shared<GroupInfo>();
      group->groupId = groupId;
      // A new record starts with -1 as its last received ids; an existing one keeps the ids it
      // has.
      group->lastReceiveMessageId = -1;
      group->lastReceiveAnnounceId = -1;
    }
    // From here on a new and an existing record are treated alike: fields not named below keep
    // their values. The three times share the single reading of the network clock, as does the
    // list entry further down.
    group->groupName = title;
    group->lastUpdateTime = now;
    group->joinStaus = 1;
    group->receiveInviteTime = now;
    group->subTopicTime.reset();
    group->highlight = 1;
    group->confirmDate = now;
    group->photoKey = photoKey;
    group->qrCodeToken = token;
    group->relation = 1;
    anongroup::writeInDatabaseNow(account, [group, existed](database::Connection& db) {
      // A failed write is only logged; the reload and the list entry below are not made to depend
      // on it.
      if (existed ? !group->updateWithDB(db) : !group->createWithDB(db))
        DLogWarn("join group: group %lld not stored", group->groupId.value_or(-1));
    });
    DataBaseManager::instance().setNewFriendUpdate(true);
    anongroup::reloadGroup(account, group);
    // Only type 0 gets a list entry, and an unset type counts as 0. A group of type 1, which
    // reloadUI marks with the anonymous badge, stops here.
    if (group->type.value_or(0) != 0) return;
    const receiving::NotificationListEntry entry{kGroupJoinedEntry, group->groupName, 0, groupId, now,
                                                 QString(),         account};
    anongroup::writeInDatabaseNow(account, [entry](database::Connection& db) {
      receiving::ReceiveNotifications::createNotificaionMessage(entry, db);
    });
  });
}

// ---- The anonymous join ----

void GroupJoinViewController::onPhotoClearButton() {
  // Nothing is cleared, whatever the name says: the click starts picking a picture, and the
  // earlier photo stays until a new one has been cropped and compressed.
  goSelectImage();
}

// First step of the photo's path: pick, decode, crop in openCropImageWindow, then compress in
// uploadImageSuccess. An empty path means the user cancelled or no chooser is set.
void GroupJoinViewController::goSelectImage() {
  const QString path = chooseImageFile ? chooseImageFile() : QString();
  if (path.isEmpty()) return;
  QImageReader reader(path);
  const QImage image = reader.read();
  // An unreadable file gives nothing to crop.
  if (image.isNull()) return;
  openCropImageWindow(image);
}

void GroupJoinViewController::openCropImageWindow(const QImage& image) {
  const auto& crop = groupjoinlater::later().cropPhoto;
  if (!crop) {
    DLogDebug("join group: no crop sheet for the nickname photo");
    return;
  }
  QPointer<GroupJoinViewController> self(this);
  crop(*this, image, [self](const QImage& cropped) {
    // The crop may finish after the window has gone, in which case its result is dropped.
    if (self) self->uploadImageSuccess(cropped);
  });
}

// Nothing is sent from here: the compressed bytes wait in compressData_ until onConfirmButton
// hands them to the model. The bytes and the shown picture change together, so a picture that
// cannot be compressed leaves both as they were.
void GroupJoinViewController::uploadImageSuccess(const QImage& image) {
  if (image.isNull()) return;
  const std::optional<QByteArray> data = DNMRMediaFileManager::compressAndResizeImage(image, kPhotoSizeType);
  if (!data || data->isEmpty()) return;
  compressData_ = *data;
  showJoinImage(image);
}

// An empty nickname is ignored without a message. The photo is optional and goes as empty bytes
// when none was picked. The window closes only on success; otherwise it stays with the nickname
// and photo in place for another try.
void GroupJoinViewController::onConfirmButton() {
  const QString nickname = inputView->text();
  if (nickname.isEmpty() || !model_) return;
  const QVariantMap& code = groupDataDict;
  QPointer<GroupJoinViewController> self(this);
  model_->joinGroup(
      code.value(QStringLiteral("title")).toString(), code.value(QStringLiteral("introduction")).toString(),
      code.value(QStringLiteral("photoKey")).toString(), nickname,
      compressData_.isEmpty() ? QByteArray() : compressData_, code.value(QStringLiteral("classification")),
      code.value(QStringLiteral("creator")), qrCodeToken, [self](bool ok) {
        if (self && ok) self->closeSelf();
      });
}
