// The sentences, place labels, avatars and small icons of the rows, by entry type.
#include "core/foundation/AvatarInitials.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/TextCut.h"
#include "core/session/LoginManager.h"
#include "platform/Format.h"
#include "ui/foundation/ShownFormat.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/notifications/NotificationContent.h"
#include "ui/notifications/NotificationListCell.h"
#include "ui/notifications/NotificationListServices.h"

namespace nt = notificationtype;

namespace {

QString text(const char* key) {
  return foundation::localized(QString::fromUtf8(key));
}

QTextLayout::FormatRange boldRange(int start, int length) {
  QTextLayout::FormatRange range;
  range.start = start;
  range.length = length;
  range.format.setFontWeight(QFont::Bold);
  return range;
}

// The one-line text of the message the entry refers to, its start only (the row shows a few
// lines of it); empty when it has none.
QString messageText(const NotificationInfo& info) {
  if (info.notificationMessage->group_id <= 0)
    return info.chat ? foundation::previewText(info.chat->getMessageString()) : QStringLiteral("");
  return info.groupChat ? foundation::previewText(info.groupChat->getMessageString()) : QStringLiteral("");
}

bool isSelf(const ContactPtr& contact) {
  return contact && contact->accountName == LoginManager::instance().loginAccountName();
}

}  // namespace

void NotificationListCell::setSentence(const QString& format, const QString& boldName) {
  // The name's range is where the format's first "%@" stands.
  const qsizetype at = format.indexOf(QLatin1String("%@"));
  topText_ = platform::stringWithFormat(format, boldName);
  topStyled_ = true;
  topFormats_.clear();
  if (at >= 0 && !boldName.isEmpty()) topFormats_.append(boldRange(static_cast<int>(at), int(boldName.size())));
}

void NotificationListCell::setNamePlusText(const QString& name, const QString& rest) {
  topText_ = name + QStringLiteral(" ") + rest;
  topStyled_ = true;
  topFormats_.clear();
  if (!name.isEmpty()) topFormats_.append(boldRange(0, int(name.size())));
}

void NotificationListCell::setPlain(const QString& plain) {
  topText_ = plain;
  topStyled_ = false;
  topFormats_.clear();
}

void NotificationListCell::setPlaceGroupName(const NotificationInfo& info) {
  if (info.notificationMessage->group_id > 0) {
    bottomRightHidden_ = false;
    bottomRightText_ = info.groupInfo ? info.groupInfo->groupName : QString();
  } else {
    bottomRightHidden_ = true;
  }
}

void NotificationListCell::setupTexts(const NotificationInfo& info) {
  const NotificationMessage& row = *info.notificationMessage;
  const QString& name = info.senderDisplayName;
  switch (row.type) {
    case nt::kContactAdded: {
      const QString key = info.contact ? info.contact->searchKey() : QString();
      setSentence(text("You have added %@ as your contact."), key.isEmpty() ? name : key);
      bottomRightHidden_ = false;
      bottomRightText_ = text("contact");
      contactAvatar(info.contact, true, info.senderDisplayName);
      return;
    }
    case nt::kGroupJoined:
    case nt::kAnonymousGroupJoined: {
      const QString key = info.groupInfo ? info.groupInfo->searchKey() : QString();
      setSentence(row.type == nt::kGroupJoined ? text("You have joined the group %@ ! Start chatting now!")
                                               : text("You have joined the secret chat %@ ! Start chatting now!"),
                  key);
      bottomRightHidden_ = false;
      bottomRightText_ = key;
      groupAvatar(info.groupInfo);
      return;
    }
    case nt::kKanbanShared:
    case nt::kKanbanExecutor:
      setupKanban(info);
      return;
    case nt::kMention:
      setNamePlusText(name, text("mentioned you in a message:") + QStringLiteral(" ") + messageText(info));
      setPlaceGroupName(info);
      smallIconName_ = QString::fromLatin1(kMentionImage);
      contactAvatar(info.contact, true, info.senderDisplayName);
      return;
    case nt::kReaction:
      setNamePlusText(name, text("send a feedback to your message:") + QStringLiteral(" ") + messageText(info));
      setPlaceGroupName(info);
      requestReactionGif(QString::number(row.content.toInt()));
      contactAvatar(info.contact, true, info.senderDisplayName);
      return;
    case nt::kMessagesDeleted:
      setNamePlusText(name, row.content);
      setPlaceGroupName(info);
      contactAvatar(info.contact, true, info.senderDisplayName);
      return;
    case nt::kReminder:
    case nt::kReminderUnread:
    case nt::kRemindMe:
      setupReminder(info);
      return;
    case nt::kPostLike:
    case nt::kCommentMention:
    case nt::kPostComment:
    case nt::kPostPublished:
    case nt::kCommentReply:
      setupPostDisplay(info);
      return;
    default:
      setNamePlusText(name, text("send a feedback to your message:") + QStringLiteral(" ") + messageText(info));
      setPlaceGroupName(info);
      contactAvatar(info.contact, true, info.senderDisplayName);
      return;
  }
}

void NotificationListCell::setupKanban(const NotificationInfo& info) {
  const NotificationMessage& row = *info.notificationMessage;
  const notificationcontent::KanbanFields kanban = notificationcontent::kanbanFields(row);
  if (row.type == nt::kKanbanShared) {
    QString title = kanban.kanbanTitle;
    if (title.isEmpty()) {
      const auto kanbanTitle = notificationlist::services().kanbanTitle;
      if (kanbanTitle) title = kanbanTitle(kanban.kanbanId);
    }
    setNamePlusText(info.senderDisplayName, foundation::shownFormat(text("has shared \"%@\" kanban with you"),
                                                                    title.isNull() ? QStringLiteral("") : title));
    bottomRightHidden_ = true;
  } else {
    setNamePlusText(info.senderDisplayName,
                    foundation::shownFormat(text("Set you as executor of \"%@\""),
                                            kanban.cardTitle.isNull() ? QStringLiteral("") : kanban.cardTitle));
    setPlaceGroupName(info);
  }
  contactAvatar(info.contact, false, info.senderDisplayName);
}

void NotificationListCell::setupReminder(const NotificationInfo& info) {
  const NotificationMessage& row = *info.notificationMessage;
  if (row.type == nt::kReminderUnread) {
    const bool hasMessage = info.chat || info.groupChat;
    const QString messageString = foundation::previewText(info.chat        ? info.chat->getMessageString()
                                                          : info.groupChat ? info.groupChat->getMessageString()
                                                                           : QString());
    setPlain(hasMessage ? platform::stringWithFormat(
                              text("You have sent a reminder message that has not been read:\"%@\""), messageString)
                        : text("You have sent a reminder message that has not been read"));
  } else if (isSelf(info.contact)) {
    setPlain(text("You have a message to remind yourself"));
  } else {
    QString name = info.senderDisplayName;
    const QString hideoutPrefix = platform::stringWithFormat("%@secretbase_", QStringLiteral("#"));
    if (row.type == nt::kRemindMe && info.contact && info.contact->accountName.startsWith(hideoutPrefix)) {
      name = text("Personal hideout");
    }
    if (name.isEmpty()) {
      setPlain(QString());
    } else {
      setPlain(foundation::shownFormat(text("%@ reminded you a message"), name));
    }
  }
  // The place: the person of a one-to-one message, the group of a group message.
  if (info.chat) {
    bottomRightHidden_ = false;
    bottomRightText_ = info.senderDisplayName;
  } else if (info.groupChat) {
    bottomRightHidden_ = false;
    bottomRightText_ = info.groupInfo ? info.groupInfo->searchKey() : QString();
  } else {
    bottomRightHidden_ = true;
    bottomRightText_ = QStringLiteral("");
  }
  if (row.type == nt::kReminder) {
    setupContactAvatar(info);
  } else {
    setupSelfAvatar();
  }
}

void NotificationListCell::setupPostDisplay(const NotificationInfo& info) {
  const NotificationMessage& row = *info.notificationMessage;
  const QJsonObject content = notificationcontent::object(row);
  const bool moment = notificationcontent::isMoment(content);
  const notificationcontent::PostFields post = notificationcontent::postFields(row);
  if (!post.complete) {
    setPlain(QStringLiteral(""));
    bottomRightHidden_ = true;
    return;
  }
  const QString& name = info.senderDisplayName;
  QString comment;
  if (row.type == nt::kCommentMention || row.type == nt::kPostComment) {
    const auto commentText = notificationlist::services().commentText;
    if (commentText) comment = commentText(post.payload, post.roomId);
  }
  if (comment.isNull()) comment = QStringLiteral("");
  switch (row.type) {
    case nt::kPostLike:
      setSentence(moment ? text("%@ liked your moment.") : text("%@ liked your post."), name);
      smallIconName_ = QString::fromLatin1(kLikeImage);
      break;
    case nt::kCommentMention:
      setSentence(text("%@ mentioned you in a comment: %@."), name);
      topText_ = foundation::shownFormat(text("%@ mentioned you in a comment: %@."), name, comment);
      break;
    case nt::kPostComment:
      if (comment.isEmpty()) {
        setSentence(text("%@ commented on your post"), name);
      } else {
        const QString format =
            moment ? text("%@ commented on your moment: '%@'.") : text("%@ commented on your post: %@");
        setSentence(format, name);
        topText_ = platform::stringWithFormat(format, name, comment);
      }
      break;
    case nt::kPostPublished:
      setSentence(moment ? text("%@ published a moment.") : text("%@ published a post."), name);
      break;
    default:
      setSentence(text("%@ replied to your comment."), name);
      break;
  }
  bottomRightHidden_ = false;
  bottomRightText_ = moment ? text("Moment") : (info.groupInfo ? info.groupInfo->groupName : QStringLiteral(""));
  // The poster's initials, then the photo carried in the content.
  showInitials(foundation::personInitials(post.displayName),
               StyleUtil::getAvatarBGColorByAccountName(post.creatorName));
  requestPhoto(post.photoKey, PhotoKind::Post);
}
