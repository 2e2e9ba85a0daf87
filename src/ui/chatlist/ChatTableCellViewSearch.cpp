// The rows of the global search: a conversation with its matching messages, a group found through
// a member, and one matching message; the searched words are coloured in the preview line.
#include "core/foundation/BundleEx.h"
#include "core/foundation/MessageKinds.h"
#include "platform/Format.h"
#include "ui/chatlist/ChatTableCellView.h"
#include "ui/chatlist/ChatTableCellViewSupport.h"
#include "ui/chatlist/ChatTableViewCellDisplayNameDelegate.h"
#include "ui/foundation/StyleUtil.h"

using namespace chatlistrow;

namespace {

// The text a message is matched in: a caption behind its kind's bracketed word, a file name
// behind its file kind's word, a comment's own text.
QString matchTextOf(const MessageProtocol& message, const QString& displayText) {
  QString prefixKey;
  QString match = displayText;
  switch (message.messageType.value_or(0)) {
    case MessageProtocol::kTypeImage:
      prefixKey = displayText;
      match = payloadText(message, QStringLiteral("msg"));
      break;
    case MessageProtocol::kTypeFile:
      prefixKey = StyleUtil::getSearchedFileTypeByFileName(displayText);
      break;
    case foundation::kTypePostCommented:
      match = payloadText(message, QStringLiteral("comment_msg"));
      break;
    case foundation::kTypeKanbanCardEvent:
      match = payloadText(message, QStringLiteral("msg"));
      break;
    default:
      break;
  }
  if (!prefixKey.isEmpty()) match = platform::stringWithFormat("[%@]%@", foundation::localized(prefixKey), match);
  return match;
}

}  // namespace

void ChatTableCellView::highlightSearch(const MessageProtocol& message, const QString& displayText,
                                        const QString& searchText) {
  if (searchText.isEmpty()) return;
  const QString match = matchTextOf(message, displayText);
  const qsizetype found = match.indexOf(searchText, 0, Qt::CaseInsensitive);
  if (found < 0) return;
  setPlainPreview(match);
  lastMessageRanges_.append(
      ColoredRange{static_cast<int>(found), static_cast<int>(searchText.size()), color(kHighlightColor)});
}

void ChatTableCellView::setSearchMatches(qsizetype count, const std::shared_ptr<MessageProtocol>& only,
                                         const QString& searchText) {
  muteHidden_ = true;
  setBadge(badgeText_, true);
  timeText_ = QStringLiteral("");
  timeHidden_ = true;

  if (count <= 0) return;
  if (count == 1) {
    if (!only) {
      setPlainPreview(QStringLiteral(""));
      return;
    }
    setPlainPreview(only->getMessageString());
    highlightSearch(*only, flattened(only->getMessageString()), searchText);
    setMessageTime(*only);
  } else {
    setPlainPreview(platform::stringWithFormat(
        foundation::localizedPlural(QString::fromUtf8(kRelatedMessagesKey), static_cast<int>(count)),
        static_cast<int>(count)));
  }
}

void ChatTableCellView::setSearchMessage(const std::shared_ptr<MessageProtocol>& message, const QString& searchText) {
  if (!message) return;
  const QString sender = message->sender;
  key_ = message->chatId() ? QString::number(*message->chatId()) : QString();
  muteHidden_ = true;
  setBadge(badgeText_, true);
  timeHidden_ = false;

  nameText_ = displayNameDelegate_ ? displayNameDelegate_->chatTableViewCellGetDisplayNameFromAccountName(sender)
                                   : QStringLiteral("");
  const QString photoKey =
      displayNameDelegate_ ? displayNameDelegate_->chatTableViewCellGetPhotoKeyFromAccountName(sender) : QString();

  // An initials picture at once when there is no photo to load; a loaded one replaces it only
  // while the row still shows this message.
  initialsHidden_ = true;
  QImage picture = requestAvatar(photoKey, key_);
  if (picture.isNull() && !usablePhotoKey(photoKey)) {
    picture = StyleUtil::imageWithSize(QSizeF(kAvatarSize, kAvatarSize), sender, nameText_);
  }
  showPicture(picture, QString());

  setMessageTime(*message);
  setPlainPreview(flattened(message->getMessageString()));
  highlightSearch(*message, newlinesAsSpaces(message->getMessageString()), searchText);
}

void ChatTableCellView::setSearchGroupData(const GroupInfoPtr& group) {
  muteHidden_ = true;
  setBadge(badgeText_, true);
  timeText_ = QStringLiteral("");
  timeHidden_ = true;
  if (!group) return;

  QString member;
  if (!group->searchResultContacts.isEmpty()) {
    const QVariant first = group->searchResultContacts.first();
    if (first.canConvert<ContactPtr>()) {
      if (const ContactPtr contact = first.value<ContactPtr>()) member = contact->searchKey();
    }
  }
  const QString prefix = platform::stringWithFormat("%@: ", text(kContainKey));
  setPlainPreview(prefix + member);
  if (!member.isEmpty()) {
    lastMessageRanges_.append(
        ColoredRange{static_cast<int>(prefix.size()), static_cast<int>(member.size()), color(kHighlightColor)});
  }
}
