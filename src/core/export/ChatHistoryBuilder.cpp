/*
 * Turns message records into the lines of a history export. The build template asks historyText
 * for the wording, drops records without any, and then adds the sender's name and the time. The
 * historyText overloads differ in how they treat calls and share the rest, including kanban
 * events, whose wording comes from an installed function. That function is the one piece of shared
 * state here, so it has to be installed before an export that should use it.
 */
#include "core/export/ChatHistoryBuilder.h"

#include <QDateTime>
#include <QJsonObject>
#include <mutex>

#include "core/foundation/BundleEx.h"
#include "core/foundation/MessageKinds.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"

namespace exporting {
namespace {

std::mutex& sourceMutex() {
  static std::mutex mutex;
  return mutex;
}
// Hold sourceMutex() while using the returned reference, as the function may be replaced from
// another thread.
KanbanTextSource& kanbanSource() {
  static KanbanTextSource source;
  return source;
}

QString bracketed(const QString& text) {
  return QLatin1Char('[') + text + QLatin1Char(']');
}

bool isKanbanEvent(int kind) {
  // Relies on the kanban kinds being one unbroken run of numbers, with both ends included.
  return kind >= foundation::kTypeKanbanCardAdded && kind <= foundation::kTypeKanbanDueDateAdded;
}

std::optional<QString> kanbanText(const MessageProtocol& record) {
  KanbanTextSource source;
  {
    std::lock_guard lock(sourceMutex());
    // The function is copied under the lock and called after its release. A long call then blocks
    // nobody, and a source that itself calls setKanbanTextSource does not lock the mutex twice.
    source = kanbanSource();
  }
  if (!source || record.notDecoded()) return record.getMessageString();
  return source(record.messageType.value_or(-1), record.txtDict().value_or(QJsonObject()));
}

// The kinds both record families export alike; nullopt for the others. The media kinds' names
// carry their brackets already ("[Photo]"), as the chat shows them.
std::optional<QString> sharedKindText(const MessageProtocol& record) {
  const int kind = record.messageType.value_or(-1);
  switch (kind) {
    case MessageProtocol::kTypeText:
    case MessageProtocol::kTypeImage:
    case MessageProtocol::kTypeVoice:
    case MessageProtocol::kTypeVideo:
    case MessageProtocol::kTypeGif:
    case MessageProtocol::kTypeSticker:
    case MessageProtocol::kTypeContactCard:
      return record.getMessageString();
    case MessageProtocol::kTypeFile: {
      // The file's name says which file it was.
      const std::optional<QJsonObject> payload = record.txtDict();
      // A missing payload or name gives an empty text here, so the row reads "[File]"; with the
      // name a.pdf it reads "[File] a.pdf" (in English).
      const QString name = payload ? payload->value(QStringLiteral("file_name")).toString() : QString();
      const QString kind = bracketed(foundation::localized(QStringLiteral("File")));
      return name.isEmpty() ? kind : kind + QLatin1Char(' ') + name;
    }
    case MessageProtocol::kTypeAlbum:
      // An album of photos reads as a photo, as in the chat list.
      return foundation::localized(QStringLiteral("Photo"));
    default:
      break;
  }
  // These kinds are ranges, so they are tested after the switch. A kind outside them all yields
  // nullopt, and its record is left out.
  if (isKanbanEvent(kind)) return kanbanText(record);
  if ((kind >= foundation::kTypePostAdded && kind <= foundation::kTypePostCommented) ||
      (kind >= foundation::kTypeAlbumPosted && kind <= foundation::kTypeAlbumCoverChanged))
    return record.getMessageString();
  return std::nullopt;
}

}  // namespace

void setKanbanTextSource(KanbanTextSource source) {
  std::lock_guard lock(sourceMutex());
  kanbanSource() = std::move(source);
}

namespace {

template <typename Ptr>
ChatHistoryList build(const QList<Ptr>& records) {
  ChatHistoryList list;
  for (const auto& record : records) {
    if (!record) continue;
    const std::optional<QString> text = historyText(*record);
    // Records are skipped here, so the result can be shorter than the input and positions in the
    // two lists need not correspond.
    if (!text || text->isEmpty()) continue;
    auto entry = std::make_shared<ChatHistoryDataModel>();
    entry->chatMessage = *text;
    entry->chatUserName = historyUserName(*record);
    entry->chatTime = historyTime(*record);
    list.append(entry);
  }
  return list;
}

}  // namespace

ChatHistoryList makeHistoryList(const QList<ChatPtr>& records) {
  return build(records);
}

ChatHistoryList makeHistoryList(const QList<GroupChatPtr>& records) {
  return build(records);
}

std::optional<QString> historyText(const Chat& record) {
  if (record.messageType == MessageProtocol::kTypeCall) return bracketed(record.getCallDescription());
  return sharedKindText(record);
}

std::optional<QString> historyText(const GroupChat& record) {
  // A group's call kind is a different message and is not exported.
  if (record.messageType == MessageProtocol::kTypeCall) return std::nullopt;
  return sharedKindText(record);
}

QString historyUserName(const MessageProtocol& record) {
  LoginManager& login = LoginManager::instance();
  // Tested first so that the user's own messages need no contact record; for other senders the
  // contact is read anew for each message.
  if (record.sender == login.loginAccountName()) return login.loginDisplayName();
  const ContactPtr contact = Contact::readByAccountName(record.sender);
  if (!contact) return QStringLiteral("");
  const QString key = contact->searchKey();
  return key.isEmpty() ? record.sender : key;
}

QString historyTime(const MessageProtocol& record) {
  // Times are seconds with a fraction: 60.25 becomes 60250 ms and reads 1970/01/01 00:01 in UTC. A
  // record with neither time counts as 0, the start of 1970.
  const double seconds = record.server_time ? *record.server_time : record.time.value_or(0);
  const QDateTime when = QDateTime::fromMSecsSinceEpoch(qint64(seconds * 1000.0)).toLocalTime();
  return when.toString(QString::fromLatin1(kTimePattern));
}

}  // namespace exporting
