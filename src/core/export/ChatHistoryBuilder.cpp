#include "core/export/ChatHistoryBuilder.h"

#include <QDateTime>

#include "core/foundation/BundleEx.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"

namespace exporting {
namespace {

QString bracketed(const QString& text) {
  return QLatin1Char('[') + text + QLatin1Char(']');
}

// The kinds both record families export alike; nullopt for the others.
std::optional<QString> sharedKindText(const MessageProtocol& record) {
  switch (record.messageType.value_or(-1)) {
    case MessageProtocol::kTypeText:
      return record.getMessageString();
    case MessageProtocol::kTypeFile:
      return bracketed(foundation::localized(QStringLiteral("File")));
    case MessageProtocol::kTypeImage:
    case MessageProtocol::kTypeVoice:
    case MessageProtocol::kTypeGif:
    case MessageProtocol::kTypeSticker:
    case MessageProtocol::kTypeContactCard:
      return bracketed(record.getMessageString());
    default:
      return std::nullopt;
  }
}

template <typename Ptr>
ChatHistoryList build(const QList<Ptr>& records) {
  ChatHistoryList list;
  for (const auto& record : records) {
    if (!record) continue;
    const std::optional<QString> text = historyText(*record);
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
  if (record.sender == login.loginAccountName()) return login.loginDisplayName();
  const ContactPtr contact = Contact::readByAccountName(record.sender);
  if (!contact) return QStringLiteral("");
  const QString key = contact->searchKey();
  return key.isEmpty() ? record.sender : key;
}

QString historyTime(const MessageProtocol& record) {
  const double seconds = record.server_time ? *record.server_time : record.time.value_or(0);
  const QDateTime when = QDateTime::fromMSecsSinceEpoch(qint64(seconds * 1000.0)).toLocalTime();
  return when.toString(QString::fromLatin1(kTimePattern));
}

}  // namespace exporting
