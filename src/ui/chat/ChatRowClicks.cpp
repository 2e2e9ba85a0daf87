#include "ui/chat/ChatRowClicks.h"

#include <QJsonDocument>
#include <QPointer>
#include <vector>

#include "core/conversation/RowClicks.h"
#include "core/database/records/MessageProtocol.h"
#include "core/foundation/MiscUtil.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/Numbers.h"
#include "ui/cells/IMMessageCardShareItem.h"
#include "ui/cells/IMMessageContactItem.h"
#include "ui/cells/IMMessagePhotoItem.h"
#include "ui/cells/IMMessagePostShareItem.h"
#include "ui/cells/IMMessageStickerItem.h"
#include "ui/cells/IMMessageTextItem.h"
#include "ui/cells/IMMessageUIModel.h"
#include "ui/cells/IMMessageVideoItem.h"
#include "ui/cells/IMMessageVoiceRecordItem.h"
#include "ui/cells/IMTableCellView.h"
#include "ui/cells/MessageLinks.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/chat/ChatCellClicks.h"
#include "ui/chat/ConversationSource.h"
#include "ui/chat/IMTableView.h"

namespace chatrowclicks {

namespace {

// An id given as a number or as a numeric text; none for zero or anything else.
std::optional<qint64> idOf(const QJsonValue& value) {
  bool ok = !value.isString() && platform::checkedInt64(value).has_value();
  const qint64 id = value.isString() ? value.toString().toLongLong(&ok) : platform::checkedInt64(value).value_or(0);
  if (!ok || id == 0) return std::nullopt;
  return id;
}

// A text quotes a message (the quote jump) or shares a place (its map page).
void clickText(ConversationSource& source, const IMMessageUIModel& row) {
  auto* text = dynamic_cast<IMMessageTextItem*>(row.item.get());
  if (!text) return;
  if (const std::optional<QJsonObject> quote = text->quoteInfo()) {
    QJsonValue id = quote->value(QStringLiteral("global_id"));
    if (id.isUndefined() || id.isNull()) id = quote->value(QStringLiteral("qoute_global_id"));
    if (const std::optional<qint64> globalId = idOf(id)) source.clickQuote(row.tag, *globalId, true);
    return;
  }
  if (text->locationInfo.isEmpty()) return;
  const double latitude = text->locationInfo.value(QStringLiteral("latitude")).toVariant().toDouble();
  const double longitude = text->locationInfo.value(QStringLiteral("longitude")).toVariant().toDouble();
  // Built from the two numbers only, through the one checked way links open; coordinates off
  // the earth give no page.
  const QUrl page = links::mapPageUrl(latitude, longitude);
  if (page.isValid()) links::openLink(page);
}

void clickKanbanCard(BaseMessageViewController& view, ConversationSource& source, const IMMessageUIModel& row) {
  if (!row.tag) return;
  const std::optional<QString> room = source.clickKanbanRoom();
  if (!room) return;
  const QJsonDocument kanban = MiscUtil::receiveJson(row.tag->text());
  if (!kanban.isObject()) return;
  view.openKanbnByCard(kanban.object().value(QStringLiteral("cardId")).toVariant(), *room);
}

void clickSharedCard(BaseMessageViewController& view, const ItemValues& values) {
  if (!values.sharedKanbanCard) return;
  const QJsonObject& card = *values.sharedKanbanCard;
  const QVariant roomId = card.value(QStringLiteral("roomId")).toVariant();
  if (roomId.isNull()) return;
  view.goShareCardVC(card.value(QStringLiteral("cardId")).toVariant(), roomId,
                     card.value(QStringLiteral("kanbanId")).toVariant());
}

}  // namespace

void pictureDownloaded(IMTableCellView* cell, const chatcells::Transfers& transfers,
                       const std::shared_ptr<MessageProtocol>& record, const QString& path, qint64 state,
                       const ReadRecord& readEvenHide) {
  if (cell) cell->hideProgressIndicator();
  if (!path.isEmpty()) {
    if (DNMRMediaFileManager::checkFileExistByPath(path)) transfers.openFile(path);
    return;
  }
  if (!chatcells::photoDefinitivelyExpired(state)) {
    // A lost or slow connection or a server error: the message stays as it was, to try again.
    chatcells::postNormalAlert(chatcells::networkFailureText(state));
    return;
  }
  chatcells::postNormalAlert(chatcells::expiredFileAlertText().plainText());
  if (!record || !record->chatId()) return;
  const qint64 chatId = *record->chatId();
  platform::DispatchQueue::global()->async(
      [chatId, readEvenHide] { chatcells::markPhotoExpired(readEvenHide(chatId)); });
}

ItemValues valuesOfItem(const IMMessageUIModel& row) {
  ItemValues values;
  IMMessageItem* item = row.item.get();
  if (auto* card = dynamic_cast<IMMessageContactItem*>(item)) values.contact = card->contact();
  if (auto* voice = dynamic_cast<IMMessageVoiceRecordItem*>(item)) values.voiceFileUrl = voice->fileUrl();
  if (auto* video = dynamic_cast<IMMessageVideoItem*>(item)) {
    values.videoIsDownloading = video->isDownloading();
    values.videoFileUrl = video->fileURL;
  }
  if (auto* photo = dynamic_cast<IMMessagePhotoItem*>(item)) values.imageLoaded = photo->hasPicture();
  if (auto* sticker = dynamic_cast<IMMessageStickerItem*>(item)) values.stickerQuoteGlobalId = sticker->quoteGlobalId;
  if (auto* post = dynamic_cast<IMMessagePostShareItem*>(item);
      post && post->postMessageInfo && post->postMessageInfo->noteID)
    values.postNoteID = post->postMessageInfo->noteID;
  if (auto* shared = dynamic_cast<IMMessageCardShareItem*>(item); shared && shared->kanbanMessage)
    values.sharedKanbanCard = shared->kanbanMessage->payload;
  return values;
}

std::optional<qint64> commentedPostNoteID(const MessageProtocol& record) {
  const std::optional<QJsonObject> payload = record.txtDict();
  if (!payload) return std::nullopt;
  return idOf(payload->value(QStringLiteral("note_id")));
}

bool ownFromThisDevice(const BaseMessageViewController& view, const IMMessageUIModel& row) {
  return row.sender == view.senderId && row.tag && row.tag->fromDevice.value_or(0) == 1;
}

void selectInGallery(const QVariant& record) {
  platform::NotificationCenter::defaultCenter().post(chatcells::kSelectGalleryItemNotification, record);
}

void clickVideo(BaseMessageViewController& view, ConversationSource& source, IMTableCellView* cell,
                const std::shared_ptr<IMMessageUIModel>& row) {
  const ItemValues values = source.clickItemValues(*row);
  const bool downloading = values.videoIsDownloading.value_or(cell && cell->isDownloading());
  const QUrl file = values.videoFileUrl.isEmpty() ? row->fileURL() : values.videoFileUrl;
  if (!chatcells::clickVideo(source.clickTransfers(), row->tag, file, downloading, ownFromThisDevice(view, *row),
                             &view))
    return;
  std::vector<int> all(static_cast<size_t>(source.pageRows().size()));
  for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
  source.pageTable().reloadDataForRowIndexes(all);
}

void clickPicture(BaseMessageViewController& view, ConversationSource& source, IMTableCellView* cell,
                  const std::shared_ptr<IMMessageUIModel>& row, ReadRecord readFresh, ReadRecord readEvenHide) {
  const chatcells::Transfers& transfers = source.clickTransfers();
  if (!row->fileURL().isEmpty()) {
    transfers.openFile(row->fileURL().toLocalFile());
    return;
  }
  if (!row->tag || !row->tag->chatId()) return;
  if (cell) cell->showProgressIndicator();
  QPointer<IMTableCellView> weakCell(cell);
  QPointer<BaseMessageViewController> weakView(&view);
  const qint64 chatId = *row->tag->chatId();
  // The transfers live as long as the program.
  const chatcells::Transfers* t = &transfers;
  platform::DispatchQueue::global()->async([weakView, weakCell, chatId, t, readFresh, readEvenHide] {
    const std::shared_ptr<MessageProtocol> fresh = readFresh(chatId);
    const auto done = [weakView, weakCell, t, fresh, readEvenHide](const QString& path, qint64 state, const QString&) {
      platform::DispatchQueue::main()->async([weakView, weakCell, t, fresh, path, state, readEvenHide] {
        if (weakView) pictureDownloaded(weakCell.data(), *t, fresh, path, state, readEvenHide);
      });
    };
    if (!fresh) return done(QString(), 0, QStringLiteral("no record"));
    t->downLoadPhoto(fresh, done);
  });
}

void clickBubble(BaseMessageViewController& view, ConversationSource& source, IMTableCellView* cell,
                 const std::shared_ptr<IMMessageUIModel>& row) {
  if (!row) return;
  using conversation::BubbleClick;
  const BubbleClick step = conversation::bubbleClick(source.kind(), row->msgType);
  if (step == BubbleClick::Video) return clickVideo(view, source, cell, row);
  if (step == BubbleClick::QuoteOrPlace) return clickText(source, *row);
  if (step == BubbleClick::None) return;
  const ItemValues values = source.clickItemValues(*row);
  switch (step) {
    case BubbleClick::ContactCard:
      if (values.contact) source.clickContactCard(values.contact);
      return;
    case BubbleClick::PlayVoice:
      if (!values.voiceFileUrl.isEmpty() && row->tag)
        view.playVoiceURL(values.voiceFileUrl, row->tag->chatId().value_or(0));
      return;
    case BubbleClick::Gallery:
      source.clickGallery(*row);
      return;
    case BubbleClick::OpenFile:
      if (!row->fileURL().isEmpty()) source.clickTransfers().openFile(row->fileURL().toLocalFile());
      return;
    case BubbleClick::Post:
    case BubbleClick::CommentedPost: {
      const std::optional<qint64> noteID =
          step == BubbleClick::CommentedPost ? values.commentNoteID : values.postNoteID;
      if (noteID) source.clickPost(*noteID);
      return;
    }
    case BubbleClick::Call:
      source.clickCall();
      return;
    case BubbleClick::KanbanCard:
      clickKanbanCard(view, source, *row);
      return;
    case BubbleClick::KanbanBoard:
      source.clickKanbanBoard();
      return;
    case BubbleClick::SharedCard:
      clickSharedCard(view, values);
      return;
    case BubbleClick::Sticker:
      if (values.stickerQuoteGlobalId && *values.stickerQuoteGlobalId != 0)
        source.clickQuote(row->tag, *values.stickerQuoteGlobalId, false);
      else
        source.clickSticker(row->tag);
      return;
    case BubbleClick::None:
    case BubbleClick::Video:
    case BubbleClick::QuoteOrPlace:
      return;
  }
}

}  // namespace chatrowclicks
