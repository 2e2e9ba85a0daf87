// Records into rows: which builder serves which message kind, the conversion of a list of records,
// the insertion of one record, the one row order and the date labels.
#include <QUrl>

#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/foundation/NotificationNames.h"
#include "core/rooms/Contact.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/NotificationCenter.h"
#include "platform/Numbers.h"
#include "ui/chat/ChatRowBuilder.h"
#include "ui/chat/ChatRowOrder.h"
#include "ui/chat/ChatRowPayload.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/im/IMViewController.h"

namespace {

// Records of this kind are dropped when a list of records is converted: the converter answers null
// for them before rowForRecord can fall back to a text row.
constexpr int kNeverShownKind = 300;

}  // namespace

IMViewController::Comparator IMViewController::getComparator() {
  return chatrows::getComparator();
}

void IMViewController::checkNewAndDownMessageNeedShowDateLabel(const QList<IMMessageUIModelPtr>& list,
                                                               IMMessageUIModel& newMessage, qsizetype index) {
  chatrows::checkNewAndDownMessageNeedShowDateLabel(list, newMessage, index);
}

// The shared builder walks the records and asks the lambda for one row each; passing false as
// `single` picks the list variants of the photo, video, file and GIF builders.
QList<IMMessageUIModelPtr> IMViewController::chatModelsToIMMessageUIModel(const QList<ChatPtr>& chats) {
  return chatrowbuild::rowsOfRecords(*this, messages, chats, [this](const ChatPtr& chat) -> IMMessageUIModelPtr {
    if (chat->messageType.value_or(0) == kNeverShownKind) return nullptr;
    return rowForRecord(chat, false);
  });
}

// Puts one record into `messages` and answers what insertRow returns, or -1 when the record is
// null or no row could be built. The table is not told here, so the caller has to refresh it, as
// albumRowReady does with reloadMessageTable.
qsizetype IMViewController::addDataSourceByNewChat(const ChatPtr& chat) {
  if (!chat) return -1;
  const IMMessageUIModelPtr row = rowForRecord(chat, true);
  if (!row) {
    DLogError("no row for the new message %@ of kind %@", chat->chatId().value_or(0), chat->messageType.value_or(0));
    return -1;
  }
  return chatrowbuild::insertRow(messages, row);
}

// The order of the tests matters: an undecoded record becomes a text row before its kind is looked
// at, then the kinds shared between chat views get their turn, and only the rest reach the switch.
// A null result means the record has no row.
IMMessageUIModelPtr IMViewController::rowForRecord(const ChatPtr& chat, bool single) {
  if (chat->notDecoded()) return createTextInfoUIModel(chat);
  // Two levels of "nothing" are told apart here. An empty optional means the kind is not a shared
  // one and the switch goes on; an optional holding a null pointer is a final answer, and the
  // record gets no row.
  if (std::optional<IMMessageUIModelPtr> row =
          chatrowbuild::sharedKindRow(*this, chat, true, [&] { return createNoticeUIModel(chat, nullptr); }))
    return *row;
  switch (chat->messageType.value_or(0)) {
    case Chat::kTypeImage: {
      IMMessageUIModelPtr row = createPhotoUIModel(chat, single);
      // Posted for a single new photo only, so converting a page of 50 photos does not post 50
      // gallery reloads.
      if (single)
        platform::NotificationCenter::defaultCenter().post(foundation::kReloadGalleryNotification,
                                                           QVariant::fromValue(roomInfo));
      return row;
    }
    case Chat::kTypeVideo:
      return createVideoUIModel(chat, single);
    case Chat::kTypeFile:
      return single ? createSingleFileUIModel(chat) : createFileUIModel(chat);
    case Chat::kTypeSticker:
      return createStickerUIModel(chat);
    case Chat::kTypeGif:
      return createGIFUIModel(chat, single);
    case Chat::kTypeContactCard:
      return createContactInfoUIModel(chat);
    case Chat::kTypeVoice:
      return createVoiceUIModel(chat);
    case Chat::kTypeCall:
      return createCallInfoUIModel(chat);
    default:
      return createTextInfoUIModel(chat);
  }
}

// Fills the row's fields directly instead of starting from createKindRowModel, and leaves `item`
// unset.
IMMessageUIModelPtr IMViewController::createSingleFileUIModel(const ChatPtr& chat) {
  const bool own = chat->sender == senderId;
  QString displayName = senderId;
  if (!own) {
    const std::shared_ptr<Contact> peer = peerContact();
    displayName = peer ? peer->searchKey() : QStringLiteral("");
  }
  auto row = std::make_shared<IMMessageUIModel>(own ? senderId : chat->sender, displayName, chat->time);
  row->msgType = chat->messageType.value_or(0);
  row->tag = chat;
  row->maskColor = senderBubbleColor(*chat);
  const QJsonObject payload = MiscUtil::receiveJson(chat->text()).object();
  const QJsonValue stored = payload.value(QStringLiteral("file_path"));
  // Three cases: a non-empty path is used as it is, an empty one falls back to the location made
  // from the original name, and a missing or non-string one leaves the file URL untouched.
  if (stored.isString() && !stored.toString().isEmpty()) {
    row->setFileURL(imrowmodels::mediaLocation(stored.toString()));
  } else if (stored.isString()) {
    row->setFileURL(imrowmodels::originalNameLocation(payload, QStringLiteral("oriPath")));
  }
  row->fileSize = platform::checkedInt64(payload.value(QStringLiteral("file_size"))).value_or(0);
  // Only the JSON number 1 sets the mask: toInt() gives 0 for the string "1" or for true, so both
  // leave maskType at 0.
  row->maskType =
      payload.contains(QStringLiteral("expired")) && payload.value(QStringLiteral("expired")).toInt() == 1 ? 1 : 0;
  row->text = payload.value(QStringLiteral("file_name")).toString();
  return row;
}
