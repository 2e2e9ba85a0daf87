// The action column, the position menu, Create and Cancel, and picking files to attach.
#include <QCursor>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QMenu>

#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/NotificationCenter.h"
#include "ui/foundation/IMTextView.h"
#include "ui/foundation/OffGuiThread.h"
#include "ui/kanban/BoardCardView.h"
#include "ui/kanban/BoardCardViewTable.h"
#include "ui/kanban/BoardCardViewTexts.h"

namespace {
// Kinds of DNMRMediaFileManager::fileTypeWithURL.
constexpr int kTypeVideo = 6;
constexpr int kTypeImage = 2;

bool isArchivedCard(const CardDataPtr& card) {
  return card && card->isArchive.value_or(0) == 1;
}
}  // namespace

BoardCardView::FilePicker& BoardCardView::filePicker() {
  static FilePicker picker = [](QWidget* parent, bool /*coverPicker*/) { return QFileDialog::getOpenFileUrls(parent); };
  return picker;
}

BoardCardView::VideoDuration& BoardCardView::videoDuration() {
  static VideoDuration duration = [](const QString& path) -> std::optional<qint64> {
    return DNMRMediaFileManager::durationFromURL(QUrl::fromLocalFile(path));
  };
  return duration;
}

void BoardCardView::onPositionView() {
  endCommentEditing();
  if (!canEdit()) return;
  positionMenu_ = createMenuItems();
  positionMenu_->popup(QCursor::pos());
}

void BoardCardView::onExpiredView() {
  endCommentEditing();
  if (canEdit()) sendEvent(BoardCardUIEventPickDueDate);
}

void BoardCardView::onClearExpiredBtn() {
  endCommentEditing();
  if (canEdit()) sendEvent(BoardCardUIEventClearDueDate);
}

void BoardCardView::onStyleView() {
  endCommentEditing();
  if (canEdit()) sendEvent(BoardCardUIEventChooseStyle);
}

void BoardCardView::onDelegatesView() {
  endCommentEditing();
  if (canEdit()) sendEvent(BoardCardUIEventChooseDelegates);
}

void BoardCardView::onTagView() {
  endCommentEditing();
  if (canEdit()) sendEvent(BoardCardUIEventChooseTags);
}

void BoardCardView::onShareView() {
  endCommentEditing();
  if (canEdit()) sendEvent(BoardCardUIEventShare);
}

void BoardCardView::onArchiveView() {
  endCommentEditing();
  // The archive row answers the kanban's right, not canEdit (false for every archived card).
  if (!kanbanCanEdit_) return;
  sendEvent(isArchivedCard(card_) ? BoardCardUIEventUnarchive : BoardCardUIEventArchive);
}

void BoardCardView::onCancelButton() {
  sendEvent(BoardCardUIEventClose);
}

QVariantMap BoardCardView::creationRequest() {
  using namespace boardcardrequest;
  QVariantMap request;
  request.insert(kTitle, mainCell()->titleTextView->toPlainText());
  request.insert(kDesc, mainCell()->descTextView->toPlainText());
  // Without one of the kanban's lists the controller makes the card in the first.
  if (kanbanHoldsList(boardId_)) request.insert(kBoardId, *boardId_);
  request.insert(kExpire, expireDate_);
  request.insert(kDelegates, QVariant::fromValue(delegates_));
  request.insert(kAttaches, QVariant::fromValue(attaches_));
  if (!coverObjectId_.isEmpty()) request.insert(kCoverObject, coverObjectId_);
  QVariantList tagIds;
  for (const BoardTagPtr& tag : boardTags_)
    if (tag && tag->tagId) tagIds.append(QVariant::fromValue<qint64>(*tag->tagId));
  request.insert(kTagIds, tagIds);
  if (const std::optional<QStringList> titles = mainCell()->checklistTitles())
    request.insert(kChecklistItemTitles, *titles);
  return request;
}

void BoardCardView::onCreateButton() {
  if (isLoading_ || mainCell()->titleTextView->toPlainText().isEmpty()) return;
  sendEvent(BoardCardUIEventCreate, creationRequest());
}

std::unique_ptr<QMenu> BoardCardView::createMenuItems() {
  auto menu = std::make_unique<QMenu>();
  if (!kanban_) return menu;
  for (const BoardDataPtr& board : kanban_->board) {
    if (!board) continue;
    QAction* item = menu->addAction(board->title);
    item->setCheckable(true);
    item->setChecked(boardId_ && board->boardId == boardId_);
    const QVariant id = board->boardId ? QVariant::fromValue<qint64>(*board->boardId) : QVariant();
    item->setData(id);
    const QString title = board->title;
    std::weak_ptr<int> alive = alive_;
    connect(item, &QAction::triggered, this, [this, alive, id, title] {
      if (alive.lock()) onPositionItem(id, title);
    });
  }
  return menu;
}

void BoardCardView::onPositionItem(const QVariant& boardId, const QString& title) {
  std::optional<qint64> id;
  if (boardId.isValid()) {
    id = boardId.toLongLong();
  } else if (kanban_) {
    for (const BoardDataPtr& board : kanban_->board) {
      if (board && board->title == title) {
        id = board->boardId;
        break;
      }
    }
  }
  if (!id) return;
  setBoardId(id);
  if (editMode_) sendEvent(BoardCardUIEventMoveToBoard, QVariant::fromValue<qint64>(*id));
}

void BoardCardView::alertTooManyFiles() {
  platform::NotificationCenter::defaultCenter().post(
      foundation::kPopupNormalAlertNotification, QVariant(),
      {{kanbancardview::kAlertMessageKey, foundation::localized(kanbancardview::kTooManyFiles)}});
}

// Runs off the GUI thread: it reads types, durations, sizes and pictures of the chosen files.
QList<CardAttachItemPtr> BoardCardView::itemsForFiles(const QList<QUrl>& files, bool coverPicker) {
  QList<CardAttachItemPtr> items;
  for (const QUrl& url : files) {
    const std::optional<int> type = DNMRMediaFileManager::fileTypeWithURL(url);
    if (!type) continue;
    const QString path = url.toLocalFile();
    auto item = std::make_shared<posts::PostCreateAttachItem>();
    if (*type == kTypeVideo) {
      const std::optional<qint64> seconds = videoDuration()(path);
      if (!seconds || *seconds > kMaxVideoSeconds) continue;
      item->setUrl(url);
      if (coverPicker) item->fileName = QFileInfo(path).fileName();
    } else if (*type == kTypeImage) {
      QImageReader reader(path);
      reader.setAutoTransform(true);
      item->image = reader.read();
      item->setUrl(url);
    } else {
      if (coverPicker || DNMRMediaFileManager::fileSizrFromPath(path) > quint64(kMaxFileBytes)) continue;
      item->setUrl(url);
    }
    items.append(item);
  }
  return items;
}

void BoardCardView::keepEditorTexts() {
  cardTitle_ = mainCell()->titleTextView->toPlainText();
  cardPayload_ = mainCell()->descTextView->toPlainText();
}

void BoardCardView::attachFiles(bool coverPicker) {
  if (!editMode_ && getNeedUploadCount() > kMaxPendingFiles) return alertTooManyFiles();
  const QList<QUrl> files = filePicker()(this, coverPicker);
  if (files.isEmpty()) return;
  if (getNeedUploadCount() + int(files.size()) > kMaxPendingFiles) return alertTooManyFiles();
  std::weak_ptr<int> alive = alive_;
  pickingFiles_ = true;
  foundation::runOffGuiThread([files, coverPicker] { return itemsForFiles(files, coverPicker); },
                              [this, alive, coverPicker](const QList<CardAttachItemPtr>& items) {
                                if (alive.lock()) filesPicked(items, coverPicker);
                              });
}

void BoardCardView::filesPicked(const QList<CardAttachItemPtr>& items, bool coverPicker) {
  pickingFiles_ = false;
  if (editMode_) {
    sendEvent(BoardCardUIEventAddFiles, QVariant::fromValue(items));
    if (!coverPicker) reloadLeftRows();
    return;
  }
  keepEditorTexts();
  attaches_.append(items);
  if (coverPicker) {
    setupMainCell(mainCell());
    platform::NotificationCenter::defaultCenter().post(foundation::kCardStyleFilesNotification,
                                                       QVariant::fromValue(attaches_));
    return;
  }
  reloadLeftRows();
}

void BoardCardView::onFileView() {
  endCommentEditing();
  if (canEdit()) attachFiles(false);
}

void BoardCardView::selectImageFile() {
  if (canEdit()) attachFiles(true);
}
