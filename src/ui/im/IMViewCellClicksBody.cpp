// The cell body (files, pictures, stickers), links under a file row, the avatar, reactions,
// ticking rows in select mode and album photo clicks; and the view's cell-delegate operations.
#include <QCursor>
#include <QJsonDocument>
#include <QMenu>
#include <QTimer>
#include <algorithm>

#include "core/conversation/ReactionRules.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabasePool.h"
#include "core/database/MessageHooks.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/MessageKinds.h"
#include "core/foundation/MiscUtil.h"
#include "core/rooms/Contact.h"
#include "core/rooms/FeedbackMessage.h"
#include "core/session/LoginManager.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/DispatchQueue.h"
#include "ui/cells/IMTableCellView.h"
#include "ui/chat/BaseMessageForwardMode.h"
#include "ui/chat/ChatFileLabel.h"
#include "ui/chat/ChatMessageSave.h"
#include "ui/im/IMViewCellClicks.h"
#include "ui/im/IMViewController.h"
#include "ui/im/IMViewDelete.h"
#include "ui/im/IMViewMessageMenu.h"
#include "ui/im/IMViewQuoteEdit.h"
#include "ui/im/IMViewReactions.h"

// ---- The cell body ----

void IMViewCellClicks::tableViewDidClickImageByCell(IMTableCellView* cell) {
  // A cell that is no longer one of the table's rows gives a null row, and the click then ends
  // without effect.
  const IMMessageUIModelPtr row = rowOf(cell);
  // Expired pictures and videos answer nothing.
  if (!row || row->maskType != 0) return;
  // Only these three kinds act on a click on the body; a click on a message of another kind falls
  // to the default and does nothing here.
  switch (row->msgType) {
    case Chat::kTypeFile:
      clickFileBody(cell, row);
      return;
    case Chat::kTypeImage:
      chatrowclicks::clickPicture(
          vc_, *vc_.source(), cell, row, [](qint64 id) { return Chat::read(id); },
          [](qint64 id) { return Chat::readEvenHide(id); });
      return;
    case Chat::kTypeSticker:
      vc_.source()->clickSticker(row->tag);
      return;
    default:
      return;
  }
}

void IMViewCellClicks::clickFileBody(IMTableCellView* cell, const IMMessageUIModelPtr& row) {
  const imcellclicks::Transfers& t = services().transfers;
  // While the cell shows a running transfer, a click stops it instead of opening the file. The row
  // decides which direction is stopped: one that counts as sent from this device is an upload, and
  // every other row is a download. A null cell counts as idle, so the click goes on to
  // openOrSaveFile.
  if (cell && cell->isDownloading()) {
    if (ownFromThisDevice(*row))
      t.userCancelUploadChat(row->tag);
    else
      t.userCancelDownloadChat(row->tag);
    return;
  }
  openOrSaveFile(row);
}

void IMViewCellClicks::openOrSaveFile(const IMMessageUIModelPtr& row) {
  // A stored save address means the file was saved before, so its folder is opened; an empty one
  // starts a save. Clicks on the file body and the last link under a file row both end here, so a
  // change affects both.
  if (!row->saveAsFileURL().isEmpty()) {
    imcellclicks::actions().openFolderByObject(vc_, row);
  } else {
    imcellclicks::actions().saveAsFileByObject(vc_, row);
  }
}

// ---- The links under a file row ----

void IMViewCellClicks::clickFileLabel(conversation::FileLabelStep step, const IMMessageUIModelPtr& row, int index) {
  // The step selects which of the three callbacks runs. They capture row and index by reference,
  // so they are valid only until this method returns and must not be kept for later. The false
  // handed to the deletion is forAll.
  chattable::runFileLabelStep(
      step, [&] { imcellclicks::actions().resendMessageByObject(vc_, row); },
      [&] { imcellclicks::actions().deleteMessageByRow(vc_, index, false); }, [&] { openOrSaveFile(row); });
}

// ---- Avatar and reactions ----

void IMViewCellClicks::tableViewDidClickAvatarImageByCell(IMTableCellView* /*cell*/) {
  // The cell is not needed, because the card shown is that of the room's one peer. Without a room
  // there is no peer and the click ends here.
  const std::shared_ptr<Contact> peer = vc_.peerContact();
  if (!peer) return;
  if (!IMViewController::headServices().showContactInfo) {
    DLogInfo("cell click: the contact card is not available");
    return;
  }
  IMViewController::headServices().showContactInfo(vc_, peer, imcellclicks::kContactInfoReasonAvatar);
}

void IMViewCellClicks::tableViewDidClickFeedbackInfoView(IMTableCellView* cell) {
  const IMMessageUIModelPtr row = rowOf(cell);
  if (!row) return;
  const imcellclicks::Services& s = services();
  // Both hooks must be set before either is used, since calling an empty std::function throws. The
  // first decides whether this message offers the panel, the second shows it.
  if (!s.canInfoMessage || !s.showMessageInfo) {
    DLogInfo("cell click: the read panel is not available");
    return;
  }
  if (s.canInfoMessage(vc_, *row)) s.showMessageInfo(vc_, row->tag);
}

void IMViewCellClicks::openReactionPicker(const IMMessageUIModelPtr& row) {
  if (!row || !row->tag) return;
  // The record is stored before the read starts, because the default showFeedbackSelectView action
  // takes it from this field once the read is back.
  feedbackTempMessage = row->tag;
  vc_.feedbackMsgGlobalID = row->tag->global_id;
  // The id and the account name are copied here on the GUI thread, so the background work touches
  // neither the record nor the view. The weak pointer only passes through the worker and is
  // checked and used on the main queue.
  const std::optional<qint64> globalId = row->tag->global_id;
  const QString me = vc_.senderId;
  QPointer<IMViewController> weakView(&vc_);
  platform::DispatchQueue::global()->async([weakView, globalId, me] {
    // A message without a global id skips the database and yields an empty reaction; the picker
    // still opens, with that default value.
    const chatcells::OwnReaction own =
        globalId ? chatcells::readOwnReaction(me, *globalId, me, false) : chatcells::OwnReaction{};
    platform::DispatchQueue::main()->async([weakView, own] {
      // The view may have closed during the read, in which case the answer is dropped.
      if (!weakView) return;
      if (!own.owner.isNull()) weakView->feedbackMsgOwner = own.owner;
      imcellclicks::actions().showFeedbackSelectView(*weakView, own.value);
    });
  });
}

// ---- What clicks hand on ----

namespace imcellclicks {
namespace {

// Each operation receives the view as an argument and captures nothing, so one process-wide table
// serves every open chat view.
Actions viewActions() {
  Actions a;
  a.resendMessageByObject = [](IMViewController& vc, const IMMessageUIModelPtr& row) {
    // The tag tells a single album photo from a whole message. MenuModel has a slot for each, row
    // first and photo second, and exactly one is filled. A photo arrives here in the temporary row
    // that mediaViewLeftClickMedia builds.
    if (const auto photo = std::dynamic_pointer_cast<AlbumMedia>(row->tag))
      vc.messageMenu().deleter().resendMessageByObject(immenu::MenuModel{nullptr, photo});
    else
      vc.messageMenu().deleter().resendMessageByObject(immenu::MenuModel{row, nullptr});
  };
  a.deleteMessageByRow = [](IMViewController& vc, int row, bool forAll) {
    vc.messageMenu().deleter().deleteMessageByRow(row, forAll);
  };
  a.deleteMessageByDatas = [](IMViewController& vc, const QList<std::shared_ptr<MessageProtocol>>& items, bool forAll) {
    vc.messageMenu().deleter().deleteMessageByDatas(items, forAll);
  };
  a.openFolderByObject = [](IMViewController& vc, const IMMessageUIModelPtr& row) {
    vc.save().openFolderByObject(row);
  };
  a.saveAsFileByObject = [](IMViewController& vc, const IMMessageUIModelPtr& row) {
    vc.save().saveAsFileByObject(row);
  };
  a.quickUnsendByObject = [](IMViewController& vc, const IMMessageUIModelPtr& row) {
    vc.messageMenu().deleter().askQuickUnsend(row);
  };
  a.showFeedbackSelectView = [](IMViewController& vc, int value) {
    // The reactions object keeps its own copy of the record, so it must be handed over before the
    // picker is shown.
    vc.reactions().feedbackTempMessage = vc.cellClicks().feedbackTempMessage;
    vc.reactions().showFeedbackSelectView(value);
  };
  a.updateConfirmTitle = [](IMViewController& vc) { vc.updateConfirmTitle(); };
  a.selectMessageViewFrame = [](IMViewController& vc) { return vc.quoteEdit().selectMessageViewFrame(); };
  a.checkModelCanForward = [](IMViewController& vc, const IMMessageUIModelPtr& row) {
    return vc.messageMenu().checkModelCanForward(immenu::MenuModel{row, nullptr});
  };
  a.canAddToKanban = [](IMViewController& vc, const IMMessageUIModelPtr& row) {
    return vc.messageMenu().canAddToKanban(immenu::MenuModel{row, nullptr});
  };
  a.canPostMessage = [](IMViewController& vc, const IMMessageUIModelPtr& row) {
    return vc.messageMenu().canPostMessage(immenu::MenuModel{row, nullptr});
  };
  a.openPostDetailVC = [](IMViewController& vc, qint64 noteID) { vc.openPostDetailVC(noteID); };
  return a;
}

Actions& current() {
  // Built on first use, so callers do not depend on the order in which static objects are
  // initialised.
  static Actions value = viewActions();
  return value;
}

}  // namespace

void setActionsForTesting(Actions given) {
  // Starts from the view's own operations and not from the current table, so replacements from an
  // earlier call do not linger.
  Actions a = viewActions();
  // A field added to Actions must be listed here too, or a replacement given for it is ignored.
  chatcells::takeFields(a, given, &Actions::resendMessageByObject, &Actions::deleteMessageByRow,
                        &Actions::deleteMessageByDatas, &Actions::openFolderByObject, &Actions::saveAsFileByObject,
                        &Actions::quickUnsendByObject, &Actions::showFeedbackSelectView, &Actions::updateConfirmTitle,
                        &Actions::selectMessageViewFrame, &Actions::checkModelCanForward, &Actions::canAddToKanban,
                        &Actions::canPostMessage, &Actions::openPostDetailVC);
  current() = std::move(a);
}

const Actions& actions() {
  return current();
}

}  // namespace imcellclicks

// ---- Ticking rows in select mode ----

void IMViewCellClicks::tableViewDidClickSelectButton(IMTableCellView* cell) {
  const IMMessageUIModelPtr row = rowOf(cell);
  // Outside select mode a late click on the tick button changes nothing.
  if (!row || !vc_.messageSelecting()) return;
  const ChatPtr chat = std::dynamic_pointer_cast<Chat>(row->tag);
  const bool album = row->msgType == Chat::kTypeAlbum;
  // Stays empty for every kind but an album, whose photos are handed to tickRow together with the
  // row.
  QList<std::shared_ptr<MessageProtocol>> photos;
  if (album && chat)
    for (const AlbumMediaPtr& photo : chat->medias) photos.append(photo);
  // Only pictures can count as not loaded. The bubble item's own value wins; when it reports none,
  // a present thumbnail decides, so a picture row with no value and a null thumbImage gives false.
  const bool imageLoaded =
      row->msgType != Chat::kTypeImage || itemValues(*row).imageLoaded.value_or(!row->thumbImage.isNull());
  // Refused and OverLimit end with a toast and leave the title and table as they are; Removed and
  // Added refresh both, so the count and the tick marks follow the selection.
  switch (chatcells::tickRow(vc_.selectObjects, *row, album, photos, vc_.messageSelectMode, imageLoaded)) {
    case chatcells::Tick::Refused:
      chatforward::showUnableToForwardToast(vc_);
      return;
    case chatcells::Tick::OverLimit:
      vc_.showToast(foundation::localized(imcellclicks::kSelectLimitKey), QString());
      return;
    case chatcells::Tick::Removed:
    case chatcells::Tick::Added:
      imcellclicks::actions().updateConfirmTitle(vc_);
      reloadMessageTable();
      return;
  }
}

// ---- Album photos ----

void IMViewCellClicks::toggleAlbumPhoto(const AlbumMediaPtr& media) {
  // Photos are matched by shared pointer, so unticking needs the same record object that was
  // ticked, not an equal copy.
  if (vc_.selectObjects.contains(media))
    vc_.selectObjects.removeAll(media);
  else
    vc_.selectObjects.append(media);
  imcellclicks::actions().updateConfirmTitle(vc_);
  reloadMessageTable();
}

void IMViewCellClicks::mediaViewLeftClickMedia(const AlbumMediaPtr& media) {
  if (!media) return;
  if (vc_.messageSelecting()) {
    // A photo without a kind counts as 0 and is not ticked. The return below is outside this
    // condition, so in select mode a click never goes on to the menu or the gallery.
    if (media->messageType.value_or(0) == Chat::kTypeImage && !media->checkChatIsExpired() && !media->checkIsSending())
      toggleAlbumPhoto(media);
    return;
  }
  // Failure is tested first: a photo that is both failed and marked as sending is offered a
  // resend, not a cancel.
  const bool failed = media->checkChatIsExpired();
  if (failed || media->checkIsSending()) {
    // A question, never a deletion at once: the photo may still be on its way.
    delete menu_.data();
    menu_ = new QMenu(&vc_);
    // The menu destroys itself on closing and the QPointer then turns null, which is why the
    // deletion above may meet either an open menu or none.
    menu_->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<IMViewController> weakView(&vc_);
    const QString first = failed ? imcellclicks::kResendKey : imcellclicks::kCancelUploadKey;
    // The choice comes after this method has returned, so the photo is held by value and the view
    // weakly.
    menu_->addAction(foundation::localized(first), &vc_, [weakView, media, failed] {
      if (!weakView) return;
      if (!failed) {
        services().transfers.userCancelUploadChat(media);
      } else {
        // The resend operation expects a row, but a photo has none of its own. A temporary row
        // carries it as its tag, and the operation casts that tag back to AlbumMedia.
        auto row = std::make_shared<IMMessageUIModel>(media->sender, QString(), media->time);
        row->tag = media;
        imcellclicks::actions().resendMessageByObject(*weakView, row);
      }
    });
    // Deletes just this photo, as a list of one with forAll false; the other photos of the album
    // are not passed.
    menu_->addAction(foundation::localized(imcellclicks::kDeleteKey), &vc_, [weakView, media] {
      if (weakView) imcellclicks::actions().deleteMessageByDatas(*weakView, {media}, false);
    });
    // Returns at once, without waiting for a choice.
    menu_->popup(QCursor::pos());
    return;
  }
  if (media->messageType.value_or(0) == foundation::kTypeHidden) return;
  // The gallery is asked for first and the photo announced second, so a gallery made by this call
  // can hear the notification. The null stands for the menu item, as no menu led here.
  vc_.onGalleryButton(nullptr);
  platform::NotificationCenter::defaultCenter().post(imcellclicks::kSelectGalleryItemNotification,
                                                     QVariant::fromValue(media));
}

// ---- The view's cell-delegate operations ----

void IMViewController::tableViewDidClickImageByCell(IMTableCellView* cell) {
  // The forwards here use cellClicks_ without a check; the view's constructor creates it first.
  cellClicks_->tableViewDidClickImageByCell(cell);
}
void IMViewController::tableViewDidClickAvatarImageByCell(IMTableCellView* cell) {
  cellClicks_->tableViewDidClickAvatarImageByCell(cell);
}
void IMViewController::tableViewDidClickFeedbackInfoView(IMTableCellView* cell) {
  cellClicks_->tableViewDidClickFeedbackInfoView(cell);
}
void IMViewController::tableViewDidClickSelectButton(IMTableCellView* cell) {
  cellClicks_->tableViewDidClickSelectButton(cell);
}

// ---- The album row's photos ----

void IMViewCellClicks::mediaViewLeftClickMedia(const AlbumMediaPtr& media, IMMessageAlbumItem*) {
  if (media) mediaViewLeftClickMedia(media);
}

void IMViewCellClicks::mediaViewRightClickMedia(const AlbumMediaPtr& media, IMMessageAlbumItem*, int) {
  // The photo goes into the second slot of MenuModel and the row slot stays null, so the menu is
  // about this photo and not the whole album.
  if (media) vc_.messageMenu().createMenuAndShowByUImodel(immenu::MenuModel{nullptr, media}, QString());
}

void IMViewCellClicks::mediaViewFeedbackButtonClickMedia(const AlbumMediaPtr& media, IMMessageAlbumItem* item) {
  vc_.reactions().mediaViewFeedbackButtonClickMedia(media, item);
}

void IMViewCellClicks::mediaViewFeedbackResultClickMedia(const AlbumMediaPtr& media, IMMessageAlbumItem* item) {
  vc_.reactions().mediaViewFeedbackResultClickMedia(media, item);
}

IMMessageAlbumItemDelegate* IMViewController::albumItemDelegate() {
  // The view keeps ownership; the pointer is good only while the view lives and must not be
  // deleted by its receiver.
  return &cellClicks();
}
