// Group message records into rows: which builder serves which kind, the conversion of a batch and
// the insertion of one new record in order.
#include "ui/group/GroupIMViewRows.h"

#include <optional>

#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/MessageKinds.h"
#include "core/foundation/NotificationNames.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "platform/NotificationCenter.h"
#include "ui/cells/IMMessageItem.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/chat/ChatRowBuilder.h"

namespace {

const QString kLoadingKey = QStringLiteral("msg_loading");
const QString kUnknownAnnounceFileKey = QStringLiteral("msg_unknow_announce_file");
// The value of sendStatus that rowByKind tests for an announcement file. A record without a status
// is read as 0, so it gets the other text.
constexpr int kAnnounceFileLoading = -1;

}  // namespace

// The object keeps the lasting strong reference in alive_, and the callbacks it hands out hold
// weak ones. When the rows are destroyed their lock() yields null and they stop before using the
// raw pointer inside. context_ is a plain reference, so the view has to outlive this object.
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

// An exact string comparison against the identity of the moment. In an anonymous group that is the
// anonymous name, so a record stored under the login name counts as someone else's there.
bool GroupIMViewRows::isOwn(const GroupChat& record) const {
  return record.sender == context_.senderId();
}

QList<IMMessageUIModelPtr> GroupIMViewRows::chatModelsToIMMessageUIModel(
    const QList<std::shared_ptr<GroupChat>>& records) {
  // Passing false for live keeps a loaded page quiet: no gallery notification is posted, pictures
  // that arrive late scroll only when the view is already at the bottom, and file rows keep their
  // forwarded-from line.
  return chatrowbuild::rowsOfRecords(
      context_.baseView(), context_.messages(), records,
      [this](const std::shared_ptr<GroupChat>& record) { return rowByKind(record, false); });
}

int GroupIMViewRows::addDataSourceByNewChat(const std::shared_ptr<GroupChat>& record) {
  if (!record) return -1;
  const IMMessageUIModelPtr row = rowByKind(record, true);
  // A builder may refuse a live record, for example a photo whose payload has no "thumb_path". The
  // rows are then left untouched and the caller gets the same -1 as for a null record.
  if (!row) {
    // The payload stays out of the log: the row id and kind say which record it was.
    DLogDebug("chat data error %@ kind %@", record->chatId().value_or(0), record->messageType.value_or(0));
    return -1;
  }
  return static_cast<int>(chatrowbuild::insertRow(context_.messages(), row));
}

IMMessageUIModelPtr GroupIMViewRows::createUIModelByChat(const std::shared_ptr<GroupChat>& record) {
  if (!record) return nullptr;
  return rowByKind(record, false);
}

// Decides in three steps: undecoded records first, then the kinds shared with the other chat
// views, then the group's own switch. The record is dereferenced at once, so callers must rule out
// null beforehand, as the two single-record entry points do.
IMMessageUIModelPtr GroupIMViewRows::rowByKind(const std::shared_ptr<GroupChat>& record, bool live) {
  BaseMessageViewController& base = context_.baseView();
  // Undecoded records never reach a kind's builder, whatever their kind says.
  if (record->notDecoded()) return createTextInfoUIModel(record);
  // An empty optional means the kind is not a shared one and the switch goes on. An optional that
  // holds a null pointer is a final answer too: the kind is shared but shows no row, and the
  // switch must not try it again.
  if (std::optional<IMMessageUIModelPtr> row =
          chatrowbuild::sharedKindRow(base, record, context_.showBubbleColor(),
                                      [&] { return base.createGroupNoticeUIModel(record, context_.roomInfo()); }))
    return *row;
  switch (record->messageType.value_or(0)) {
    case GroupChat::kTypeImage: {
      IMMessageUIModelPtr row = createPhotoUIModel(record, live);
      // Posted for live photos only, once the builder has run but before addDataSourceByNewChat
      // inserts the row. It goes out even when the builder returned null.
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
    case foundation::kTypeAnnouncementPhoto:
      return createAnnouncePhotoUIModel(record, live);
    case foundation::kTypeAnnouncementFile:
      // A sendStatus of -1 picks the loading text; 0, an unset status or another number picks the
      // unknown-file text.
      return createPlainTextRow(
          record,
          foundation::localized(record->sendStatus.value_or(0) == kAnnounceFileLoading ? kLoadingKey
                                                                                       : kUnknownAnnounceFileKey),
          live);
    case foundation::kTypeOfficialText5:
    case foundation::kTypeOfficialText101:
      return createPlainTextRow(record, record->text(), live);
    case GroupChat::kTypeSticker:
      return createStickerUIModel(record);
    case GroupChat::kTypeGif:
      return createGIFUIModel(record, live);
    case GroupChat::kTypeContactCard:
      return createContactInfoUIModel(record);
    case GroupChat::kTypeVoice:
      return createVoiceUIModel(record);
    case foundation::kTypeConference:
      return createConferenceCallInfoUIModel(record);
    // Kinds without a case above are tried as text, which still makes no row when the record's
    // text is null.
    default:
      return createTextInfoUIModel(record);
  }
}

IMMessageUIModelPtr GroupIMViewRows::createPlainTextRow(const std::shared_ptr<GroupChat>& record, const QString& text,
                                                        bool live) {
  QString displayName;
  // A row from a loaded page asks the view for the name. A live row uses the contact attached to
  // the record, or the bare sender name when there is none, without that look-up.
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
