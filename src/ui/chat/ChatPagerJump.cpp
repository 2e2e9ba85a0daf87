// Jumps and the ends of the held rows, for every paging chat view: a jump to an album photo
// stands for its album record, read off the GUI thread (only the newest jump goes on); reaching
// the top or the bottom of the table reads the page beyond that end.
#include <QPointer>

#include "core/rooms/AlbumMedia.h"
#include "platform/DispatchQueue.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/chat/IMTableView.h"

void BaseMessageViewController::scrollToChat(const std::shared_ptr<MessageProtocol>& target, bool animated) {
  ConversationSource* conversation = source();
  if (!target || !conversation) return;
  const quint64 jump = ++jumpGeneration_;
  if (conversation->ownsRecord(*target)) {
    conversation->jumpToRecord(target, animated);
    return;
  }
  const auto photo = std::dynamic_pointer_cast<AlbumMedia>(target);
  if (!photo || photo->album_id.isEmpty()) return;
  std::function<conversation::RecordPtr()> readAlbum = conversation->albumReaderOf(photo->album_id);
  if (!readAlbum) return;
  QPointer<BaseMessageViewController> weakSelf(this);
  platform::DispatchQueue::global()->async([weakSelf, jump, readAlbum = std::move(readAlbum), animated] {
    const conversation::RecordPtr album = readAlbum();
    platform::DispatchQueue::main()->async([weakSelf, jump, album, animated] {
      // A later jump replaced this one.
      if (!weakSelf || weakSelf->jumpGeneration_ != jump || !album) return;
      if (ConversationSource* conversation = weakSelf->source()) conversation->jumpToRecord(album, animated);
    });
  });
}

void BaseMessageViewController::readPageAtEnd(const QRectF& visible) {
  ConversationSource* conversation = source();
  if (!conversation) return;
  if (visible.top() <= 0) {
    if (paging_.readsBeyond(conversation::End::Older)) loadMoreData(kOlderPage);
  } else if (visible.top() + visible.height() >= conversation->pageTable().documentHeight()) {
    if (paging_.readsBeyond(conversation::End::Newer)) loadMoreData(kNewerPage);
  }
}
