#pragma once
// What a click on a row's bubble does in every chat view: the step the row's kind answers with
// (core/conversation/RowClicks.h) carried out on the view core, with what differs by kind of
// conversation (the contact window, the gallery, posts, calls, stickers, quote jumps, the
// transfers) answered by the view's conversation source. GUI thread only.
#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class BaseMessageViewController;
class ConversationSource;
class Contact;
class IMMessageUIModel;
class IMTableCellView;
class MessageProtocol;
namespace chatcells {
struct Transfers;
}

namespace chatrowclicks {

// The values a row's bubble item holds for its clicks.
struct ItemValues {
  std::shared_ptr<Contact> contact;             // contact card
  QUrl voiceFileUrl;                            // voice: the stored recording
  std::optional<bool> videoIsDownloading;       // video; none: the cell's own transfer state
  QUrl videoFileUrl;                            // video: the item's file; empty: the row's
  std::optional<bool> imageLoaded;              // photo; none: whether the row has its thumbnail
  std::optional<qint64> stickerQuoteGlobalId;   // sticker: the message it quotes
  std::optional<qint64> postNoteID;             // 700, 701 and the note notices: the post
  std::optional<qint64> commentNoteID;          // 702: the commented post
  std::optional<QJsonObject> sharedKanbanCard;  // 906: "cardId", "roomId", "kanbanId"
};

// The values read off the row's own bubble item (contact card, voice, video, photo, sticker,
// post and shared card items).
ItemValues valuesOfItem(const IMMessageUIModel& row);

// The post a comment notice (kind 702) is about: its payload's "note_id" (a number or a numeric
// text); none for none.
std::optional<qint64> commentedPostNoteID(const MessageProtocol& record);

// A click on the bubble of `row`, shown by `cell` (or null) in `view`.
void clickBubble(BaseMessageViewController& view, ConversationSource& source, IMTableCellView* cell,
                 const std::shared_ptr<IMMessageUIModel>& row);

// A click on a video row: cancels its transfer, opens its file or starts its download; every
// row is drawn again once a download started, so the cell shows the transfer.
void clickVideo(BaseMessageViewController& view, ConversationSource& source, IMTableCellView* cell,
                const std::shared_ptr<IMMessageUIModel>& row);

// A click on a photo row's picture: its stored file opens; else, with the cell's progress
// indicator shown, the record is read afresh off the GUI thread (`readFresh`) and its full picture
// downloaded. The downloaded file opens; a lost connection or a server error is told and the
// message stays as it is; a picture gone for good is told and its record (read by
// `readEvenHide`, off the GUI thread) marked expired.
using ReadRecord = std::function<std::shared_ptr<MessageProtocol>(qint64 chatId)>;
void clickPicture(BaseMessageViewController& view, ConversationSource& source, IMTableCellView* cell,
                  const std::shared_ptr<IMMessageUIModel>& row, ReadRecord readFresh, ReadRecord readEvenHide);

// The outcome of a picture's download as above; `cell` (or null) hides its progress indicator.
void pictureDownloaded(IMTableCellView* cell, const chatcells::Transfers& transfers,
                       const std::shared_ptr<MessageProtocol>& record, const QString& path, qint64 state,
                       const ReadRecord& readEvenHide);

// Whether the row is the user's own, sent from this device.
bool ownFromThisDevice(const BaseMessageViewController& view, const IMMessageUIModel& row);

// Tells the gallery, opened by the view just before, which record to show.
void selectInGallery(const QVariant& record);

}  // namespace chatrowclicks
