// The preview line of a one-to-one room by the kind of its last message, and the event lines the
// rows take from other work (kanban, notes, system notices).
#include <QHash>

#include "core/foundation/MessageKinds.h"
#include "core/rooms/Announce.h"
#include "core/session/LoginManager.h"
#include "platform/Format.h"
#include "ui/chatlist/ChatTableCellView.h"
#include "ui/chatlist/ChatTableCellViewSupport.h"
#include "ui/foundation/ShownFormat.h"

namespace {

ChatTableCellView::KanbanContentSource& kanbanSource() {
  static ChatTableCellView::KanbanContentSource source;
  return source;
}

ChatTableCellView::NoteAnnounceSource& noteSource() {
  static ChatTableCellView::NoteAnnounceSource source;
  return source;
}

// A notice's text names members through the account's contacts, one pool read per name; rows
// repaint often, so the text is worked out once per message object and kept while it lives.
struct NoticeEntry {
  std::weak_ptr<const MessageProtocol> message;
  QString text;
  int type = 0;
  QString accountName;
  const GroupInfo* group = nullptr;
  QString result;
};
constexpr int kNoticeCacheLimit = 512;

QHash<const MessageProtocol*, NoticeEntry>& noticeCache() {
  static QHash<const MessageProtocol*, NoticeEntry> cache;
  return cache;
}

}  // namespace

void ChatTableCellView::setKanbanContentSource(KanbanContentSource source) {
  kanbanSource() = std::move(source);
}

void ChatTableCellView::setNoteAnnounceSource(NoteAnnounceSource source) {
  noteSource() = std::move(source);
}

namespace chatlistrow {

const char* mediaKindKey(int kind, bool group) {
  switch (kind) {
    case foundation::kTypeAnnouncementPhoto:
      return group ? kPhotoKey : nullptr;
    case Chat::kTypeImage:
    case foundation::kTypeTaggedPhoto:
    case Chat::kTypeAlbum:
      return kPhotoKey;
    case Chat::kTypeVoice:
    case foundation::kTypeTaggedVoice:
      return kVoiceKey;
    case Chat::kTypeGif:
    case foundation::kTypeTaggedGif:
      return kGifKey;
    case Chat::kTypeVideo:
      return kVideoKey;
    case Chat::kTypeFile:
      return kFileKey;
    case Chat::kTypeSticker:
      return kStickerKey;
    case Chat::kTypeContactCard:
      return kContactKey;
    default:
      return nullptr;
  }
}

bool isKanbanEvent(int kind) {
  switch (kind) {
    case foundation::kTypeKanbanCardAdded:
    case foundation::kTypeKanbanCardMoved:
    case foundation::kTypeKanbanCardEvent:
    case foundation::kTypeKanbanDueSoon:
    case foundation::kTypeKanbanOverdue:
    case foundation::kTypeKanbanCardShared:
    case foundation::kTypeKanbanAllCardsMoved:
      return true;
    default:
      return false;
  }
}

QString kanbanContent(int kind, const MessageProtocol& message, const QString& displayName) {
  if (!kanbanSource()) return message.getMessageString();
  return kanbanSource()(kind, payloadObject(message), displayName);
}

QString noteAnnounceString(int kind, const MessageProtocol& message, const QString& currentAccountName) {
  if (!noteSource()) return message.getMessageString();
  return noteSource()(kind, payloadObject(message), currentAccountName);
}

QString groupAnnounceString(const MessageProtocol& message, const QString& accountName,
                            const std::shared_ptr<GroupInfo>& group) {
  const int type = message.sendStatus.value_or(0);
  QHash<const MessageProtocol*, NoticeEntry>& cache = noticeCache();
  const auto found = cache.constFind(&message);
  if (found != cache.constEnd() && found->message.lock().get() == &message && found->text == message.text() &&
      found->type == type && found->accountName == accountName && found->group == group.get()) {
    return found->result;
  }
  const QString result = Announce::getGroupAnnounceString(message.text(), type, accountName, group);
  const std::weak_ptr<const MessageProtocol> holder = message.weak_from_this();
  if (holder.expired()) return result;  // not held by a pointer: nothing to key the entry on
  if (cache.size() >= kNoticeCacheLimit) cache.clear();
  cache.insert(&message, NoticeEntry{holder, message.text(), type, accountName, group.get(), result});
  return result;
}

}  // namespace chatlistrow

using namespace chatlistrow;

bool ChatTableCellView::showCommonNotice(int kind, const MessageProtocol& message, const QString& login) {
  switch (kind) {
    case foundation::kTypeAlbumPosted:
    case foundation::kTypeAlbumItemsAdded:
    case foundation::kTypeAlbumItemsDeleted:
    case foundation::kTypeAlbumDeleted:
    case foundation::kTypeAlbumRenamed:
    case foundation::kTypeAlbumCoverChanged:
      setPlainPreview(noteAnnounceString(kind, message, login));
      return true;
    case foundation::kTypeTaggedText:
      setPlainPreview(message.getMessageString());
      return true;
    case foundation::kTypeUnsupported:
      setPlainPreview(text(kOtherHideKey));
      return true;
    default:
      return false;
  }
}

void ChatTableCellView::setChatPreview(const Chat& message, const ContactPtr& contact) {
  const QString login = LoginManager::instance().loginAccountName();
  const bool own = message.sender == login;
  const QString peerName = contact ? contact->searchKey() : message.sender;
  const int kind = message.messageType.value_or(0);

  if (const char* key = mediaKindKey(kind, false)) {
    setPlainPreview(text(key));
    return;
  }
  if (showCommonNotice(kind, message, login)) return;
  if (isKanbanEvent(kind)) {
    setPlainPreview(kanbanContent(kind, message, own ? text(kSelfLabelKey) : peerName));
    return;
  }
  switch (kind) {
    case Chat::kTypeHidden:
      setPlainPreview(text(kRemovedKey));
      return;
    case Chat::kTypeCall:
      setPlainPreview(platform::stringWithFormat("  %@", message.getCallDescription()));
      lastMessageImageName_ = QString::fromLatin1(message.sendStatus == 4 ? kCallAnsweredImage : kCallDeclinedImage);
      return;
    case foundation::kTypePostAdded:
      setPlainPreview(foundation::shownFormat("%@ %@", own ? text(kSelfLabelKey) : peerName, text(kAddedPostKey)));
      return;
    case foundation::kTypePostShared:
      setPlainPreview(own ? text(kYouForwardedPostKey) : platform::stringWithFormat(text(kForwardedPostKey), peerName));
      return;
    case foundation::kTypeKanbanDueDateAdded:
      setPlainPreview(kanbanContent(kind, message, own ? text(kSelfLabelKey) : peerName));
      return;
    case foundation::kTypePostCommented: {
      if (own) {
        // The commented post is the account's own when its creator is the account.
        const bool ownPost = payloadText(message, QStringLiteral("creator_name")) == login;
        setPlainPreview(text(ownPost ? kYouCommentedYourPostKey : kYouCommentedPostKey));
      } else {
        setPlainPreview(platform::stringWithFormat(text(kCommentedPostKey), peerName));
      }
      return;
    }
    case Chat::kTypeAnnouncement:
      setPlainPreview(groupAnnounceString(message, login, nullptr));
      return;
    default:
      setPlainPreview(message.getParseMode() == 1 ? message.getHTMLMessageWithoutTag()
                                                  : flattened(message.getMessageString()));
      return;
  }
}
