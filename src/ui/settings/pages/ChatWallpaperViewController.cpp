/*
 * Lays out a scrolling grid of wallpaper tiles above an optional default row and two buttons, and
 * tracks which wallpaper key is chosen. Tile clicks, the default row and the owner's key end in
 * setSelectWallpaperKey(), which stores the key, updates the row's tick and has reloadData() bring
 * the tiles in line with the key list. An empty key means the default is chosen. With the add tile
 * shown, tile positions run one ahead of key positions, so code that turns one into the other
 * subtracts one.
 */
#include "ui/settings/pages/ChatWallpaperViewController.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/foundation/BundleEx.h"
#include "core/foundation/TextKeys.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/WidgetColors.h"
#include "ui/settings/pages/ChatWallpaperCollectionViewItem.h"
#include "ui/settings/pages/WallpaperImport.h"

namespace {
constexpr int kSpacing = 8;
constexpr int kResetRowHeight = 56;

// The default row: a click anywhere on it.
class ResetRow : public QWidget {
 public:
  explicit ResetRow(std::function<void()> action, QWidget* parent) : QWidget(parent), action_(std::move(action)) {
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) action_();
  }

 private:
  std::function<void()> action_;
};
}  // namespace

ChatWallpaperViewController::ChatWallpaperViewController(QWidget* parent) : QWidget(parent) {
  widgetcolors::setBackground(this, palette::windowBackground());
  wallpaperKeys_ = wallpapers::wallpaperKeys();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 12);
  layout->setSpacing(0);

  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid_ = new QWidget(scroll);
  widgetcolors::setBackground(grid_, palette::windowBackground());
  gridLayout_ = new QGridLayout(grid_);
  gridLayout_->setContentsMargins(kSpacing, kSpacing, kSpacing, kSpacing);
  gridLayout_->setSpacing(kSpacing);
  gridLayout_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  scroll->setWidget(grid_);
  // Room for a full row: four tiles and five gaps of 8 (two margins and three spaces between),
  // plus 16 more. The horizontal bar is off, so a narrower view would cut tiles off.
  scroll->setMinimumWidth(kColumns * (ChatWallpaperCollectionViewItem::kTileSide + kSpacing) + kSpacing + 16);
  layout->addWidget(scroll, 1);

  resetView = new ResetRow([this] { onResetCheckBtn(); }, this);
  auto* resetLayout = new QHBoxLayout(resetView);
  resetLayout->setContentsMargins(16, 0, 16, 0);
  resetLabel = new QLabel(foundation::localized(QStringLiteral("Use Default Wallpaper")), resetView);
  QFont font = resetLabel->font();
  font.setPixelSize(15);
  resetLabel->setFont(font);
  widgetcolors::setTextColor(resetLabel, palette::mainText());
  resetCheckImgView = new QLabel(resetView);
  resetLayout->addWidget(resetLabel, 1);
  resetLayout->addWidget(resetCheckImgView);
  resetView->setFixedHeight(0);
  resetView->hide();
  layout->addWidget(resetView);

  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(16, 12, 16, 0);
  buttons->addStretch(1);
  cancelButton = new BVStyleButton(this);
  cancelButton->setupStyle(1, foundation::localized(foundation::textkey::kCancel));
  saveButton = new BVStyleButton(this);
  saveButton->setupStyle(2, foundation::localized(foundation::textkey::kOk));
  for (BVStyleButton* button : {cancelButton, saveButton}) button->setMinimumSize(96, 32);
  buttons->addWidget(cancelButton);
  buttons->addWidget(saveButton);
  layout->addLayout(buttons);
  connect(cancelButton, &QPushButton::clicked, this, [this] {
    if (delegate.onCancelButton) delegate.onCancelButton(this);
  });
  connect(saveButton, &QPushButton::clicked, this, [this] {
    if (delegate.onSaveButton) delegate.onSaveButton(this);
  });
  resize(minimumSizeHint().width(), 560);
  // Last, because it writes to the tick label and fills the grid, so both must exist by now.
  setSelectWallpaperKey(QString());
}

ChatWallpaperViewController::~ChatWallpaperViewController() {
  // The panel's parent is the surrounding window, so it could outlive the chooser. The QPointer is
  // already null if the panel was closed and deleted itself.
  if (QFileDialog* panel = filePanel_) panel->deleteLater();
}

void ChatWallpaperViewController::setShowAddButton(bool show) {
  showAddButton_ = show;
  reloadData();
}

void ChatWallpaperViewController::setShowResetView(bool show) {
  showResetView_ = show;
  resetView->setFixedHeight(show ? kResetRowHeight : 0);
  resetView->setVisible(show);
}

void ChatWallpaperViewController::insertKey(const QString& key) {
  if (key.isEmpty() || wallpaperKeys_.contains(key)) return;
  // The white key in front means no outside key was added yet, so the new one goes before it;
  // otherwise the front entry is that earlier key and is overwritten. With W for the white key,
  // [W, a] becomes [x, W, a] after x and [y, W, a] after y.
  if (!wallpaperKeys_.isEmpty() && wallpaperKeys_.first() == wallpapers::kWhiteColorWallpaperKey) {
    wallpaperKeys_.prepend(key);
  } else if (!wallpaperKeys_.isEmpty()) {
    wallpaperKeys_[0] = key;
  } else {
    wallpaperKeys_.append(key);
  }
}

void ChatWallpaperViewController::setDefaultWallpaperKey(const QString& key) {
  defaultWallpaperKey_ = key;
  insertKey(key);
  setSelectWallpaperKey(key);
}

void ChatWallpaperViewController::setSelectWallpaperKey(const QString& key) {
  // The key is not checked against the list: a missing one marks no tile, and
  // selectWallpaperNumber() then gives kNotFound.
  selectWallpaperKey_ = key;
  resetCheckImageName_ =
      key.isEmpty() ? QStringLiteral("button_control_checkbox_on") : QStringLiteral("button_control_checkbox_off");
  resetCheckImgView->setPixmap(QPixmap::fromImage(StyleUtil::getImageByName(resetCheckImageName_)));
  reloadData();
}

qsizetype ChatWallpaperViewController::selectWallpaperNumber() const {
  const qsizetype index = wallpaperKeys_.indexOf(selectWallpaperKey_);
  return index < 0 ? kNotFound : index;
}

void ChatWallpaperViewController::reloadData() {
  const int count = static_cast<int>(wallpaperKeys_.size()) + (showAddButton_ ? 1 : 0);
  // Tiles are added when needed and never removed; spare ones are hidden below. Tile 5 goes to row
  // 1, column 1.
  while (tiles_.size() < count) {
    auto* tile = new ChatWallpaperCollectionViewItem(grid_);
    const int index = static_cast<int>(tiles_.size());
    gridLayout_->addWidget(tile, index / kColumns, index % kColumns);
    connect(tile, &ChatWallpaperCollectionViewItem::clicked, this,
            [this](ChatWallpaperCollectionViewItem* item) { selectTile(static_cast<int>(tiles_.indexOf(item))); });
    tiles_.append(tile);
  }
  for (int i = 0; i < tiles_.size(); ++i) {
    ChatWallpaperCollectionViewItem* tile = tiles_.at(i);
    tile->setVisible(i < count);
    if (i >= count) continue;
    const bool add = showAddButton_ && i == 0;
    const QString key = add ? QString() : wallpaperKeys_.at(i - (showAddButton_ ? 1 : 0));
    // A tile that already shows this key only gets its mark updated, which spares it a full reset
    // on every selection change. The add tile is set up again each time.
    if (add == tile->isAddButton() && !add && tile->wallpaperKey() == key) {
      tile->setIsCurrent(key == selectWallpaperKey_);
      continue;
    }
    // A tile can change between add tile and wallpaper, because setShowAddButton() shifts the keys
    // by one place.
    tile->prepareForReuse();
    if (add) {
      tile->useAddButtonMode();
    } else {
      tile->setWallpaperKey(key);
      tile->setIsCurrent(key == selectWallpaperKey_);
    }
  }
}

void ChatWallpaperViewController::showEvent(QShowEvent* event) {
  reloadData();
  QWidget::showEvent(event);
}

void ChatWallpaperViewController::selectTile(int index) {
  // A tile that is not in the list gives -1 from indexOf() and is dropped here.
  if (index < 0 || index >= tiles_.size()) return;
  if (showAddButton_ && index == 0) {
    onAddButton();
    return;
  }
  setSelectWallpaperKey(wallpaperKeys_.value(index - (showAddButton_ ? 1 : 0)));
}

void ChatWallpaperViewController::onResetCheckBtn() {
  setSelectWallpaperKey(QString());
}

void ChatWallpaperViewController::onAddButton() {
  // One panel at a time: a second click brings the open one forward. Deletion on close empties the
  // QPointer, so a later click makes a new panel.
  if (filePanel_) {
    filePanel_->raise();
    return;
  }
  auto* panel = new QFileDialog(window());
  panel->setFileMode(QFileDialog::ExistingFile);
  QStringList patterns;
  for (const QByteArray& format : QImageReader::supportedImageFormats()) patterns << "*." + QString::fromLatin1(format);
  panel->setNameFilter(QStringLiteral("Images (%1)").arg(patterns.join(QLatin1Char(' '))));
  panel->setAttribute(Qt::WA_DeleteOnClose);
  connect(panel, &QFileDialog::fileSelected, this, [this](const QString& path) { importFile(path); });
  filePanel_ = panel;
  panel->open();
}

void ChatWallpaperViewController::importFile(const QString& path) {
  // The format is the one QImageReader recognises in the file. It is empty for a file it cannot
  // read, and the empty value is not in the accepted list.
  const QByteArray format = QImageReader::imageFormat(path).toLower();
  static const QList<QByteArray> accepted{"jpeg", "jpg", "png", "bmp", "tiff", "tif"};
  if (!accepted.contains(format)) return;
  // With this callback set, the decoded picture goes to the owner, and neither the key list nor
  // the choice changes. A picture that fails to decode is dropped without a call.
  if (delegate.onAddFromImageSelectDone) {
    const QImage image(path);
    if (!image.isNull()) delegate.onAddFromImageSelectDone(this, image);
    return;
  }
  // An unsaved picture is not offered: its key would name no file of ours.
  const std::optional<QString> key = wallpapers::importWallpaperFile(path);
  if (!key) return;
  // Inserted before it is chosen, so that the reload that follows has a tile to mark.
  insertKey(*key);
  setSelectWallpaperKey(*key);
}
