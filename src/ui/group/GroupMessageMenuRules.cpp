// The message menu's rules: what one message (a row, or one album photo) of the group allows.
// Each rule is a list of tests taken in order; every fact is read when the rule is asked, and a
// missing value makes its test answer no.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

#include "core/filetransfer/DataTransferHandler.h"
#include "core/foundation/MessageKinds.h"
#include "core/foundation/MiscUtil.h"
#include "core/groups/GroupChat.h"
#include "core/rooms/AlbumMedia.h"
#include "core/session/LoginManager.h"
#include "core/shell/FeatureControl.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/NetworkClock.h"
#include "platform/Numbers.h"
#include "ui/chat/BaseMessageLinks.h"
#include "ui/chat/BaseMessagePreview.h"
#include "ui/chat/ChatMessageRules.h"
#include "ui/group/GroupFeatureSwitches.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/group/GroupMessageMenu.h"

namespace {

using chatrules::between;
using chatrules::Kinds;
using chatrules::oneOf;
using chatrules::readToDelete;

int messageKind(const MessageProtocol& record) {
  return record.messageType.value_or(-1);
}

// Calls, notices, removed messages, post and kanban events are never withdrawn from the group.
const Kinds kNotDeletableForAll = {1, 4, 101, 130, 300, 400, 700, 702, 800, 900, 901, 902, 903, 904, 907, 909};
// The chat base's quick-unsend exclusions.
const Kinds kNotQuickUnsendable = {1, 4, 101, 130, 300, 400, 700, 702, 900, 901, 902, 903, 904};

const QString kFilePath = QStringLiteral("file_path");
const QString kVoicePath = QStringLiteral("voice_path");
const QString kVideoPath = QStringLiteral("video_path");
const QString kImagePath = QStringLiteral("image_path");

constexpr int kScheduledFromDevice = 3;
constexpr int kSentHere = 1;
constexpr int kSendFailed = 404;
constexpr qint64 kOwnStickerProduct = 9999;

}  // namespace

bool GroupMessageMenu::undecoded(const Subject& subject) const {
  const auto record = subject.record();
  return record && record->notDecoded();
}

bool GroupMessageMenu::suspended() const {
  return vc_.roomInfo_ && groupfeatures::switchesFor(*vc_.roomInfo_).groupSupsend;
}

bool GroupMessageMenu::isOwn(const QString& sender) const {
  return !sender.isEmpty() && sender == vc_.senderId();
}

bool GroupMessageMenu::localFile(const MessageProtocol& record, const QString& key) {
  const QString name = record.txtDict().value_or(QJsonObject()).value(key).toString();
  if (name.isEmpty()) return false;
  return DNMRMediaFileManager::checkFileExistByPath(DNMRMediaFileManager::getFilePathByFileName(name));
}

bool GroupMessageMenu::editWindowOpen(const IMMessageUIModel& row) const {
  const std::optional<double> reference = row.tag && row.tag->server_time ? row.tag->server_time : row.date;
  if (!reference) return false;
  const double now = platform::NetworkClock::sharedNetworkClock().networkDate();
  return MiscUtil::minBetweenDate(*reference, now) < kEditWindowMinutes;
}

bool GroupMessageMenu::checkModelCanQuote(const Subject& subject) {
  if (undecoded(subject)) return true;
  if (suspended()) return false;
  const auto record = subject.record();
  if (!record) return false;
  if (subject.photo) return subject.kind() == MessageProtocol::kTypeImage && !record->checkIsSending();
  const int kind = messageKind(*record);
  const bool quotable =
      oneOf(kind, {0, 2, 3, 6, 7, 8, 33, 700, 701, 702}) || between(kind, 710, 715) || between(kind, 900, 906);
  return quotable && !record->checkIsSending();
}

bool GroupMessageMenu::checkModelCanEdit(const Subject& subject) {
  if (undecoded(subject) || FeatureControl::instance().disableEditMessage() || suspended()) return false;
  const auto chat = subject.row ? std::dynamic_pointer_cast<GroupChat>(subject.row->tag) : nullptr;
  if (!chat || messageKind(*chat) != MessageProtocol::kTypeText || !isOwn(chat->sender)) return false;
  // Forwarded texts, texts the scheduler sent and locations are not the user's to edit.
  if (!chat->getForwardFromAccountName().isEmpty() || chat->fromDevice == kScheduledFromDevice) return false;
  if (!editWindowOpen(*subject.row)) return false;
  const QJsonValue location = chat->getLocationInfo();
  if (!location.isUndefined() && !location.isNull()) return false;
  return chat->global_id.has_value();
}

bool GroupMessageMenu::checkModelCanForward(const Subject& subject) {
  if (undecoded(subject)) return false;
  const auto record = subject.record();
  if (!record) return false;
  if (subject.row && subject.kind() == MessageProtocol::kTypeAlbum) {
    const auto chat = std::dynamic_pointer_cast<GroupChat>(record);
    if (!chat) return false;
    return std::any_of(chat->medias.begin(), chat->medias.end(),
                       [](const AlbumMediaPtr& photo) { return photo && photo->checkChatCanForward(); });
  }
  return record->checkChatCanForward();
}

bool GroupMessageMenu::checkModelCanCopy(const Subject& subject) {
  if (!subject.row || undecoded(subject)) return false;
  if (!oneOf(subject.kind(), {0, 702, 902})) return false;
  return !(subject.row->tag && readToDelete(*subject.row->tag));
}

bool GroupMessageMenu::checkModelCanMultiCopy(const Subject& subject) {
  return subject.row && !undecoded(subject) && oneOf(subject.kind(), {0, 2, 3, 6, 8});
}

bool GroupMessageMenu::checkModelCanPin(const Subject& subject) {
  if (!subject.row || !subject.row->tag || undecoded(subject) || suspended()) return false;
  const MessageProtocol& record = *subject.row->tag;
  return messageKind(record) == MessageProtocol::kTypeText && !record.checkIsSending() && record.global_id &&
         !readToDelete(record);
}

bool GroupMessageMenu::canReminderMessage(const Subject& subject) {
  if (undecoded(subject)) return false;
  if (FeatureControl::instance().disableReminder()) return false;
  if (!vc_.roomInfo_ || groupfeatures::switchesFor(*vc_.roomInfo_).disableReminder) return false;
  const auto record = subject.record();
  if (!record || !record->global_id) return false;
  if (subject.photo) return subject.kind() == MessageProtocol::kTypeImage;
  return !readToDelete(*record) && oneOf(messageKind(*record), {0, 2, 3, 6, 8, 34});
}

bool GroupMessageMenu::usableFor(const MessageProtocol& record, int kind) {
  switch (kind) {
    case MessageProtocol::kTypeText:
      return true;
    case MessageProtocol::kTypeImage:
      // A picture not stored here is fetched again while it can still be forwarded.
      return localFile(record, kImagePath) || record.checkChatCanForward();
    case MessageProtocol::kTypeFile:
      return localFile(record, kFilePath);
    case MessageProtocol::kTypeVoice:
      return localFile(record, kVoicePath);
    case MessageProtocol::kTypeVideo:
      return localFile(record, kVideoPath);
    default:
      return false;
  }
}

bool GroupMessageMenu::canPostMessage(const Subject& subject) {
  if (undecoded(subject) || vc_.disablePost() || suspended()) return false;
  const auto record = subject.record();
  if (!record || readToDelete(*record)) return false;
  return usableFor(*record, messageKind(*record));
}

bool GroupMessageMenu::canAddToAlbumMessage(const Subject& subject) {
  if (undecoded(subject) || vc_.disablePost() || suspended()) return false;
  const auto record = subject.record();
  if (!record || readToDelete(*record)) return false;
  // Only pictures: videos are not album material.
  return messageKind(*record) == MessageProtocol::kTypeImage && usableFor(*record, MessageProtocol::kTypeImage);
}

bool GroupMessageMenu::canAddToKanban(const Subject& subject) {
  if (undecoded(subject) || vc_.disableBoard() || suspended()) return false;
  const auto record = subject.record();
  if (!record || readToDelete(*record)) return false;
  return usableFor(*record, messageKind(*record));
}

bool GroupMessageMenu::checkModelCanDownload(const Subject& subject) {
  if (undecoded(subject)) return false;
  const auto record = subject.record();
  if (!record) return false;
  if (subject.photo) return !record->checkChatIsExpired() && subject.kind() == MessageProtocol::kTypeImage;
  if (record->checkChatIsExpired()) return false;
  switch (subject.kind()) {
    case MessageProtocol::kTypeVideo:
      return !subject.row->fileURL().isEmpty();
    case MessageProtocol::kTypeFile:
      return record->sendStatus != kSendFailed;
    case MessageProtocol::kTypeImage:
    case MessageProtocol::kTypeVoice:
      return true;
    default:
      return false;
  }
}

bool GroupMessageMenu::checkModelCanResend(const Subject& subject) {
  if (undecoded(subject)) return false;
  const auto record = subject.record();
  if (!record) return false;
  if (record->checkChatIsExpired()) return true;
  if (subject.photo) return false;
  const int kind = subject.kind();
  if (kind == MessageProtocol::kTypeFile) return record->sendStatus == kSendFailed;
  if (kind != MessageProtocol::kTypeVideo) return false;
  if (!isOwn(record->sender) || record->fromDevice != kSentHere) return false;
  if (record->sendStatus == kSendFailed) return true;
  if (record->sendStatus != 0) return false;
  const auto handler = filetransfer::DataTransferHandler::hubHandler();
  return !(handler && handler->checkChatIsConverting(record));
}

bool GroupMessageMenu::canDeleteForAll(const MessageProtocol& record) {
  if (FeatureControl::instance().disableDeleteForAll()) return false;
  if (!isOwn(record.sender)) return false;
  if (oneOf(messageKind(record), kNotDeletableForAll)) return false;
  // No time limit.
  return record.global_id.has_value();
}

bool GroupMessageMenu::checkModelCanDeleteForAll(const ChatMessageSubject& subject) {
  const auto record = subject.record();
  return record && canDeleteForAll(*record);
}

bool GroupMessageMenu::canAdminDeleteMessage(const Subject& subject) {
  const auto record = subject.record();
  if (!record || !record->global_id || messageKind(*record) == MessageProtocol::kTypeHidden) return false;
  // Holders of a role may use it on their own messages as well.
  return vc_.isAdmin();
}

int GroupMessageMenu::canBeBannedOrUnBannned(const Subject& subject) {
  const auto record = subject.record();
  if (!record || !vc_.roomInfo_) return kNoBanItem;
  const QString sender = record->sender;
  if (sender.isEmpty() || sender == vc_.senderId()) return kNoBanItem;
  if (!vc_.isAdmin()) return kNoBanItem;
  // Creators and administrators can be banned; the owner cannot.
  const QJsonValue position = vc_.roomInfo_->memberPositionWithUserName(sender);
  if (position.isDouble() && position.toInteger() == kOwnerPosition) return kNoBanItem;
  return isBannedMember(sender) ? kCanRelease : kCanBan;
}

bool GroupMessageMenu::isBannedMember(const QString& accountName) {
  if (!vc_.roomInfo_ || accountName.isEmpty()) return false;
  const QJsonArray members = QJsonDocument::fromJson(vc_.roomInfo_->memberList.toUtf8()).array();
  for (const QJsonValue& value : members) {
    const QJsonObject member = value.toObject();
    if (member.value(QStringLiteral("userName")).toString() != accountName) continue;
    // The whole number as it is: a time in milliseconds cut to 32 bits could turn 0 or negative.
    if (platform::checkedInt64(member.value(QStringLiteral("banExpiredTime")).toVariant()).value_or(0) > 0) return true;
  }
  return false;
}

bool GroupMessageMenu::canQuickUnsend(const IMMessageUIModel& row) {
  if (!row.tag) return false;
  const MessageProtocol& record = *row.tag;
  if (vc_.roomInfo_ && vc_.roomInfo_->type.value_or(0) == 1) return canDeleteForAll(record);
  if (row.msgType == MessageProtocol::kTypeAlbum) {
    const auto* chat = dynamic_cast<const GroupChat*>(&record);
    // An album with no photo loaded has nothing to withdraw: no button, whoever sent it.
    if (!chat || chat->medias.isEmpty()) return false;
    return std::all_of(chat->medias.begin(), chat->medias.end(), [this](const AlbumMediaPtr& photo) {
      return photo && (canDeleteForAll(*photo) || photo->checkChatIsExpired());
    });
  }
  if (FeatureControl::instance().disableDeleteForAll()) return false;
  if (record.sender.isEmpty() || record.sender != LoginManager::instance().loginAccountName()) return false;
  if (record.fromDevice == kScheduledFromDevice) return true;
  return !oneOf(messageKind(record), kNotQuickUnsendable) && record.global_id.has_value();
}

bool GroupMessageMenu::checkModelCanCopyPhoto(const Subject& subject) {
  if (undecoded(subject)) return false;
  return BaseMessageLinks::checkModelCanCopyPhoto(subject.photo ? nullptr : subject.row.get(), subject.photo.get());
}

bool GroupMessageMenu::checkModelCanCopyPhotoCaption(const Subject& subject) {
  if (subject.photo || !subject.row || undecoded(subject)) return false;
  return BaseMessageLinks::checkModelCanCopyPhotoCaption(subject.row.get());
}

bool GroupMessageMenu::canInfoMessage(const Subject& subject) {
  const auto record = subject.record();
  if (!record || record->notDecoded()) return false;
  return BaseMessagePreview::hasReadInfo(subject.kind());
}

bool GroupMessageMenu::canSaveCustomSticker(const Subject& subject) {
  if (!subject.row || !subject.row->tag || messageKind(*subject.row->tag) != foundation::kTypeSticker) return false;
  const QJsonValue product = subject.row->tag->txtDict().value_or(QJsonObject()).value(QStringLiteral("productId"));
  return platform::checkedInt64(product.toVariant()).value_or(-1) == kOwnStickerProduct;
}

GroupMessageMenu::Subject GroupMessageMenu::subjectForRecord(const std::shared_ptr<MessageProtocol>& record) {
  if (auto photo = std::dynamic_pointer_cast<AlbumMedia>(record)) return Subject{nullptr, photo};
  if (!record) return {};
  for (const IMMessageUIModelPtr& row : vc_.rows)
    if (row && row->tag && row->tag->chatId() == record->chatId()) return Subject{row, nullptr};
  // A record no longer shown is judged by a row made of its own values.
  auto row = std::make_shared<IMMessageUIModel>(record->sender, QString(), record->time);
  row->tag = record;
  row->msgType = messageKind(*record);
  return Subject{row, nullptr};
}
