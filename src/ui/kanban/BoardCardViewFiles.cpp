// Files dropped on the card window, opening and removing an attachment, and the Yes/No
// confirmation the view asks through its window controller.
#include <QFileInfo>

#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/NotificationNames.h"
#include "platform/NotificationCenter.h"
#include "ui/chat/IMDragView.h"
#include "ui/foundation/OffGuiThread.h"
#include "ui/kanban/BoardCardView.h"
#include "ui/kanban/BoardCardViewTexts.h"
#include "ui/kanban/CardFileDrop.h"
#include "ui/kanban/CardFileOpen.h"
#include "ui/shell/DNMRAlertBaseViewController.h"

namespace {
const QString kDeleteFileQuestion = QStringLiteral("Are you sure you want to delete the file?");
constexpr int kYes = 0;

CardFileDataPtr fileOf(const CardAttachItemPtr& item) {
  return item ? std::static_pointer_cast<CardFileData>(item->cardFileData) : nullptr;
}

// The card's pictures in order, and where `file` stands among them (-1 when it is not one).
QList<CardFileDataPtr> cardPictures(const CardDataPtr& card, const QString& objectId, int* index) {
  QList<CardFileDataPtr> pictures;
  *index = -1;
  if (!card) return pictures;
  for (const CardFileDataPtr& file : card->cardFiles) {
    if (!file || !file->isImageFile()) continue;
    if (*index < 0 && !objectId.isEmpty() && file->objectID == objectId) *index = int(pictures.size());
    pictures.append(file);
  }
  return pictures;
}
}  // namespace

// ---------------------------------------------------------------- Dropped files

void BoardCardView::addGlobalDragMonitor() {
  if (!fileDrop_) fileDrop_ = new CardFileDrop(*this);
  fileDrop_->watch(true);
}

void BoardCardView::removeGlobalDragMonitor() {
  if (fileDrop_) fileDrop_->watch(false);
}

IMDragView* BoardCardView::dragView() const {
  return fileDrop_ ? fileDrop_->overlay() : nullptr;
}

void BoardCardView::dragViewFilePaths(const QVariantList& objects) {
  if (!canEdit()) return;
  if (IMDragView* overlay = dragView()) overlay->hide();
  QList<QUrl> urls;
  for (const QVariant& object : objects)
    if (object.metaType() == QMetaType::fromType<QUrl>() && object.toUrl().isLocalFile()) urls.append(object.toUrl());
  checkFileTypeAndSendURLs(urls, {});
}

void BoardCardView::checkFileTypeAndSendURLs(const QList<QUrl>& urls, const QList<QImage>& images) {
  if (!canEdit()) return;
  // Files already on the card do not count: only those still to be uploaded.
  if (int(urls.size() + images.size()) + getNeedUploadCount() > kMaxPendingFiles) return alertTooManyFiles();
  std::weak_ptr<int> alive = alive_;
  pickingFiles_ = true;
  foundation::runOffGuiThread([urls] { return itemsForFiles(urls, false); },
                              [this, alive](const QList<CardAttachItemPtr>& items) {
                                if (alive.lock()) filesDropped(items);
                              });
}

void BoardCardView::filesDropped(const QList<CardAttachItemPtr>& items) {
  pickingFiles_ = false;
  if (editMode_) {
    // The controller uploads them and reloads the card; the list is not touched here.
    sendEvent(BoardCardUIEventAddFiles, QVariant::fromValue(items));
    return;
  }
  keepEditorTexts();
  attaches_.append(items);
  reloadLeftRows();
  platform::NotificationCenter::defaultCenter().post(foundation::kCardStyleFilesNotification,
                                                     QVariant::fromValue(attaches_));
}

// ---------------------------------------------------------------- Opening and removing

void BoardCardView::onCardMainCellViewFileClick(const CardAttachItemPtr& item) {
  const CardFileDataPtr file = fileOf(item);
  if (!file) return;
  if (file->isImageFile()) {
    int index = -1;
    const QList<CardFileDataPtr> pictures = cardPictures(card_, file->objectID, &index);
    if (delegate && index >= 0 && !pictures.isEmpty()) delegate->openImageWithArray(pictures, index);
    return;
  }
  std::weak_ptr<int> alive = alive_;
  cardfileopen::savedCopyExists(file->localFilePath, [this, alive, file](bool exists) {
    if (!alive.lock()) return;
    // A copy saved before is shown in the file manager; nothing is downloaded again.
    if (exists)
      cardfileopen::revealFile(QUrl(file->localFilePath));
    else
      saveAttachment(file);
  });
}

void BoardCardView::saveAttachment(const CardFileDataPtr& file) {
  std::weak_ptr<int> alive = alive_;
  cardfileopen::savePanel(this, cardfileopen::proposedName(file->fileName), [this, alive, file](const QString& path) {
    if (!alive.lock() || path.isEmpty()) return;
    const QString target = cardfileopen::destination(path, file->fileName);
    hudShow(true);
    cardfileopen::download(file->objectID, file->creatorId, file->fileName,
                           [this, alive, file, target](const std::optional<QUrl>& stored) {
                             if (!alive.lock()) return;
                             hudShow(false);
                             // A failed download leaves everything as it was; the servicer logs it.
                             if (!stored || !stored->isLocalFile()) return;
                             cardfileopen::copyTo(stored->toLocalFile(), target, [alive, file, target](bool copied) {
                               // The next click shows the saved copy instead of asking again.
                               if (alive.lock() && copied) file->localFilePath = QUrl::fromLocalFile(target).toString();
                             });
                           });
  });
}

void BoardCardView::onCardMainCellViewRemoveFile(const CardAttachItemPtr& item) {
  if (!item) return;
  const CardFileDataPtr file = fileOf(item);
  if (!file) {
    // A file picked for a new card is only dropped from the form.
    attaches_.removeAll(item);
    reloadLeftRows();
    return;
  }
  std::weak_ptr<int> alive = alive_;
  showConfirm(foundation::localized(kDeleteFileQuestion), [this, alive, file](int index) {
    if (index != kYes || !alive.lock()) return;
    sendEvent(BoardCardUIEventRemoveFile, QVariant::fromValue(file));
    // The cover goes at once, before the service answers.
    if (card_ && !file->objectID.isEmpty() && file->objectID == card_->coverObjectID) removeCardCover();
  });
}

void BoardCardView::showConfirm(const QString& message, std::function<void(int index)> callback) {
  auto* host = qobject_cast<DNMRAlertBaseViewController*>(parentWidget());
  if (!host) {
    DLogWarn("card view: no window controller to ask; the question is dropped");
    return;
  }
  // The base drops a second question while one is up, and its callback never runs.
  host->showConfirm(message, false,
                    [callback](PopupAlertViewController* /*alert*/, qint32 index) { callback(int(index)); });
}
