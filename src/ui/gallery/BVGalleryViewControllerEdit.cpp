// The gallery's picture editor: the picture shown goes into the capture editor, whose OK sends the
// edited picture into the room shown and whose forward button offers the chooser.
#include <QScreen>

#include "core/chatlist/ChatListRow.h"
#include "core/rooms/ChatRoom.h"
#include "ui/foundation/OffGuiThread.h"
#include "ui/gallery/BVGalleryViewController.h"
#include "ui/gallery/GalleryServices.h"
#include "ui/shell/ResizableCustomTittleWindowController.h"
#include "ui/shell/WindowChrome.h"

// Does nothing until editPhotoButtonClick has made both the window and the editor. The picture
// goes in before the size hint is read, so the window is sized with that picture already set.
void BVGalleryViewController::showEditor(const QImage& image) {
  if (image.isNull() || !screenEditVC_ || !screenEditWindowController_) return;
  screenEditVC_->setupImageWithImage(image);
  const QSize size = screenEditVC_->sizeHint();
  screenEditWindowController_->resize(size.width(), size.height() + shell::kTitleBarHeight);
  if (const QScreen* screen = this->screen()) {
    // The geometry is read after the resize, so centring works with the new size. Only the
    // top-left corner is applied, which leaves that size alone.
    QRect frame = screenEditWindowController_->geometry();
    frame.moveCenter(screen->availableGeometry().center());
    screenEditWindowController_->move(frame.topLeft());
  }
  screenEditWindowController_->show();
  screenEditWindowController_->raise();
}

// The window and editor are made on the first click and reused later; if either is gone, both are
// made anew. The picture arrives later through showEditor, so the click itself shows nothing.
void BVGalleryViewController::editPhotoButtonClick() {
  if (!screenEditWindowController_ || !screenEditVC_) {
    auto* window = new ResizableCustomTittleWindowController(QString(), this);
    window->setTitleStr(QString());
    auto* editor = new ScreenCaptureEditViewController;
    window->setContentViewController(editor);
    screenEditWindowController_ = window;
    screenEditVC_ = editor;
  }
  screenEditVC_->setDelegate(this);
  if (selectedIndex_ < 0 || selectedIndex_ >= dataCount()) return;
  // Both loads below answer later, perhaps after the gallery is destroyed; the guarded pointer is
  // then null and the answer is dropped.
  QPointer<BVGalleryViewController> self(this);
  if (const GalleryItemModel::Ptr item = currentItem()) {
    item->loadLargeImageCompletion([self](const QImage& image) {
      if (self) self->showEditor(image);
    });
    return;
  }
  const posts::PostFilePtr file = currentFile();
  if (!file) return;
  gallery::services().postFileData(file, file->isVideoFile(), [self](const std::optional<QByteArray>& data) {
    // Without data no editor opens. Bytes that do not decode give a null image, which showEditor
    // turns away.
    if (!data) return;
    const QByteArray bytes = *data;
    foundation::runOffGuiThread([bytes] { return QImage::fromData(bytes); },
                                [self](const QImage& image) {
                                  if (self) self->showEditor(image);
                                });
  });
}

void BVGalleryViewController::onScreenCaptureOkButtonWithImage(const QImage& image) {
  // The room shown takes the picture; post files have no room, a broadcast list takes none.
  if (!useChatsData() || !roomInfo_ || image.isNull()) return;
  if (const ChatRoomPtr room = chatlist::rowRoom(*roomInfo_)) {
    // A room without a contact sends nothing; it does not fall through to the group branch.
    if (room->ownContact) gallery::services().sendPhoto(image, choose::Entry(room->ownContact));
  } else if (const GroupInfoPtr group = chatlist::rowGroup(*roomInfo_)) {
    gallery::services().sendPhoto(image, choose::Entry(group));
  }
}

void BVGalleryViewController::onScreenCaptureForwardButtonWithImage(const QImage& image) {
  if (image.isNull()) return;
  // The lambda holds its own copy of the image, because the chooser may answer after this call has
  // returned. An empty choice sends nothing.
  gallery::services().chooseTargets(this, [image](const QList<choose::Entry>& targets) {
    for (const choose::Entry& target : targets) gallery::services().sendPhoto(image, target);
  });
}
