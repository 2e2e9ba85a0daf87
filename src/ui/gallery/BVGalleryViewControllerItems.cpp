// The gallery's items: the inputs, selecting, loading the main picture, the strip's and the
// grid's cells, zoom, the strip toggle and the keyboard.
#include <QKeyEvent>
#include <QStackedWidget>
#include <QTextDocument>
#include <QTextEdit>
#include <cmath>

#include "core/chatlist/ChatListRow.h"
#include "core/database/records/MessageProtocol.h"
#include "core/posts/DNMRPostServicer.h"
#include "platform/DispatchQueue.h"
#include "ui/cells/FeedbackCounts.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/OffGuiThread.h"
#include "ui/foundation/ShortcutKeyUtil.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/gallery/BVGalleryViewController.h"
#include "ui/gallery/GalleryImageView.h"
#include "ui/gallery/GalleryKeys.h"
#include "ui/gallery/GalleryReactionsView.h"
#include "ui/gallery/GalleryServices.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace {

// The picture of post file bytes, decoded off the GUI thread (and, for a cell, scaled down there
// to what the largest cell shows, so painting never scales a full picture); `done` runs on the
// GUI thread.
void decodeOffMain(const std::optional<QByteArray>& data, std::function<void(const QImage&)> done,
                   bool forCell = false) {
  // Missing data still reaches `done`, as a null picture. It is queued rather than called
  // directly, so `done` does not run inside the caller's own call.
  if (!data) {
    platform::DispatchQueue::main()->async([done] { done(QImage()); });
    return;
  }
  const QByteArray bytes = *data;
  foundation::runOffGuiThread(
      [bytes, forCell] {
        QImage picture = QImage::fromData(bytes);
        // Expanding makes the picture cover the square instead of fitting inside it. With a side
        // of S, a picture of 4S by 2S becomes 2S by S, so the shorter side still fills the cell.
        const int side = 2 * gallery::kGridCell;
        if (forCell && !picture.isNull() && (picture.width() > side || picture.height() > side))
          picture = picture.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        return picture;
      },
      done);
}

// Names a thumbnail by stored object and creator, so the key survives a reload of the list. A
// video is named by its thumbnail object. Object "abc" of creator 7 gives "abc_7"; a missing
// creator counts as 0.
QString fileThumbKey(const posts::PostFilePtr& file) {
  const QString id = file->isVideoFile() ? file->thumbObjectID : file->objectID;
  return id + QLatin1Char('_') + QString::number(file->creatorID.value_or(0));
}

}  // namespace

// ---- Inputs ----

qint64 BVGalleryViewController::dataCount() const {
  return useChatsData() ? chatArray_.size() : postFiles_.size();
}

bool BVGalleryViewController::inTagRoom() const {
  return roomInfo_ && chatlist::rowTag(*roomInfo_) != nullptr;
}

void BVGalleryViewController::setChatArray(const QList<RowPtr>& records) {
  chatArray_ = gallery::expandAlbums(records);
  // Items are made when shown: a room of thousands of photos opens at the cost of a few.
  itemModelArray_ = QList<GalleryItemModel::Ptr>(chatArray_.size());
  // Chat keys are built from item addresses. A new item may land on an old address, so keys left
  // here would make it look already requested or already failed.
  fileThumbsPending_.clear();
  fileThumbsDone_.clear();
  reloadThumbnails();
  checkShowLeftRightButton();
  checkShowGoToChatroomBtn();
}

void BVGalleryViewController::setPostFiles(const QList<posts::PostFilePtr>& files) {
  postFiles_ = files;
  // Forgetting the pending keys lets files whose load failed be asked for again. Pictures in
  // fileThumbs_ stay, as their keys are made of ids and still match.
  fileThumbsPending_.clear();
  fileThumbsDone_.clear();
  if (!files.isEmpty()) {
    photoPostFiles_ = gallery::picturePostFiles(files);
    reloadThumbnails();
    setStripShown(true);
  }
  checkShowLeftRightButton();
  checkShowGoToChatroomBtn();
}

void BVGalleryViewController::setRoomInfo(const std::optional<chatlist::ChatListRow>& room) {
  roomInfo_ = room;
  checkShowGoToChatroomBtn();
}

void BVGalleryViewController::setCoverObject(const posts::PostFilePtr& cover) {
  coverObject_ = cover;
  checkShowGoToChatroomBtn();
}

void BVGalleryViewController::hideAddToPostButton(bool hide) {
  addToPostHidden_ = hide;
}

void BVGalleryViewController::hideEditPhotoBtnButton(bool hide) {
  editPhotoHidden_ = hide;
  // The button needs both conditions: not hidden by the owner, and no video on show. setIsVideo
  // applies the same rule, so the two calls may come in either order.
  editPhotoBtn_->setVisible(!editPhotoHidden_ && !isVideo_);
}

// Reloads the page about to be shown before switching to it.
void BVGalleryViewController::showMenuPage(bool show) {
  if (show) {
    menuCollectionView_->reloadData();
    pages_->setCurrentWidget(menuCollectionView_);
  } else {
    bottomCollectionView_->reloadData();
    pages_->setCurrentWidget(imgPageView_);
  }
}

bool BVGalleryViewController::menuPageShown() const {
  return pages_->currentWidget() == menuCollectionView_;
}

void BVGalleryViewController::reloadThumbnails() {
  bottomCollectionView_->reloadData();
  menuCollectionView_->reloadData();
}

// Returns null for a row outside either list, which callers take as "no item". The slot is a
// reference, so the model made here stays in the array and later calls get the same one.
GalleryItemModel::Ptr BVGalleryViewController::itemAt(qint64 row) {
  if (row < 0 || row >= itemModelArray_.size() || row >= chatArray_.size()) return nullptr;
  GalleryItemModel::Ptr& slot = itemModelArray_[row];
  if (!slot) slot = GalleryItemModel::initWithChat(chatArray_.at(row));
  return slot;
}

// ---- Selection ----

void BVGalleryViewController::setSelectedIndex(qint64 index) {
  const qint64 count = dataCount();
  // Previous and next pass their neighbour index unchecked and rely on this guard. With 5 items,
  // next at index 4 asks for 5 and nothing changes.
  if (count == 0 || index < 0 || index >= count) return;
  // Must be set before the calls below: the main picture and the arrow buttons are both worked out
  // from selectedIndex_.
  selectedIndex_ = index;
  // The neighbours next and previous go to: their paths are ready when they are chosen.
  if (useChatsData())
    for (const qint64 row : {index - 1, index + 1})
      if (const GalleryItemModel::Ptr item = itemAt(row)) item->resolvePaths();
  bottomCollectionView_->setCurrentRow(static_cast<int>(index));
  reloadMainImageView();
  checkShowLeftRightButton();
  bottomCollectionView_->scrollToRow(static_cast<int>(index));
}

void BVGalleryViewController::previousButtonClick() {
  setSelectedIndex(selectedIndex_ - 1);
}

void BVGalleryViewController::nextButtonClick() {
  setSelectedIndex(selectedIndex_ + 1);
}

// Null in post file mode as well as for a bad index. reloadMainImageView and editPhotoButtonClick
// use that to choose between the chat path and the file path.
GalleryItemModel::Ptr BVGalleryViewController::currentItem() {
  if (!useChatsData()) return nullptr;
  return itemAt(selectedIndex_);
}

posts::PostFilePtr BVGalleryViewController::currentFile() const {
  if (useChatsData() || selectedIndex_ < 0 || selectedIndex_ >= postFiles_.size()) return nullptr;
  return postFiles_.at(selectedIndex_);
}

// With 3 items, index 0 shows just next, index 1 both, and index 2 just previous. A single item
// shows neither.
void BVGalleryViewController::checkShowLeftRightButton() {
  const qint64 count = dataCount();
  previousButton_->setVisible(count >= 2 && selectedIndex_ != 0);
  nextButton_->setVisible(count >= 2 && selectedIndex_ + 1 != count);
}

void BVGalleryViewController::checkShowGoToChatroomBtn() {
  // The rows of a tag room get no button to the chat room, though they are chat data and keep the
  // emoji button.
  const bool chat = useChatsData() && !inTagRoom();
  goToChatroomBtn_->setVisible(chat);
  // The cover menu belongs to albums, whose owners hand in their cover file.
  moreBtn_->setVisible(!useChatsData() && coverObject_ != nullptr);
  emojiActionButton_->setVisible(useChatsData());
}

// ---- The main picture ----

void BVGalleryViewController::resetMainImageView() {
  // setImage also stops a running animation and returns the zoom to its minimum, so nothing of the
  // last item's view carries over to the next.
  mainImageView_->setImage(QImage());
  isExpired_ = false;
  setIsVideo(false);
  hideExpiredInformation(true);
}

void BVGalleryViewController::setIsVideo(bool video) {
  isVideo_ = video;
  // Forbidding magnification also drops the current zoom to the minimum. The zoom buttons are
  // therefore refreshed at the end, when both the permission and the value are settled.
  mainImageView_->setAllowsMagnification(!video);
  videoPlayImageView_->setVisible(video);
  videoPlayImageView_->raise();
  // Videos are not edited; a picture after one may be again.
  editPhotoBtn_->setVisible(!editPhotoHidden_ && !video);
  updateZoomBtns();
}

void BVGalleryViewController::hideExpiredInformation(bool hide) {
  expiredImageView_->setVisible(!hide);
  expiredTextField_->setVisible(!hide);
  if (!hide) {
    expiredImageView_->raise();
    expiredTextField_->raise();
  }
}

void BVGalleryViewController::setupMainImgViewWithImg(const QImage& image) {
  mainImageView_->setImage(image);
  updateZoomBtns();
}

void BVGalleryViewController::reloadMainImageView() {
  resetMainImageView();
  // Each reload takes a new number, and answers carrying an older one are dropped. If one item
  // loads under 7 and the user moves on, the count becomes 8 and the late answer for 7 cannot
  // cover the new picture. It is raised before the range check, so an invalid selection cancels
  // loads too.
  const quint64 generation = ++loadGeneration_;
  if (selectedIndex_ < 0 || selectedIndex_ >= dataCount()) return;
  QPointer<BVGalleryViewController> self(this);
  if (const GalleryItemModel::Ptr item = currentItem()) {
    setCaption(item->caption);
    // Clears the last item's reactions at once; the item's own are loaded after its picture has
    // arrived.
    setupEmojiInfo({});
    item->loadLargeImageCompletion([self, generation, item](const QImage& image) {
      if (!self || generation != self->loadGeneration_) return;
      if (!image.isNull()) {
        self->setupMainImgViewWithImg(image);
        // The still picture is set first, because setImage would end an animation. playAnimation
        // then replaces it, but only for a GIF whose file is on disk.
        self->loadReactions(item);
        if (item->isGif && item->fileURL.isLocalFile()) self->playAnimation(item->fileURL.toLocalFile(), generation);
      } else {
        // On the chat path a null picture means the payload cannot be shown, so the expired mark
        // takes its place and the reactions are emptied.
        self->isExpired_ = true;
        self->hideExpiredInformation(false);
        self->mainImageView_->setImage(QImage());
        self->ownReaction_.reset();
        self->setupEmojiInfo({});
      }
    });
    emojiActionShow(false);
    return;
  }
  const posts::PostFilePtr file = currentFile();
  if (!file) return;
  const bool video = file->isVideoFile();
  setIsVideo(video);
  gallery::services().postFileData(file, video, [self, generation](const std::optional<QByteArray>& data) {
    // The generation is checked after decoding, which covers both waits, the fetch and the decode.
    // A failed load sets a null picture and leaves the view blank; this path does not show the
    // expired mark.
    decodeOffMain(data, [self, generation](const QImage& image) {
      if (!self || generation != self->loadGeneration_) return;
      self->setupMainImgViewWithImg(image);
    });
  });
}

void BVGalleryViewController::playAnimation(const QString& path, quint64 generation) {
  QPointer<BVGalleryViewController> self(this);
  // Every frame is decoded off the GUI thread; the still stays until they are there.
  foundation::runOffGuiThread(
      [path] { return foundation::AnimatedImage::fromFile(path); },
      [self, generation](const foundation::AnimatedImagePtr& animation) {
        // A file with fewer than two frames has nothing to play, so the still picture remains.
        if (!self || generation != self->loadGeneration_ || !animation || animation->frames.size() < 2) return;
        self->mainImageView_->setAnimation(animation);
      });
}

void BVGalleryViewController::setCaption(const QString& caption) {
  // Setting the text again would reset the cursor and any selection, so an unchanged caption is
  // left alone.
  if (captionTextView_->toPlainText() != caption) captionTextView_->setPlainText(caption);
  int height = 0;
  if (!caption.isEmpty()) {
    // Measured on a document of its own at the panel's inner width (the panel may not be laid
    // out yet; the view's own document follows its viewport).
    QTextDocument measure;
    measure.setDefaultFont(captionTextView_->font());
    measure.setDocumentMargin(captionTextView_->document()->documentMargin());
    measure.setPlainText(caption);
    // 32 is taken off the gallery's width, with a floor of 100 for a window not yet sized: a width
    // of 832 measures at 800, and a width of 120 at 100 rather than 88.
    measure.setTextWidth(std::max(100, width() - 32));
    height = std::min(gallery::kCaptionMaxHeight, static_cast<int>(std::ceil(measure.size().height())));
  }
  // An empty caption keeps height 0 and is hidden. Longer text grows the panel up to the maximum
  // height.
  captionTextView_->setFixedHeight(height);
  captionTextView_->setVisible(height > 0);
}

int BVGalleryViewController::captionHeight() const {
  // setFixedHeight sets the maximum height at once, so this is right even before a layout pass.
  // isHidden looks at the panel's own flag, so the answer holds while the window itself is not yet
  // on screen.
  return captionTextView_->isHidden() ? 0 : captionTextView_->maximumHeight();
}

double BVGalleryViewController::magnification() const {
  return mainImageView_->magnification();
}

void BVGalleryViewController::resizeToFitWindow() {
  mainImageView_->setMagnification(gallery::kMinZoom);
}

// ---- Strip and grid cells ----

GalleryThumbnailView::Cell BVGalleryViewController::cellAt(int row) {
  // Answers at once with what is in memory. A missing picture starts a load, and its completion
  // repaints both views so that the cell can be filled then.
  GalleryThumbnailView::Cell cell;
  QPointer<BVGalleryViewController> self(this);
  if (useChatsData()) {
    const GalleryItemModel::Ptr item = itemAt(row);
    if (!item) return cell;
    cell.picture = item->thumbImage;
    const QString key = QStringLiteral("item:%1").arg(reinterpret_cast<quintptr>(item.get()));
    // A load that ended without a picture shows the expired mark.
    cell.expired = item->payloadExpired() || (cell.picture.isNull() && fileThumbsDone_.contains(key));
    // A first call finds the key in neither set and starts the load; calls during the load find it
    // pending. Afterwards the key is also in the done set, so a picture still null counts as
    // expired. The key stays pending, so a failed load is not repeated until the list is replaced.
    if (cell.picture.isNull() && !cell.expired && !fileThumbsPending_.contains(key)) {
      // One request per item; the strip and the grid both repaint when it lands.
      fileThumbsPending_.insert(key);
      // Held weakly, so a load does not keep an item alive after its list is replaced. A late
      // answer for a dead item must not mark its address as done, since a new item may have that
      // address.
      std::weak_ptr<GalleryItemModel> weakItem = item;
      item->loadThumbImageCompletion([self, key, weakItem](const QImage&) {
        if (!self || !weakItem.lock()) return;
        self->fileThumbsDone_.insert(key);
        self->bottomCollectionView_->viewport()->update();
        self->menuCollectionView_->viewport()->update();
      });
    }
    return cell;
  }
  if (row < 0 || row >= photoPostFiles_.size()) return cell;
  const posts::PostFilePtr file = photoPostFiles_.at(row);
  cell.video = file->isVideoFile();
  const QString key = fileThumbKey(file);
  // An unknown key gives a null picture, which stands for "not loaded yet".
  cell.picture = fileThumbs_.value(key);
  if (cell.picture.isNull() && !fileThumbsPending_.contains(key)) {
    // Marked before the request goes out, so a repaint in the meantime does not ask twice. A
    // failed file stays marked and its cell stays empty until setPostFiles clears the set.
    fileThumbsPending_.insert(key);
    gallery::services().postFileData(file, cell.video, [self, key](const std::optional<QByteArray>& data) {
      decodeOffMain(
          data,
          [self, key](const QImage& image) {
            if (!self) return;
            if (!image.isNull()) self->fileThumbs_.insert(key, image);
            self->bottomCollectionView_->viewport()->update();
            self->menuCollectionView_->viewport()->update();
          },
          true);
    });
  }
  return cell;
}

// ---- Zoom and the strip ----

void BVGalleryViewController::updateZoomBtns() {
  // Zoom in is off at the maximum, zoom out at the minimum, and both are off while magnification
  // is not allowed, as for videos.
  const double value = mainImageView_->magnification();
  const bool allows = mainImageView_->allowsMagnification();
  zoomInBtn_->setEnabled(allows && value < gallery::kMaxZoom);
  zoomOutBtn_->setEnabled(allows && value > gallery::kMinZoom);
}

void BVGalleryViewController::zoomInBtnClick() {
  // Steps by one whole level. The view clamps the value, so a step past the limit stops there.
  mainImageView_->setMagnification(mainImageView_->magnification() + 1);
  updateZoomBtns();
}

void BVGalleryViewController::zoomOutBtnClick() {
  mainImageView_->setMagnification(mainImageView_->magnification() - 1);
  updateZoomBtns();
}

int BVGalleryViewController::stripHeight() const {
  // The fixed height set by setStripShown is also the maximum height, so this does not wait for a
  // layout pass.
  return isHide_ ? 0 : bottomCollectionView_->maximumHeight();
}

// Keeps the flag, height, visibility and arrow in step. The arrow tells what a click will do: down
// while the strip is shown, up while it is hidden.
void BVGalleryViewController::setStripShown(bool shown) {
  isHide_ = !shown;
  bottomCollectionView_->setFixedHeight(shown ? gallery::kStripHeight : 0);
  bottomCollectionView_->setVisible(shown);
  hideThumbnailButton_->setIcon(QIcon(QPixmap::fromImage(StyleUtil::getImageByName(
      shown ? QStringLiteral("icon_chatlist_arrowdown") : QStringLiteral("icon_chatlist_arrowup"), Qt::white))));
}

void BVGalleryViewController::hideThumbnailButtonClick() {
  // The hidden flag is itself the wanted new state: true while hidden, so the strip is shown, and
  // the other way round.
  setStripShown(isHide_);
}

void BVGalleryViewController::singleClickImg() {
  if (!useChatsData()) return;
  chatMessageInfoView_->setVisible(!chatMessageInfoView_->isVisible());
}

// ---- Keyboard ----

void BVGalleryViewController::keyPressEvent(QKeyEvent* event) {
  const bool command = ShortcutKeyUtil::isPressingCommand(event);
  const bool shift = ShortcutKeyUtil::isPressingShift(event);
  // Swallowed here, so a combination with both keys neither moves the selection nor reaches the
  // base class.
  if (command && shift) return event->accept();
  if (ShortcutKeyUtil::isKeyLeft(event)) {
    command ? setSelectedIndex(0) : previousButtonClick();
  } else if (ShortcutKeyUtil::isKeyRight(event)) {
    // With 5 items this goes to index 4. An empty gallery gives -1, which setSelectedIndex
    // ignores.
    command ? setSelectedIndex(dataCount() - 1) : nextButtonClick();
  } else if (ShortcutKeyUtil::isKeyEsc(event)) {
    // A close handler set by the owner takes precedence; otherwise the surrounding frame is
    // closed, if the window is one.
    if (closeWindow) {
      closeWindow();
    } else if (auto* frame = qobject_cast<CustomTittleWindowController*>(window())) {
      frame->closeWindow();
    }
  } else {
    // Returns early so that the base class decides whether the key is accepted.
    return DNMRAlertBaseViewController::keyPressEvent(event);
  }
  event->accept();
}
