// The album row's photos: clicks, right clicks, the reaction button and summary, the tooltip, and
// the resend or delete of a photo whose sending failed.
#include <QAction>
#include <QCursor>

#include "core/foundation/BundleEx.h"
#include "core/foundation/MessageKinds.h"
#include "core/rooms/AlbumMedia.h"
#include "platform/NotificationCenter.h"
#include "ui/chat/ChatCellClicks.h"
#include "ui/chat/ChatMessageMenuItems.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/group/GroupCellEvents.h"
#include "ui/group/GroupHeadMenu.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/group/GroupMessageMenu.h"
#include "ui/group/GroupMessageOps.h"
#include "ui/group/GroupReactions.h"

namespace {

const QString kResendKey = QStringLiteral("item_msg_resend");
const QString kCancelUploadKey = QStringLiteral("item_msg_cancel_upload");
const QString kDeleteKey = QStringLiteral("Delete");

AlbumMediaPtr photoOf(const QAction* item) {
  return item ? item->data().value<AlbumMediaPtr>() : nullptr;
}

}  // namespace

void GroupReactions::mediaViewLeftClickMedia(const std::shared_ptr<AlbumMedia>& media, IMMessageAlbumItem*) {
  if (!media) return;
  if (view_.messageSelecting()) {
    if (media->messageType.value_or(0) != MessageProtocol::kTypeImage || media->checkChatIsExpired() ||
        media->checkIsSending())
      return;
    if (view_.selectObjects.contains(media))
      view_.selectObjects.removeAll(media);
    else
      view_.selectObjects.append(media);
    view_.updateConfirmTitle();
    view_.reloadMessageTable();
    return;
  }
  const bool failed = media->checkChatIsExpired();
  if (failed || media->checkIsSending()) {
    // A photo still on its way is asked about, never deleted by the click that opens photos.
    delete menu_.data();
    menu_ = new chatmenu::PopupMenu(&view_);
    menu_->setAttribute(Qt::WA_DeleteOnClose);
    QAction* first = menu_->addAction(foundation::localized(failed ? kResendKey : kCancelUploadKey));
    first->setData(QVariant::fromValue(media));
    if (failed) {
      connect(first, &QAction::triggered, this, [this, first] { resendMediaMessage(first); });
    } else {
      connect(first, &QAction::triggered, this, [media] { groupcells::calls().transfers.userCancelUploadChat(media); });
    }
    QAction* remove = menu_->addAction(foundation::localized(kDeleteKey));
    remove->setData(QVariant::fromValue(media));
    chatmenu::setTitleColor(remove, palette::danger());
    connect(remove, &QAction::triggered, this, [this, remove] { deleteMediaMessage(remove); });
    menu_->popup(QCursor::pos());
    return;
  }
  if (media->messageType.value_or(0) == foundation::kTypeHidden) return;
  view_.headMenu().onGalleryButton();
  platform::NotificationCenter::defaultCenter().post(chatcells::kSelectGalleryItemNotification,
                                                     QVariant::fromValue(media));
}

void GroupReactions::mediaViewRightClickMedia(const std::shared_ptr<AlbumMedia>& media, IMMessageAlbumItem*, int) {
  if (media) view_.messageMenu().createMenuAndShowByUImodel(ChatMessageSubject{nullptr, media}, QString());
}

void GroupReactions::mediaViewFeedbackButtonClickMedia(const std::shared_ptr<AlbumMedia>& media, IMMessageAlbumItem*) {
  if (media) openFeedbackSelectViewForMessage(media, pointerInView());
}

void GroupReactions::mediaViewFeedbackResultClickMedia(const std::shared_ptr<AlbumMedia>& media, IMMessageAlbumItem*) {
  showPhotoReactionInfo(media);
}

std::optional<QString> GroupReactions::mediaViewGetFeedbackTooltipMedia(const std::shared_ptr<AlbumMedia>& media,
                                                                        IMMessageAlbumItem*) {
  if (!media || !media->global_id) return std::nullopt;
  const QString tip = view_.cellEvents().getFeedbackTooltipByGlobalId(media->global_id, media->feedback_record());
  if (tip.isNull()) return std::nullopt;
  return tip;
}

void GroupReactions::resendMediaMessage(QAction* item) {
  const AlbumMediaPtr photo = photoOf(item);
  if (photo && view_.roomInfo_) groupcells::calls().userResendAlbumMedia(photo, view_.roomInfo_);
}

void GroupReactions::deleteMediaMessage(QAction* item) {
  if (const AlbumMediaPtr photo = photoOf(item)) view_.messageOps().deleteMessageByDatas({photo}, false);
}
