// The message menu's rules: what one message (a row, or one album photo) allows. Every fact is
// read when the rule is asked.
#include "core/database/records/Chat.h"
#include "core/filetransfer/DataTransferHandler.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "core/shell/FeatureControl.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/NetworkClock.h"
#include "ui/chat/BaseMessageLinks.h"
#include "ui/chat/BaseMessagePreview.h"
#include "ui/chat/ChatMessageRules.h"
#include "ui/im/IMViewController.h"
#include "ui/im/IMViewMessageMenu.h"

namespace {

using chatrules::between;
using chatrules::Kinds;
using chatrules::oneOf;
using chatrules::readToDelete;

std::shared_ptr<Chat> asChat(const std::shared_ptr<MessageProtocol>& record) {
  return std::dynamic_pointer_cast<Chat>(record);
}

// Kinds that can never be withdrawn from the peer: calls, notices, post and kanban events.
const Kinds kNotDeletableForAll = {1, 4, 130, 300, 400, 700, 701, 702, 900, 901, 902, 903, 904, 907, 909};

}  // namespace

bool IMViewMessageMenu::botPeer() const {
  const auto peer = vc_.peerContact();
  return peer && peer->isBotAccount();
}

bool IMViewMessageMenu::blockedPeer() const {
  const auto peer = vc_.peerContact();
  return peer && peer->isBlock;
}

bool IMViewMessageMenu::hideoutPeer() const {
  const auto peer = vc_.peerContact();
  return peer && peer->isSBAccount();
}

bool IMViewMessageMenu::isOwnAccount(const QString& sender) const {
  return !sender.isEmpty() && sender == LoginManager::instance().loginAccountName();
}

bool IMViewMessageMenu::filePresent(const MessageProtocol& record, int kind) {
  QString key;
  if (kind == MessageProtocol::kTypeImage) key = QStringLiteral("image_path");
  if (kind == MessageProtocol::kTypeVideo) key = QStringLiteral("video_path");
  if (kind == MessageProtocol::kTypeFile) key = QStringLiteral("file_path");
  const std::optional<QJsonObject> payload = record.txtDict();
  if (key.isEmpty() || !payload) return false;
  const QString name = payload->value(key).toString();
  if (name.isEmpty()) return false;
  return DNMRMediaFileManager::checkFileExistByPath(DNMRMediaFileManager::getFilePathByFileName(name));
}

bool IMViewMessageMenu::editWindowOpen(const IMMessageUIModel& row) const {
  const std::optional<double> reference = row.tag && row.tag->server_time ? row.tag->server_time : row.date;
  if (!reference) return false;
  const double now = platform::NetworkClock::sharedNetworkClock().networkDate();
  return MiscUtil::minBetweenDate(*reference, now) < kEditWindowMinutes;
}

bool IMViewMessageMenu::checkModelCanQuote(const MenuModel& model) {
  const auto record = model.record();
  if (!record) return false;
  if (record->notDecoded()) return true;
  if (botPeer() || blockedPeer()) return false;
  const int kind = model.kind();
  if (model.photo) return kind == MessageProtocol::kTypeImage && !record->checkIsSending();
  const bool quotable = oneOf(kind, {0, 2, 3, 6, 7, 8, 33}) || between(kind, 700, 702) || between(kind, 710, 714) ||
                        between(kind, 900, 906);
  return quotable && !record->checkIsSending();
}

bool IMViewMessageMenu::checkModelCanEdit(const MenuModel& model) {
  const auto chat = model.row ? asChat(model.row->tag) : nullptr;
  if (!chat || chat->notDecoded()) return false;
  if (FeatureControl::instance().disableEditMessage() || botPeer() || blockedPeer()) return false;
  if (model.kind() != MessageProtocol::kTypeText || !isOwnAccount(chat->sender)) return false;
  // Forwarded texts, texts the server sent on schedule and locations are not the user's to edit.
  if (!chat->getForwardFromAccountName().isEmpty() || chat->fromDevice == 3) return false;
  const QJsonValue location = chat->getLocationInfo();
  if (!location.isUndefined() && !location.isNull()) return false;
  return editWindowOpen(*model.row) && chat->global_id.has_value();
}

bool IMViewMessageMenu::checkModelCanForward(const MenuModel& model) {
  const auto record = model.record();
  if (!record || record->notDecoded() || botPeer() || blockedPeer()) return false;
  if (model.photo) return record->checkChatCanForward();
  if (model.kind() == MessageProtocol::kTypeAlbum) {
    const auto chat = asChat(record);
    if (!chat) return false;
    return std::any_of(chat->medias.begin(), chat->medias.end(),
                       [](const AlbumMediaPtr& photo) { return photo && photo->checkChatCanForward(); });
  }
  // An old file still offers Forward: choosing it tells that it can no longer be forwarded.
  if (!record->checkFileAliveByDays(30)) return true;
  return record->checkChatCanForward();
}

bool IMViewMessageMenu::checkModelCanCopy(const MenuModel& model) {
  if (!model.row || !model.row->tag || model.row->tag->notDecoded()) return false;
  return oneOf(model.kind(), {0, 702, 902}) && !readToDelete(*model.row->tag);
}

bool IMViewMessageMenu::checkModelCanMultiCopy(const MenuModel& model) {
  if (!model.row || !model.row->tag || model.row->tag->notDecoded()) return false;
  return oneOf(model.kind(), {0, 2, 3, 6, 8});
}

bool IMViewMessageMenu::checkModelCanPin(const MenuModel& model) {
  if (!model.row || !model.row->tag) return false;
  const auto& record = *model.row->tag;
  if (record.notDecoded() || botPeer() || blockedPeer()) return false;
  return record.messageType == MessageProtocol::kTypeText && !record.checkIsSending() && record.global_id &&
         !readToDelete(record);
}

bool IMViewMessageMenu::canReminderMessage(const MenuModel& model) {
  const auto record = model.record();
  if (!record || record->notDecoded()) return false;
  if (FeatureControl::instance().disableReminder() || botPeer() || blockedPeer() || !record->global_id) return false;
  if (model.photo) return model.kind() == MessageProtocol::kTypeImage;
  return !readToDelete(*record) && oneOf(model.kind(), {0, 2, 3, 6, 8, 34});
}

bool IMViewMessageMenu::usableContent(const MessageProtocol& record, int kind) {
  switch (kind) {
    case MessageProtocol::kTypeText:
      return true;
    case MessageProtocol::kTypeVideo:
    case MessageProtocol::kTypeFile:
      return filePresent(record, kind);
    case MessageProtocol::kTypeImage:
      // A picture not downloaded is fetched again while it can still be forwarded.
      return filePresent(record, kind) || record.checkChatCanForward();
    default:
      return false;
  }
}

bool IMViewMessageMenu::canPostMessage(const MenuModel& model) {
  const auto record = model.record();
  if (!record || record->notDecoded() || botPeer() || readToDelete(*record)) return false;
  return usableContent(*record, model.kind());
}

bool IMViewMessageMenu::canAddToAlbumMessage(const MenuModel& model) {
  const auto record = model.record();
  if (!record || record->notDecoded() || readToDelete(*record)) return false;
  return model.kind() == MessageProtocol::kTypeImage &&
         (filePresent(*record, model.kind()) || record->checkChatCanForward());
}

bool IMViewMessageMenu::canAddToKanban(const MenuModel& model) {
  const auto record = model.record();
  if (!record || record->notDecoded() || vc_.disableBoard || botPeer() || hideoutPeer() || readToDelete(*record))
    return false;
  return usableContent(*record, model.kind());
}

bool IMViewMessageMenu::checkModelCanDownload(const MenuModel& model) {
  const auto record = model.record();
  if (!record || record->notDecoded() || record->checkChatIsExpired()) return false;
  const int kind = model.kind();
  if (model.photo) return kind == MessageProtocol::kTypeImage;
  if (kind == MessageProtocol::kTypeVideo) return !model.row->fileURL().isEmpty();
  if (kind == MessageProtocol::kTypeFile) return record->sendStatus != MessageProtocol::kStatusUploadCancelled;
  return kind == MessageProtocol::kTypeImage || kind == MessageProtocol::kTypeVoice;
}

bool IMViewMessageMenu::canResendMessage(const MenuModel& model) {
  const auto record = model.record();
  if (!record || record->notDecoded()) return false;
  if (record->checkChatIsExpired()) return true;
  if (model.photo) return false;
  const int kind = model.kind();
  const bool cancelled = record->sendStatus == MessageProtocol::kStatusUploadCancelled;
  if (kind == MessageProtocol::kTypeFile) return cancelled;
  if (kind != MessageProtocol::kTypeVideo) return false;
  if (!isOwnAccount(record->sender) || record->fromDevice != 1) return false;
  if (cancelled) return true;
  if (record->sendStatus != 0) return false;
  const auto handler = filetransfer::DataTransferHandler::hubHandler();
  return !(handler && handler->checkChatIsConverting(record));
}

bool IMViewMessageMenu::canDeleteRecordForAll(const MessageProtocol& record, const QString& sender, int kind) {
  if (FeatureControl::instance().disableDeleteForAll() || botPeer()) return false;
  if (sender.isEmpty() || sender != vc_.senderId) return false;
  return !oneOf(kind, kNotDeletableForAll) && record.global_id.has_value();
}

bool IMViewMessageMenu::checkModelCanDeleteForAll(const MenuModel& model) {
  if (model.photo)
    return model.kind() == MessageProtocol::kTypeImage &&
           canDeleteRecordForAll(*model.photo, model.photo->sender, model.kind());
  if (!model.row || !model.row->tag) return false;
  return canDeleteRecordForAll(*model.row->tag, model.row->sender, model.kind());
}

bool IMViewMessageMenu::checkModelCanCopyPhoto(const MenuModel& model) {
  const auto record = model.record();
  if (!record || record->notDecoded()) return false;
  return BaseMessageLinks::checkModelCanCopyPhoto(model.photo ? nullptr : model.row.get(), model.photo.get());
}

bool IMViewMessageMenu::checkModelCanCopyPhotoCaption(const MenuModel& model) {
  if (model.photo || !model.row || !model.row->tag || model.row->tag->notDecoded()) return false;
  return BaseMessageLinks::checkModelCanCopyPhotoCaption(model.row.get());
}

bool IMViewMessageMenu::canInfoMessage(const MenuModel& model) {
  const auto record = model.record();
  if (!record || record->notDecoded()) return false;
  // The chat base's list of kinds that carry read information.
  return BaseMessagePreview::hasReadInfo(model.kind());
}

bool IMViewMessageMenu::canRemindOther() {
  return !FeatureControl::instance().disableRemindOthers() && !botPeer() && !hideoutPeer();
}

bool IMViewMessageMenu::canQuickUnsend(const IMMessageUIModel& row) {
  if (botPeer() || !row.tag) return false;
  if (row.msgType == MessageProtocol::kTypeAlbum) {
    // Every photo goes to everyone: one that cannot keeps the button away. An album whose photos
    // are not loaded has nothing to withdraw.
    const auto chat = asChat(row.tag);
    if (!chat || chat->medias.isEmpty()) return false;
    return std::all_of(chat->medias.begin(), chat->medias.end(), [this](const AlbumMediaPtr& photo) {
      return photo && checkModelCanDeleteForAll(MenuModel{nullptr, photo});
    });
  }
  return canDeleteRecordForAll(*row.tag, row.sender, row.msgType);
}
