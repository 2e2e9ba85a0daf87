#include "ui/im/IMViewCellClicks.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QMenu>
#include <QTimer>

#include "core/database/DataBaseManager.h"
#include "core/database/DatabasePool.h"
#include "core/filetransfer/DataTransferHandler.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/foundation/NotificationNames.h"
#include "core/rooms/Contact.h"
#include "core/sending/PersistentIMManager.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"
#include "ui/cells/IMMessageTextItem.h"
#include "ui/cells/IMTableCellView.h"
#include "ui/cells/MessageLinks.h"
#include "ui/chat/ChatFileLaunch.h"
#include "ui/chat/ChatMessageSave.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/im/IMViewController.h"
#include "ui/im/IMViewQuoteEdit.h"

namespace {

// The system services a test does not replace.
void fillDefaultTransfers(imcellclicks::Transfers& t) {
  using imcellclicks::Transfers;
  if (!t.userCancelUploadChat)
    t.userCancelUploadChat = [](const std::shared_ptr<MessageProtocol>& r) {
      PersistentIMManager::instance().userCancelUploadChat(r);
    };
  if (!t.userCancelDownloadChat)
    t.userCancelDownloadChat = [](const std::shared_ptr<MessageProtocol>& r) {
      PersistentIMManager::instance().userCancelDownloadChat(r);
    };
  if (!t.downLoadPhoto)
    t.downLoadPhoto = [](const std::shared_ptr<MessageProtocol>& r, Transfers::PhotoDone done) {
      const auto hub = filetransfer::DataTransferHandler::hubHandler();
      if (!hub) return done(QString(), 0, QStringLiteral("no transfer hub"));
      hub->downLoadPhotoByMessageModel(
          r, [](qint64 written, qint64 expected) { DLogDebug("photo download %lld of %lld", written, expected); },
          std::move(done));
    };
  if (!t.downLoadVideo)
    t.downLoadVideo = [](const std::shared_ptr<MessageProtocol>& r, std::function<void(qint64, qint64)> progress,
                         std::function<void()> failed) {
      const auto hub = filetransfer::DataTransferHandler::hubHandler();
      if (!hub) return failed();
      hub->downLoadVideoByMessageModel(r, std::move(progress), false, std::move(failed));
    };
  if (!t.openFile) t.openFile = [](const QString& path) { chatfilelaunch::openOrReveal(path, &chatsave::revealFile); };
  chatcells::fillCommonTransfers(t);
}

imcellclicks::Services& registry() {
  static imcellclicks::Services services = [] {
    imcellclicks::Services made;
    fillDefaultTransfers(made.transfers);
    return made;
  }();
  return services;
}

void unavailable(const char* what) {
  DLogInfo("cell click: %s is not available", what);
}

std::optional<qint64> idOf(const QJsonValue& value) {
  const qint64 id = value.toVariant().toLongLong();
  if (id == 0) return std::nullopt;
  return id;
}

}  // namespace

IMViewCellClicks::IMViewCellClicks(IMViewController& vc) : vc_(vc) {}

IMViewCellClicks::~IMViewCellClicks() {
  delete menu_.data();
}

void IMViewCellClicks::setServices(imcellclicks::Services services) {
  fillDefaultTransfers(services.transfers);
  registry() = std::move(services);
}

const imcellclicks::Services& IMViewCellClicks::services() {
  return registry();
}

// ---- Shared steps ----

IMMessageUIModelPtr IMViewCellClicks::rowOf(IMTableCellView* cell, int* rowIndex) const {
  if (!cell || !vc_.tableView()) return nullptr;
  const int row = vc_.tableView()->rowForView(cell);
  if (rowIndex) *rowIndex = row;
  if (row < 0 || row >= vc_.messages.size()) return nullptr;
  return vc_.messages.at(row);
}

imcellclicks::ItemValues IMViewCellClicks::itemValues(const IMMessageUIModel& row) const {
  if (services().itemValues) return services().itemValues(vc_, row);
  imcellclicks::ItemValues values;
  // What the row itself says of the item's values.
  if (row.msgType == Chat::kTypeVoice) values.voiceFileUrl = row.fileURL();
  return values;
}

bool IMViewCellClicks::ownFromThisDevice(const IMMessageUIModel& row) const {
  return row.sender == vc_.senderId && row.tag && row.tag->fromDevice.value_or(0) == 1;
}

void IMViewCellClicks::postNormalAlert(const QVariant& message) {
  chatcells::postNormalAlert(message);
}

void IMViewCellClicks::reloadMessageTable() {
  if (vc_.tableView()) vc_.tableView()->setDataSource(&vc_);
}

RichText IMViewCellClicks::expiredFileAlertText() {
  return chatcells::expiredFileAlertText();
}

// ---- The bubble item ----

void IMViewCellClicks::tableViewDidClickCustomViewByCell(IMTableCellView* cell) {
  const IMMessageUIModelPtr row = rowOf(cell);
  if (!row) return;
  const ChatPtr chat = std::dynamic_pointer_cast<Chat>(row->tag);
  const imcellclicks::ItemValues values = itemValues(*row);
  const imcellclicks::Services& s = services();
  switch (row->msgType) {
    case Chat::kTypeContactCard:
      if (!values.contact) return;
      if (!IMViewController::headServices().showContactInfo) return unavailable("the contact card");
      IMViewController::headServices().showContactInfo(vc_, values.contact, imcellclicks::kContactInfoReasonCard);
      return;
    case Chat::kTypeVoice:
      if (values.voiceFileUrl.isEmpty() || !chat) return;
      vc_.playVoiceURL(values.voiceFileUrl, chat->chatId().value_or(0));
      return;
    case Chat::kTypeText: {
      auto* text = dynamic_cast<IMMessageTextItem*>(row->item.get());
      if (!text) return;
      if (const std::optional<QJsonObject> quote = text->quoteInfo()) {
        QJsonValue id = quote->value(QStringLiteral("global_id"));
        if (id.isUndefined() || id.isNull()) id = quote->value(QStringLiteral("qoute_global_id"));
        if (const std::optional<qint64> globalId = idOf(id)) jumpToQuotedMessage(chat, *globalId, true);
        return;
      }
      if (!text->locationInfo.isEmpty()) {
        const double latitude = text->locationInfo.value(QStringLiteral("latitude")).toVariant().toDouble();
        const double longitude = text->locationInfo.value(QStringLiteral("longitude")).toVariant().toDouble();
        // The deployment's map page, through the one checked way links open.
        const QUrl page = links::mapPageUrl(latitude, longitude);
        if (page.isValid()) links::openLink(page);
      }
      return;
    }
    case Chat::kTypeVideo:
      clickVideo(cell, row);
      return;
    case Chat::kTypeImage: {
      const std::optional<QJsonObject> payload = chat ? chat->txtDict() : std::nullopt;
      const QJsonValue tap = payload ? payload->value(QStringLiteral("tap_action")) : QJsonValue();
      if (chat && chat->isBigDisplayImage() && tap.isObject()) {
        if (!s.onBotAction) return unavailable("the bot action");
        s.onBotAction(vc_, tap.toObject());
        return;
      }
      vc_.onGalleryButton(nullptr);
      platform::NotificationCenter::defaultCenter().post(imcellclicks::kSelectGalleryItemNotification,
                                                         QVariant::fromValue(chat));
      return;
    }
    case 102:
      if (!row->fileURL().isEmpty()) s.transfers.openFile(row->fileURL().toLocalFile());
      return;
    case 700:
    case 701:
    case 4:
    case 710:
    case 711:
    case 702: {
      const QString noteID = row->msgType == 702 ? values.commentNoteID : values.postNoteID;
      if (noteID.isEmpty()) return;
      if (!s.openPostDetailVC) return unavailable("the post detail");
      s.openPostDetailVC(vc_, noteID);
      return;
    }
    case 900:
    case 901:
    case 902:
    case 903:
    case 904:
    case 909: {
      if (!row->tag) return;
      const QJsonDocument kanban = MiscUtil::receiveJson(row->tag->text());
      if (!kanban.isObject()) return;
      vc_.openKanbnByCard(kanban.object().value(QStringLiteral("cardId")).toVariant(), vc_.createRoomIDString());
      return;
    }
    case 907:
      vc_.openKanbn();
      return;
    case 906: {
      if (!values.sharedKanbanCard) return;
      const QJsonObject& card = *values.sharedKanbanCard;
      const QVariant roomId = card.value(QStringLiteral("roomId")).toVariant();
      if (roomId.isNull()) return;
      vc_.goShareCardVC(card.value(QStringLiteral("cardId")).toVariant(), roomId,
                        card.value(QStringLiteral("kanbanId")).toVariant());
      return;
    }
    case Chat::kTypeCall:
      vc_.onHeadViewCallButton();
      return;
    case Chat::kTypeSticker: {
      const std::optional<qint64> quoted =
          values.stickerQuoteGlobalId ? values.stickerQuoteGlobalId : (chat ? chat->getQuoteGlobalID() : std::nullopt);
      if (quoted && *quoted != 0) {
        jumpToQuotedMessage(chat, *quoted, false);
        return;
      }
      if (!s.tapStickerMessage) return unavailable("the sticker");
      s.tapStickerMessage(vc_, chat);
      return;
    }
    default:
      // Albums answer through their own photos; other kinds do nothing.
      return;
  }
}

// ---- Jumps to quoted messages ----

void IMViewCellClicks::jumpToQuotedMessage(const ChatPtr& from, qint64 globalId, bool fromText) {
  QPointer<IMViewController> weakView(&vc_);
  const QString account = vc_.senderId;
  platform::DispatchQueue::global()->async([weakView, this, from, globalId, fromText, account] {
    const chatcells::Quoted found = chatcells::readQuoted(globalId, fromText, false, account);
    const std::shared_ptr<MessageProtocol> quoted = found.record;
    // Looked for among the photos (a text whose message is gone).
    const bool photo = found.photo || (!quoted && fromText);
    platform::DispatchQueue::main()->async([weakView, this, from, quoted, photo] {
      if (!weakView) return;
      // From a sticker, a message no longer stored: nothing.
      if (!quoted && !photo) return;
      const imcellclicks::Services& s = services();
      const auto showBack = [&] {
        if (!s.showGoBackReplyView) return unavailable("the go-back bar");
        QPointer<IMViewController> view(&vc_);
        s.showGoBackReplyView(vc_, [view, from] {
          if (!view) return;
          view->scrollToChat(from, false);
          if (IMViewController::later().hideGoBackReplyView) IMViewController::later().hideGoBackReplyView(*view);
        });
      };
      // With the quote bar open the bar is not shown for a message; a photo shows it anyway.
      const bool quoteBarShown = !imcellclicks::actions().selectMessageViewFrame(vc_).isNull();
      if (photo || !quoteBarShown) showBack();
      if (quoted) vc_.scrollToChat(quoted, true);
    });
  });
}

// ---- Videos ----

void IMViewCellClicks::clickVideo(IMTableCellView* cell, const IMMessageUIModelPtr& row) {
  const imcellclicks::ItemValues values = itemValues(*row);
  const bool downloading = values.videoIsDownloading.value_or(cell && cell->isDownloading());
  if (!chatcells::clickVideo(services().transfers, row->tag, row->fileURL(), downloading, ownFromThisDevice(*row),
                             &vc_))
    return;
  // Every row, so the cell shows the transfer.
  std::vector<int> all(static_cast<size_t>(vc_.messages.size()));
  for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
  vc_.tableView()->reloadDataForRowIndexes(all);
}
