#include "core/kanban/KanbanMessage.h"

#include <QRegularExpression>

#include "core/foundation/BundleEx.h"
#include "core/foundation/DictionaryUtil.h"
#include "core/foundation/MessageKinds.h"
#include "platform/Format.h"

namespace {

const QString kCardAddedChatKey = QStringLiteral("Added a card to \"%@\" ");
const QString kCardMovedChatKey = QStringLiteral("Moved this card  from \"%1@\" to \"%2@\"");
const QString kCardSharedKey = QStringLiteral("%@ shared a card.");
const QString kDueDateAddedKey = QStringLiteral("A duedate has been added. Would you like to add it to the calendar?");
const QString kOverdueSoonKey = QStringLiteral("Overdue Soon");
const QString kOverdueKey = QStringLiteral("Overdue");
// The card title quoted as the language quotes (corner brackets in Chinese and Japanese), then the
// status word.
const QString kDueFormatKey = QStringLiteral("kanban_due_card_format");

QString tr(const QString& key) {
  return foundation::localized(key);
}

QString tr(const char* key) {
  return foundation::localized(QString::fromUtf8(key));
}

// An absent text is inserted as the empty text, never as "(null)".
QString shown(const QString& text) {
  return text.isNull() ? QStringLiteral("") : text;
}

// The move text numbers its places "%1@" and "%2@": read as positions, not as a field width
// (which would pad an empty list title to a space).
QString positional(QString format) {
  static const QRegularExpression numbered(QStringLiteral("%([1-9])@"));
  return format.replace(numbered, QStringLiteral("%\\1$@"));
}

// After a name the sentence goes on, so its capital (in scripts with case) becomes small:
// "Ann moved this card". A word in capitals ("GIF") stays.
QString withName(const QString& displayName, QString text) {
  if (!displayName.isEmpty() && text.size() > 1 && text.at(0).isUpper() && text.at(1).isLower())
    text[0] = text.at(0).toLower();
  return platform::stringWithFormat("%@ %@", shown(displayName), text);
}

// A text as it is, a number as its decimal text; anything else absent.
QString textOf(const QJsonObject& dic, const char* key) {
  return foundation::stringExistForKey(dic, QString::fromUtf8(key));
}

// A number; anything else (texts included) absent.
std::optional<qint64> numberOf(const QJsonObject& dic, const char* key) {
  if (!foundation::objectExistForKey(dic, QString::fromUtf8(key)).isDouble()) return std::nullopt;
  return foundation::integerExistForKey(dic, QString::fromUtf8(key));
}

}  // namespace

KanbanMessagePtr KanbanMessage::initWithJSONDic(const QJsonObject& dic) {
  auto m = std::make_shared<KanbanMessage>();
  m->kanbanId = numberOf(dic, "kanbanId");
  m->cardId = numberOf(dic, "cardId");
  m->cardTitle = textOf(dic, "cardTitle");
  const QString title = textOf(dic, "title");
  m->title = title.isNull() ? m->cardTitle : title;
  m->boardTitle = textOf(dic, "boardTitle");
  m->secondBoardTitle = textOf(dic, "newBoardTitle");
  m->msg = textOf(dic, "msg");
  const QJsonValue delegates = foundation::objectExistForKey(dic, QStringLiteral("delegates"));
  if (delegates.isString()) m->delegates = delegates.toString();
  if (delegates.isArray()) m->delegateJsonObjects = delegates.toArray();
  m->createTime = numberOf(dic, "createTime");
  m->modifyTime = numberOf(dic, "modifyTime");
  m->kanbanTitle = textOf(dic, "kanbanTitle");
  m->roomId = textOf(dic, "roomId");
  m->expire = numberOf(dic, "expire");
  return m;
}

QString KanbanMessage::getKanbanContent(int kind, const KanbanMessagePtr& message, const QString& displayName,
                                        bool isNotifyMessage) {
  if (!message) return QStringLiteral("");
  const KanbanMessage& m = *message;
  const bool named = !displayName.isEmpty();
  switch (kind) {
    case foundation::kTypeKanbanCardAdded: {
      const QString text = isNotifyMessage
                               ? platform::stringWithFormat(tr("kanban_log_2"), shown(m.cardTitle), shown(m.boardTitle))
                               // Some languages' texts end in a blank that nothing follows.
                               : platform::stringWithFormat(tr(kCardAddedChatKey), shown(m.boardTitle)).trimmed();
      return named ? withName(displayName, text) : text;
    }
    case foundation::kTypeKanbanCardMoved: {
      const QString text = isNotifyMessage ? platform::stringWithFormat(tr("kanban_log_12"), shown(m.cardTitle),
                                                                        shown(m.boardTitle), shown(m.secondBoardTitle))
                                           : platform::stringWithFormat(positional(tr(kCardMovedChatKey)),
                                                                        shown(m.boardTitle), shown(m.secondBoardTitle));
      return named ? withName(displayName, text) : text;
    }
    case foundation::kTypeKanbanCardEvent:
      // The name always goes in front, even an empty one.
      return withName(displayName, platform::stringWithFormat(tr("kanban_log_19"), shown(m.cardTitle)));
    case foundation::kTypeKanbanDueSoon:
      return platform::stringWithFormat(tr(kDueFormatKey), shown(m.cardTitle), tr(kOverdueSoonKey));
    case foundation::kTypeKanbanOverdue:
      return platform::stringWithFormat(tr(kDueFormatKey), shown(m.cardTitle), tr(kOverdueKey));
    case foundation::kTypeKanbanCardShared:
      return platform::stringWithFormat(tr(kCardSharedKey), shown(displayName));
    case foundation::kTypeKanbanAllCardsMoved:
      return platform::stringWithFormat(tr("kanban_log_24"), shown(m.boardTitle), shown(m.secondBoardTitle));
    case foundation::kTypeKanbanDueDateAdded:
      return platform::formatList(tr(kDueDateAddedKey), {});
    default:
      return QStringLiteral("");
  }
}
