// Group message records into rows: which builder serves which kind, the conversion of a batch and
// the insertion of one new record in order.
#include "ui/group/GroupIMViewRows.h"

#include <QSet>
#include <algorithm>
#include <optional>

#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/NotificationNames.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "platform/NotificationCenter.h"
#include "ui/cells/IMMessageItem.h"
#include "ui/chat/BaseMessageViewController.h"

namespace {

const QString kLoadingKey = QStringLiteral("msg_loading");
const QString kUnknownAnnounceFileKey = QStringLiteral("msg_unknow_announce_file");
constexpr int kAnnounceFileLoading = -1;

// The row ids of rows, looked up once per batch rather than scanning every row per record: a
// page applied over thousands of rows stays cheap. A record without an id matches a row without.
class ShownRows {
 public:
  void add(const IMMessageUIModelPtr& row) {
    if (!row || !row->tag) return;
    if (const std::optional<qint64> id = row->tag->chatId()) {
      ids_.insert(*id);
    } else {
      withoutId_ = true;
    }
  }
  bool has(const GroupChat& record) const {
    const std::optional<qint64> id = record.chatId();
    return id ? ids_.contains(*id) : withoutId_;
  }

 private:
  QSet<qint64> ids_;
  bool withoutId_ = false;
};

}  // namespace

GroupIMViewRows::GroupIMViewRows(GroupRowContext& context)
    : context_(context), alive_(std::make_shared<GroupIMViewRows*>(this)) {}

GroupIMViewRows::~GroupIMViewRows() = default;

chatrows::Comparator GroupIMViewRows::getComparator() {
  return chatrows::getComparator();
}

void GroupIMViewRows::checkNewAndDownMessageNeedShowDateLabel(const QList<IMMessageUIModelPtr>& list,
                                                              IMMessageUIModel& newMessage, qsizetype index) {
  chatrows::checkNewAndDownMessageNeedShowDateLabel(list, newMessage, index);
}

bool GroupIMViewRows::isOwn(const GroupChat& record) const {
  return record.sender == context_.senderId();
}

QList<IMMessageUIModelPtr> GroupIMViewRows::chatModelsToIMMessageUIModel(
    const QList<std::shared_ptr<GroupChat>>& records) {
  ShownRows shown;
  for (const IMMessageUIModelPtr& row : context_.messages()) shown.add(row);
  QList<IMMessageUIModelPtr> result;
  for (const std::shared_ptr<GroupChat>& record : records) {
    if (!record || shown.has(*record)) continue;
    const IMMessageUIModelPtr row = rowByKind(record, false);
    if (!row) continue;
    shown.add(row);
    if (row->item) row->item->setTextColor(context_.baseView().getTextColorByMessage(*record));
    const qsizetype index = chatrows::insertionIndex(result, *row);
    checkNewAndDownMessageNeedShowDateLabel(result, *row, index);
    result.insert(index, row);
  }
  return result;
}

int GroupIMViewRows::addDataSourceByNewChat(const std::shared_ptr<GroupChat>& record) {
  if (!record) return -1;
  const IMMessageUIModelPtr row = rowByKind(record, true);
  if (!row) {
    // The payload stays out of the log: the row id and kind say which record it was.
    DLogDebug("chat data error %@ kind %@", record->chatId().value_or(0), record->messageType.value_or(0));
    return -1;
  }
  QList<IMMessageUIModelPtr>& messages = context_.messages();
  for (qsizetype i = 0; i < messages.size(); ++i) {
    if (messages[i]->isEqual(row.get())) {
      messages.removeAt(i);
      break;
    }
  }
  const qsizetype index = chatrows::insertionIndex(messages, *row);
  checkNewAndDownMessageNeedShowDateLabel(messages, *row, index);
  messages.insert(index, row);
  return static_cast<int>(index);
}

IMMessageUIModelPtr GroupIMViewRows::createUIModelByChat(const std::shared_ptr<GroupChat>& record) {
  if (!record) return nullptr;
  return rowByKind(record, false);
}

IMMessageUIModelPtr GroupIMViewRows::rowByKind(const std::shared_ptr<GroupChat>& record, bool live) {
  BaseMessageViewController& base = context_.baseView();
  // Undecoded records never reach a kind's builder, whatever their kind says.
  if (record->notDecoded()) return createTextInfoUIModel(record);
  switch (record->messageType.value_or(0)) {
    case GroupChat::kTypeImage: {
      IMMessageUIModelPtr row = createPhotoUIModel(record, live);
      if (live)
        platform::NotificationCenter::defaultCenter().post(foundation::kReloadGalleryNotification,
                                                           QVariant::fromValue(context_.roomInfo()));
      return row;
    }
    case GroupChat::kTypeVideo:
      return createVideoUIModel(record, live);
    case GroupChat::kTypeFile: {
      IMMessageUIModelPtr row = createFileUIModel(record);
      // A live file row goes without its forwarded-from line.
      if (row && live) row->forwardFrom.reset();
      return row;
    }
    case 102:
      return createAnnouncePhotoUIModel(record, live);
    case 103:
      return createPlainTextRow(
          record,
          foundation::localized(record->sendStatus.value_or(0) == kAnnounceFileLoading ? kLoadingKey
                                                                                       : kUnknownAnnounceFileKey),
          live);
    case 5:
    case 101:
      return createPlainTextRow(record, record->text(), live);
    case GroupChat::kTypeSticker:
      return createStickerUIModel(record);
    case GroupChat::kTypeGif:
      return createGIFUIModel(record, live);
    case GroupChat::kTypeContactCard:
      return createContactInfoUIModel(record);
    case GroupChat::kTypeVoice:
      return createVoiceUIModel(record);
    case 700:
    case 701:
      return base.createPostShareMessageUIModel(record, context_.showBubbleColor());
    case 702:
      return base.createPostCommentMessageUIModel(record, context_.showBubbleColor());
    case 710:
    case 711:
      return base.createNoteAlbumMessageUIModel(record);
    case 712:
    case 713:
    case 714:
    case 715:
    case 903:
    case 904:
    case 400:
    case 4:
      return base.createGroupNoticeUIModel(record, context_.roomInfo());
    case 902:
      return base.createKanbanCommetnMessageUIModel(record);
    case 900:
    case 901:
    case 906:
    case 907:
      return base.createCardShareMessageUIModel(record);
    case 909:
      return base.createKanbanAddCalendarMessage(record);
    case 130:
      return createConferenceCallInfoUIModel(record);
    case GroupChat::kTypeAlbum:
      return base.createAlbumMessageUIModel(record);
    default:
      return createTextInfoUIModel(record);
  }
}

IMMessageUIModelPtr GroupIMViewRows::createPlainTextRow(const std::shared_ptr<GroupChat>& record, const QString& text,
                                                        bool live) {
  QString displayName;
  if (!live) {
    displayName = context_.baseView().getDisplayNameFromAccountName(record->sender);
  } else {
    displayName = record->ownContact ? record->ownContact->searchKey() : record->sender;
  }
  auto row = std::make_shared<IMMessageUIModel>(record->sender, displayName, record->time, text);
  row->msgType = record->messageType.value_or(0);
  row->tag = record;
  row->isOutgoing = isOwn(*record);
  return row;
}
