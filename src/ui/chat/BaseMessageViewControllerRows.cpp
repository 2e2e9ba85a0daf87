// Row-building steps of the chat view base: the font and colour of text rows and the notice rows
// drawn by the announcement item.
#include <QJsonObject>

#include "core/database/records/Chat.h"
#include "core/database/records/MessagePayload.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/MessageKinds.h"
#include "core/foundation/MiscUtil.h"
#include "core/foundation/TextKeys.h"
#include "core/groups/GroupChat.h"
#include "core/rooms/Announce.h"
#include "core/session/LoginManager.h"
#include "ui/cells/IMMessageBoardAnnounceItem.h"
#include "ui/cells/IMMessageItem.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

namespace {

// Turns message records into what a chat row shows: font and colour for text rows, and models
// carrying an IMMessageBoardAnnounceItem for notices. Both notice makers end in noticeUIModel,
// which picks text, sender and background by message type and differs between group and other
// views by one flag. Wording for album and kanban notices comes from functions kept in
// process-wide slots and set from outside; while a slot is empty the record's own message string
// is used. The slots have no lock, so they are to be set and read on one thread.
const QString& kRemovedKey = foundation::textkey::kMessageRemoved;
const QString kRemovedByAdminKey = QStringLiteral("This message has been deleted by the admin.");
const QString kHideoutIntroductionKey = QStringLiteral(
    "A hideout that belongs to you! Arrange your notes, calendar and many more functions. The new communication "
    "experience! Come check it out!");
const QString kCustomStyleFontSize = QStringLiteral("CUSTOM_STYLE_FONTSIZE");

// Serves both as a record type handled in noticeUIModel and as the model type given to album
// notices, whose records have other types.
constexpr int kNoticeKind = 4;

// A static inside the function is built at first use, so the slot exists even if it is set while
// other static objects are still being constructed.
BaseMessageViewController::KanbanContentSource& kanbanSource() {
  static BaseMessageViewController::KanbanContentSource source;
  return source;
}

BaseMessageViewController::NoteAnnounceSource& noteSource() {
  static BaseMessageViewController::NoteAnnounceSource source;
  return source;
}

// While this is empty, album notices are built without a NoteMessageInfo.
BaseMessageViewController::NoteMessageInfoFactory& noteFactory() {
  static BaseMessageViewController::NoteMessageInfoFactory factory;
  return factory;
}

QFont systemFont(double pixelSize) {
  QFont font;
  // QFont refuses pixel sizes of zero or less, hence the floor of 1: 13.6 becomes 14 and 0.3
  // becomes 1.
  font.setPixelSize(std::max(1, qRound(pixelSize)));
  return font;
}

bool isLoneEmoji(const QString& text) {
  // Both counts are needed: a single letter passes the first but not the second, and two emoji
  // fail the first.
  return MiscUtil::countCharacter(text) == 1 && MiscUtil::countEmojiCharacter(text) == 1;
}

// A line break and the message time, when the record has one.

QJsonObject payloadOf(const MessageProtocol& record) {
  // A record without a payload gives an empty object, so the sources always receive an object.
  return record.txtDict().value_or(QJsonObject());
}

const QColor& white() {
  static const QColor color = palette::white();
  return color;
}

QColor dimBackground() {
  return palette::mainText(0.2);
}

}  // namespace

void ChatViewStatics::setKanbanContentSource(KanbanContentSource source) {
  kanbanSource() = std::move(source);
}

void ChatViewStatics::setNoteAnnounceSource(NoteAnnounceSource source) {
  noteSource() = std::move(source);
}

void ChatViewStatics::setNoteMessageInfoFactory(NoteMessageInfoFactory factory) {
  noteFactory() = std::move(factory);
}

// Works from the font already in the model, so it must run once per model, after the default font
// is set in pixels. A second run would enlarge a plain lone emoji again: 14 becomes 56, then 224.
// Records that are neither Chat nor GroupChat, or not of the text type, are left alone.
void ChatViewStatics::applyTextRowFont(IMMessageUIModel& model, const MessageProtocol& record) {
  if (!dynamic_cast<const Chat*>(&record) && !dynamic_cast<const GroupChat*>(&record)) return;
  if (record.messageType.value_or(-1) != Chat::kTypeText) return;
  const double defaultSize = model.textViewFont.pixelSize();
  const QString text = record.getMessageString();
  switch (record.getParseMode()) {
    case 0:
      // Plain text: one emoji on its own is drawn at four times the default size and without a
      // bubble; other text changes nothing.
      if (isLoneEmoji(text)) {
        model.textViewFont = systemFont(defaultSize * 4);
        model.bubbleHidden = true;
      }
      return;
    case 2: {
      const std::optional<QJsonObject> style = messagepayload::customStyleInfo(record);
      if (!style || !style->contains(kCustomStyleFontSize)) return;
      const double size = style->value(kCustomStyleFontSize).toDouble();
      if (!(size > 0)) return;  // a size that cannot be drawn keeps the default font
      const bool lone = isLoneEmoji(text);
      // A lone emoji is only doubled here, since the sender's size is the base: with size 20, text
      // is drawn at 20 and a lone emoji at 40 without its bubble.
      model.textViewFont = systemFont(lone ? size * 2 : size);
      model.bubbleHidden = lone;
      return;
    }
    default:
      return;  // HTML keeps the default font
  }
}

// Sets the colour on the model and on its item, if one exists; an item attached later has to be
// given the colour separately.
void BaseMessageViewController::applyTextColor(IMMessageUIModel& model, const MessageProtocol& record) const {
  model.textColor = getTextColorByMessage(record);
  if (model.item) model.item->setTextColor(model.textColor);
}

// The text goes into the item's title, while the model's own text stays empty. The kind becomes
// the model's msgType and may differ from the type of the record kept in tag.
IMMessageUIModelPtr ChatViewStatics::createAnnounceUIModel(const QString& text, const QString& sender,
                                                           std::optional<double> time, int kind,
                                                           const std::shared_ptr<MessageProtocol>& record,
                                                           const QColor& textColor, bool bordered,
                                                           const QColor& backgroundColor,
                                                           const std::shared_ptr<NoteMessageInfo>& noteMessageInfo) {
  auto model = std::make_shared<IMMessageUIModel>(sender, QStringLiteral(""), time, QStringLiteral(""));
  model->msgType = kind;
  model->tag = record;
  auto item = std::make_shared<IMMessageBoardAnnounceItem>();
  item->noteMessageInfo = noteMessageInfo;
  item->title = text;
  item->bordered = bordered;
  item->fontColor = textColor;
  item->backgroundColor = backgroundColor;
  model->item = item;
  return model;
}

// Takes everything from the record and sets no colours on the item, unlike the overload with
// explicit arguments. A missing type becomes 0, and a null record gives null.
IMMessageUIModelPtr BaseMessageViewController::createAnnounceUIModel(const std::shared_ptr<MessageProtocol>& record) {
  if (!record) return nullptr;
  auto model = std::make_shared<IMMessageUIModel>(record->sender, getDisplayNameFromAccountName(record->sender),
                                                  record->time, QStringLiteral(""));
  model->msgType = record->messageType.value_or(0);
  model->tag = record;
  auto item = std::make_shared<IMMessageBoardAnnounceItem>();
  item->title = record->text();
  item->bordered = true;
  model->item = item;
  return model;
}

IMMessageUIModelPtr BaseMessageViewController::createNoticeUIModel(const std::shared_ptr<MessageProtocol>& record,
                                                                   const std::shared_ptr<GroupInfo>& group) {
  return noticeUIModel(record, group, false);
}

IMMessageUIModelPtr BaseMessageViewController::createGroupNoticeUIModel(const std::shared_ptr<MessageProtocol>& record,
                                                                        const std::shared_ptr<GroupInfo>& group) {
  return noticeUIModel(record, group, true);
}

// Returns null for a null record and for types it does not draw, so callers must check the result.
// The flag groupView decides where the time stands and, for plain notices, which sender the model
// gets.
IMMessageUIModelPtr BaseMessageViewController::noticeUIModel(const std::shared_ptr<MessageProtocol>& record,
                                                             const std::shared_ptr<GroupInfo>& group, bool groupView) {
  if (!record) return nullptr;
  // With a time T, a group view shows T above the text and other views show it below; without a
  // time the text stands alone. The two-argument arg() fills both places in one pass, so a "%1"
  // inside the message is left as it is.
  auto withTime = [&](const QString& text) {
    if (!record->time) return text;
    const QString time = StyleUtil::announceDateString(record->time);
    return groupView ? QStringLiteral("%1\n%2").arg(time, text) : text + QStringLiteral("\n") + time;
  };
  const int kind = record->messageType.value_or(-1);
  const QString login = LoginManager::instance().loginAccountName();
  switch (kind) {
    case foundation::kTypeAlbumItemsDeleted:
    case foundation::kTypeAlbumDeleted:
    case foundation::kTypeAlbumRenamed:
    case foundation::kTypeAlbumCoverChanged: {
      const QJsonObject payload = payloadOf(*record);
      const QString text = noteSource() ? noteSource()(kind, payload, login) : record->getMessageString();
      const std::shared_ptr<NoteMessageInfo> note = noteFactory() ? noteFactory()(payload) : nullptr;
      // The model is typed kNoticeKind instead of the record's own kind, and the sender is the
      // view's senderId in both kinds of view.
      return createAnnounceUIModel(withTime(text), senderId, record->time, kNoticeKind, record, white(), false,
                                   dimBackground(), note);
    }
    case foundation::kTypeKanbanDueSoon:
    case foundation::kTypeKanbanOverdue: {
      const QString text =
          kanbanSource() ? kanbanSource()(kind, payloadOf(*record), QStringLiteral("")) : record->getMessageString();
      // Unlike the album notices, these keep their own kind and the record's sender, and carry no
      // note info.
      return createAnnounceUIModel(withTime(text), record->sender, record->time, kind, record, white(), false,
                                   palette::dangerHover(0.5), nullptr);
    }
    case foundation::kTypeHidden: {
      const auto* groupRecord = dynamic_cast<const GroupChat*>(record.get());
      // The admin wording needs a group, a GroupChat record and its admin-delete mark. If one is
      // missing, as with a one-to-one record, the general wording is used.
      const bool byAdmin = group && groupRecord && groupRecord->isAdminDelete();
      const QString text = foundation::localized(byAdmin ? kRemovedByAdminKey : kRemovedKey);
      return createAnnounceUIModel(withTime(text), record->sender, record->time, foundation::kTypeHidden, record,
                                   white(), false, dimBackground(), nullptr);
    }
    case kNoticeKind: {
      // The text is used as Announce returns it, without withTime(). A missing send status counts
      // as 0.
      const QString text =
          Announce::getGroupAnnounceString(record->text(), record->sendStatus.value_or(0), login, group);
      return createAnnounceUIModel(text, groupView ? senderId : record->sender, record->time, kNoticeKind, record,
                                   white(), false, dimBackground(), nullptr);
    }
    default:
      return nullptr;
  }
}

IMMessageUIModelPtr BaseMessageViewController::createHideoutIntroductionUIModel(double date) {
  // A local record, never stored.
  auto record = std::make_shared<Chat>();
  record->sender = LoginManager::instance().loginAccountName();
  record->time = date;
  record->messageType = foundation::kTypeHideoutWelcomeTip;
  record->setText(foundation::localized(kHideoutIntroductionKey));
  // The model's tag shares ownership of the record, so the record lives as long as the row needs
  // it.
  return createAnnounceUIModel(record);
}
