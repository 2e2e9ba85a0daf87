/*
 * Lists the files of a post, either for editing or for viewing, as photo rows for pictures and
 * videos and as icon rows for other files. The controller holds the files, and the nested table
 * and its delegate read them from there for each count, size and paint, so a change to the list
 * must be followed by a table reload. Clicks are matched against the same rectangles that are
 * painted and then passed to the controller's tap methods. Removing a file is announced at once,
 * and the finish button hands over the remaining list.
 */
#include "ui/postedit/BVEditFileListViewController.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>

#include "core/foundation/BundleEx.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/HookSlot.h"
#include "ui/foundation/PaintedListView.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/WidgetColors.h"
#include "ui/postedit/BVEditPhotoTableCellView.h"
#include "ui/postedit/PostEditPaint.h"
#include "ui/postedit/PostEditorHooks.h"
#include "ui/posts/PostFeedPictures.h"

namespace {
constexpr int kFileIconSide = 40;
constexpr int kFileInset = 16;
constexpr int kFileCloseSide = 20;
constexpr int kNameFontPixels = 14;
constexpr int kSizeFontPixels = 12;
constexpr int kFinishWidth = 120;
constexpr int kFinishHeight = 32;
constexpr int kBarHeight = 56;

// Used for both painting and hit testing, so the button drawn is the button clicked. In a row 400
// wide and 60 high starting at 0, 0, the square begins at x = 400 - 16 - 20 = 364 and y = 30 - 10
// = 20.
QRectF fileCloseRect(const QRectF& row) {
  return QRectF(row.right() - kFileInset - kFileCloseSide, row.center().y() - kFileCloseSide / 2.0, kFileCloseSide,
                kFileCloseSide);
}
}  // namespace

namespace posteditor {
Hooks& hooks() {
  return uihooks::slot<Hooks>();
}
}  // namespace posteditor

// Keeps no files of its own; it turns rows into pictures and clicks into calls on the controller.
class BVEditFileListViewController::Table : public PaintedListView {
 public:
  explicit Table(BVEditFileListViewController* list) : PaintedListView(list), list_(list) {
    // The count is read from the controller whenever it is needed, so it follows the list without
    // a second copy to keep in step.
    setUpRows([this] { return static_cast<int>(list_->postFiles().size()); });
    setItemDelegate(new Delegate(this));
  }

  // The picture a photo row shows: the picked picture, or the server's through the cache.
  QImage previewFor(int row, const QSize& size) {
    const posts::PostFilePtr& file = list_->postFiles().at(row);
    if (file->isLocalFile()) return file->isVideoFile() ? file->localThumbImage : file->localImage;
    QPointer<Table> self(this);
    // The file is remembered by key rather than by row, because rows can be removed before its
    // picture arrives.
    const QString key = postfeed::FeedPictures::keyOf(*file);
    // The callback ignores the image it receives and only requests a repaint; painting the row
    // calls previewFor again and takes the picture from there.
    return postfeed::FeedPictures::shared().picture(file, size, [self, key](const QImage&) {
      if (!self) return;
      // Only rows still showing that file repaint.
      const auto& files = self->list_->postFiles();
      for (int i = 0; i < files.size(); ++i)
        if (postfeed::FeedPictures::keyOf(*files.at(i)) == key) self->update(self->model()->index(i, 0));
    });
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid()) return;
    const int row = index.row();
    const QRectF rect = visualRect(index);
    const QPointF at = event->position();
    // value() gives null for a row past the end, which the next line drops.
    const posts::PostFilePtr file = list_->postFiles().value(row);
    if (!file) return;
    // A photo row reacts only to its two buttons, and both require canEdit, so clicking a photo in
    // a read-only list does nothing.
    if (showsAsPhoto(*file)) {
      if (list_->canEdit && BVEditPhotoTableCellView::closeButtonRect(rect).contains(at)) {
        list_->editFileTableView_tapCloseButton(row);
      } else if (list_->showsEditButton(row) && BVEditPhotoTableCellView::editButtonRect(rect).contains(at)) {
        list_->onEditPhotoButton(row);
      }
      return;
    }
    // Other files have two modes: while editing only the close button reacts, and when viewing a
    // click anywhere on the row opens the file.
    if (list_->canEdit) {
      if (fileCloseRect(rect).contains(at)) list_->editFileTableView_tapCloseButton(row);
    } else {
      list_->editFileTableView_tapFullButton(row);
    }
  }

 private:
  // Picks the look of a row with showsAsPhoto, the same test that the click handling and the row
  // height use, so all three stay in agreement.
  class Delegate : public QStyledItemDelegate {
   public:
    explicit Delegate(Table* table) : QStyledItemDelegate(table), table_(table) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
      const auto& files = table_->list_->postFiles();
      const int row = index.row();
      if (row < 0 || row >= files.size() || !files.at(row)) return;
      const posts::PostFile& file = *files.at(row);
      const QRectF rect = option.rect;
      if (showsAsPhoto(file)) {
        BVEditPhotoTableCellView::Content content;
        // The picture is requested at the size of the preview area, not of the whole row.
        content.preview = table_->previewFor(row, BVEditPhotoTableCellView::previewRect(rect).size().toSize());
        content.isVideo = file.isVideoFile();
        content.showClose = table_->list_->canEdit;
        content.showEdit = table_->list_->showsEditButton(row);
        BVEditPhotoTableCellView::paint(*painter, rect, content);
        return;
      }
      paintFileRow(*painter, rect, file, table_->list_->canEdit);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
      const auto& files = table_->list_->postFiles();
      const int row = index.row();
      // A row that no longer has a file takes no height.
      const int height = row >= 0 && row < files.size() && files.at(row) ? rowHeightFor(*files.at(row)) : 0;
      return QSize(std::max(1, option.rect.width()), height);
    }

   private:
    static void paintFileRow(QPainter& painter, const QRectF& rect, const posts::PostFile& file, bool canEdit) {
      painter.save();
      painter.setRenderHint(QPainter::Antialiasing);
      const QRectF icon(rect.left() + kFileInset, rect.center().y() - kFileIconSide / 2.0, kFileIconSide,
                        kFileIconSide);
      const QImage iconImage = StyleUtil::getFileIcon2FromFileName(file.fileName);
      if (!iconImage.isNull()) painter.drawImage(icon, iconImage);
      const double textLeft = icon.right() + 12;
      // The text stops before the close button when there is one. In a row 400 wide starting at 0,
      // it runs from 16 + 40 + 12 = 68 to 364 - 12 = 352 while editing, and to 400 - 16 = 384
      // otherwise.
      const double textRight = canEdit ? fileCloseRect(rect).left() - 12 : rect.right() - kFileInset;
      QFont nameFont = painter.font();
      nameFont.setPixelSize(kNameFontPixels);
      painter.setFont(nameFont);
      painter.setPen(palette::mainText());
      const QRectF nameRect(textLeft, rect.top() + 12, textRight - textLeft, 20);
      // Cutting a long name in the middle keeps its beginning and its extension readable.
      painter.drawText(
          nameRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
          QFontMetrics(nameFont).elidedText(file.fileName, Qt::ElideMiddle, static_cast<int>(nameRect.width())));
      QFont sizeFont = painter.font();
      sizeFont.setPixelSize(kSizeFontPixels);
      painter.setFont(sizeFont);
      painter.setPen(palette::secondaryText());
      // A file whose size is unknown is shown with the text for size 0.
      painter.drawText(QRectF(textLeft, rect.top() + 34, textRight - textLeft, 18),
                       Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                       StyleUtil::getfileSizeString(file.size.value_or(0)));
      painter.setPen(palette::separator());
      painter.drawLine(QPointF(textLeft, rect.bottom()), QPointF(rect.right() - kFileInset, rect.bottom()));
      painter.restore();
      // Drawn after the restore, so the font, pen and antialiasing set for the row do not carry
      // over to the button.
      if (canEdit) posteditpaint::drawCloseButton(painter, fileCloseRect(rect));
    }

    Table* table_;
  };

  BVEditFileListViewController* list_;
};

BVEditFileListViewController::BVEditFileListViewController(QWidget* parent) : PostBaseViewController(parent) {
  setupUi();
}

BVEditFileListViewController::~BVEditFileListViewController() = default;

PaintedListView* BVEditFileListViewController::tableView() const {
  return tableView_;
}

void BVEditFileListViewController::setupUi() {
  widgetcolors::fillWindow(this, palette::windowBackground());
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // The table must exist before setPostFiles or any tap method runs, since they reload it without
  // checking.
  tableView_ = new Table(this);
  tableView_->setFrameShape(QFrame::NoFrame);
  tableView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  layout->addWidget(tableView_, 1);
  auto* bar = new QWidget(this);
  bar->setFixedHeight(kBarHeight);
  auto* barLayout = new QHBoxLayout(bar);
  barLayout->setContentsMargins(16, 12, 16, 12);
  barLayout->addStretch(1);
  finishButton_ = new BVStyleButton(bar);
  finishButton_->setFixedSize(kFinishWidth, kFinishHeight);
  finishButton_->setupStyle(2, foundation::localized(kDoneKey));
  connect(finishButton_, &QAbstractButton::clicked, this, &BVEditFileListViewController::onFinishButton);
  barLayout->addWidget(finishButton_);
  layout->addWidget(bar);
}

bool BVEditFileListViewController::showsAsPhoto(const posts::PostFile& file) {
  return file.isImageFile() || file.isVideoFile();
}

int BVEditFileListViewController::rowHeightFor(const posts::PostFile& file) {
  return showsAsPhoto(file) ? BVEditPhotoTableCellView::cellNeedHeight() : kFileRowHeight;
}

void BVEditFileListViewController::setPostFiles(const QList<posts::PostFilePtr>& files) {
  postFiles_.clear();
  // Null entries are left out, so the row code can dereference what it finds. The row numbers used
  // from here on count only the files kept, which may differ from positions in the list passed in.
  for (const posts::PostFilePtr& file : files)
    if (file) postFiles_ << file;
  tableView_->reloadData();
}

bool BVEditFileListViewController::showsEditButton(int row) const {
  const posts::PostFilePtr file = postFiles_.value(row);
  // Only a local picture that is present in memory can be edited, and only when an editor hook is
  // set; server files and videos get no edit button.
  return canEdit && file && file->isLocalFile() && !file->isVideoFile() && !file->localImage.isNull() &&
         static_cast<bool>(posteditor::hooks().editPicture);
}

void BVEditFileListViewController::editFileTableView_tapCloseButton(int row) {
  // The row is checked again because the method is also callable from outside the table.
  if (!canEdit || row < 0 || row >= postFiles_.size()) return;
  const posts::PostFilePtr file = postFiles_.at(row);
  // Announced before the removal, so a directly connected receiver still finds the file at this
  // row. The local pointer keeps the file alive after it leaves the list.
  Q_EMIT editFileListVC_deleteFile(this, file, row);
  postFiles_.removeAt(row);
  tableView_->reloadData();
}

void BVEditFileListViewController::editFileTableView_tapFullButton(int row) {
  // The reverse of the close button's rule: files open only when the list is not being edited.
  if (canEdit || row < 0 || row >= postFiles_.size()) return;
  openFile(postFiles_.at(row), post);
}

void BVEditFileListViewController::editFileTableView_editImage(int row, const QImage& image) {
  // A null image leaves the old picture in place, and a row of -1, for a file no longer listed,
  // ends here too.
  if (!canEdit || image.isNull() || row < 0 || row >= postFiles_.size()) return;
  // This changes the shared file object itself, so everyone holding the same pointer sees the new
  // picture before the finish button is pressed.
  postFiles_.at(row)->localImage = image;
  tableView_->reloadData();
}

void BVEditFileListViewController::onEditPhotoButton(int row) {
  const auto& edit = posteditor::hooks().editPicture;
  if (!edit || !showsEditButton(row)) return;
  QPointer<BVEditFileListViewController> self(this);
  // The pointer is copied into the callback, so the file stays alive while it is being edited even
  // if its row is removed.
  const posts::PostFilePtr file = postFiles_.at(row);
  edit(this, file->localImage, [self, file](const QImage& edited) {
    if (!self) return;
    // The row may have moved meanwhile: the edit goes to the file it was made for.
    const int at = static_cast<int>(self->postFiles_.indexOf(file));
    // If the file was removed during editing, indexOf gives -1 and the edit is dropped. If it
    // moved from row 3 to row 2, the edit lands on row 2.
    self->editFileTableView_editImage(at, edited);
  });
}

void BVEditFileListViewController::onFinishButton() {
  // Receivers get the whole current list, with removals already applied, before the window starts
  // to close.
  Q_EMIT editFileListVC_replaceFiles(this, postFiles_);
  // Only a surrounding window is closed; when this widget is itself the top-level window, window()
  // returns it and it stays open.
  if (QWidget* w = window(); w && w != this) w->close();
}
