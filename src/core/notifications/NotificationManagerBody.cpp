// The body text of a desktop notification, by the message's kind and the account's preview mode.
#include <QJsonDocument>
#include <QJsonValue>
#include <mutex>

#include "core/foundation/BundleEx.h"
#include "core/foundation/MessageKinds.h"
#include "core/foundation/MiscUtil.h"
#include "core/groups/ConferenceAttendance.h"
#include "core/groups/GroupInfo.h"
#include "core/notifications/NotificationManager.h"
#include "core/rooms/Contact.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/Format.h"

namespace {

// Guards the kanban source, which may be registered while receiving threads build bodies.
std::mutex& kanbanMutex() {
  static std::mutex mutex;
  return mutex;
}
NotificationManager::KanbanContentSource& kanbanSource() {
  static NotificationManager::KanbanContentSource source;
  return source;
}

QString text(const char* key) {
  return foundation::localized(QString::fromUtf8(key));
}

// The key is localized first and the arguments are filled in afterwards, so each translation has
// to take the same arguments in the same order as its key.
template <typename... Args>
QString format(const char* key, const Args&... args) {
  return platform::stringWithFormat(text(key), args...);
}

// A text with a count, in the plural form of that count.
QString countFormat(const char* key, int count) {
  return platform::stringWithFormat(foundation::localizedPlural(QString::fromUtf8(key), count), count);
}

// An unreadable payload reads as an empty object.
QJsonObject payloadOf(const QString& message) {
  const QJsonDocument document = MiscUtil::receiveJson(message);
  return document.isObject() ? document.object() : QJsonObject();
}

// Any number between the two bounds counts as a kanban event unless it is excluded here, so a kind
// added inside the range is sent to the kanban source.
bool isKanbanEvent(int type) {
  return type >= foundation::kTypeKanbanCardAdded && type <= foundation::kTypeKanbanDueDateAdded &&
         type != foundation::kTypeKanbanDelegateSet && type != foundation::kTypeKanbanShared;
}

// In a stored group the member's display name is used, and an empty one gives way to the account
// name without trying the contacts. Elsewhere the account itself takes its own display name, a
// stored contact its searchKey, and a stranger the bare account name.
QString senderName(const QString& sender, const QString& checkAccount, const GroupInfoPtr& group,
                   database::Connection& db) {
  if (group) {
    const QString name = group->getMemberDisplayName(sender);
    return name.isEmpty() ? sender : name;
  }
  if (sender == checkAccount) return AccountPreferenceManager::instance().getDisplayNameByAccountName(checkAccount);
  if (const ContactPtr contact = Contact::readByAccountName(sender, db)) return contact->searchKey();
  return sender;
}

}  // namespace

std::function<QString(int count)> NotificationManager::countedTextFor(const QString& body, bool hidden) {
  if (hidden) return [](int count) { return countFormat(kSelfModeCountKey, count); };
  // The body is captured by value because the function is called later, when more messages have
  // arrived. With the body "Ann: hi" and a count of 3, the result is the count line, a line break
  // and "Ann: hi".
  return [body](int count) { return countFormat(kMessageCountKey, count) + QLatin1Char('\n') + body; };
}

void NotificationManager::setKanbanContentSource(KanbanContentSource source) {
  std::lock_guard lock(kanbanMutex());
  kanbanSource() = std::move(source);
}

QString NotificationManager::getNotificationStringFromType(int type, bool isPrivate, const QString& message,
                                                           const QString& sender, bool isShowSenderName,
                                                           bool addReplied, const QString& checkAccount,
                                                           const GroupInfoPtr& groupInfo, database::Connection& db) {
  // The mode is settled before the kind is looked at, so a new kind in the switch below cannot
  // show its text in a hiding mode.
  const qint64 previewMode = AccountPreferenceManager::instance().getNotificationPreviewMode(checkAccount);
  // The preview mode holds for every kind, conference calls too: a call names its caller.
  if (isPrivate || previewMode == kPreviewNothing) return text(kSelfModeKey);

  // Looked up after the fully hidden case, which needs no name and so no database read.
  const QString name = senderName(sender, checkAccount, groupInfo, db);
  if (previewMode == kPreviewSenderOnly) return format(kSenderModeKey, name);

  // An empty text counts as no text: a body of nothing, or of a name and an empty quote, says
  // less than the sender-only line.
  const bool hasMessage = !message.isEmpty();
  switch (type) {
    case foundation::kTypeText:
      if (!hasMessage) return format(kSenderModeKey, name);
      // In a one-to-one room the title already carries the contact's name, so the text stands
      // alone. A group gives "Ann: hi", or with addReplied the name, the localized replied word
      // and the text.
      if (!isShowSenderName) return message;
      if (addReplied) return platform::stringWithFormat("%@ %@ %@", name, text(kRepliedKey), message);
      return platform::stringWithFormat("%@: %@", name, message);
    case foundation::kTypeImage:
      // The caption is appended directly, so any separator has to come from the localized text.
      return hasMessage ? format(kPhotoCaptionKey, name) + message : format(kPhotoKey, name);
    case foundation::kTypeVoice:
      return format(kVoiceKey, name);
    case foundation::kTypeVideo:
      return format(kVideoKey, name);
    case foundation::kTypeGif:
      return format(kGifKey, name);
    case foundation::kTypeFile:
      return format(kFileKey, name);
    case foundation::kTypeSticker:
      return format(kStickerKey, name);
    case foundation::kTypeContactCard:
      return format(kContactInfoKey, name);
    case foundation::kTypeConference: {
      return format(conferenceattendance::isLeave(message) ? kConferenceLeaveKey : kConferenceJoinKey, name);
    }
    case kTypeReminder:
      // A reminder set by the account itself names nobody; one from another person names the
      // sender.
      return sender == checkAccount ? text(kRemindSelfKey) : format(kRemindedByKey, name);
    case kTypeReminderNotRead:
      return hasMessage ? format(kReminderNotReadTextKey, message) : text(kReminderNotReadKey);
    case kTypeReminderDue:
      return hasMessage ? format(kReminderTextKey, message) : text(kReminderKey);
    case foundation::kTypePostAdded:
      return platform::stringWithFormat("%@ %@", name, text(kPostAddedKey));
    case foundation::kTypePostShared:
      return format(kPostForwardedKey, name);
    case foundation::kTypePostCommented: {
      // Tries the closest wording first: the account's own post, then a post whose creator's
      // display name is given, then just "a post". An unreadable payload reads as an empty object
      // and ends at the last. A creator_name that is not a string is not compared.
      const QJsonObject post = payloadOf(message);
      const QJsonValue creator = post.value(QLatin1String(kCreatorName));
      if (creator.isString() && creator.toString() == checkAccount) return format(kCommentOnYourPostKey, name);
      const QJsonValue creatorDisplayName = post.value(QLatin1String(kCreatorDisplayName));
      if (creatorDisplayName.isString()) return format(kCommentOnPostOfKey, name, creatorDisplayName.toString());
      return format(kCommentOnPostKey, name);
    }
    case kTypePlainText:
      return hasMessage ? message : format(kSenderModeKey, name);
    default:
      break;
  }
  if (isKanbanEvent(type)) {
    KanbanContentSource source;
    {
      std::lock_guard lock(kanbanMutex());
      // Copied so that the source runs outside the lock.
      source = kanbanSource();
    }
    const QString line = source ? source(type, payloadOf(message), name) : QString();
    if (!line.isEmpty()) return line;
  }
  // Reached by unknown kinds, by the two kanban kinds left out above, and by kanban events with no
  // source or an empty line.
  return format(kSenderModeKey, name);
}
