/*
 * Lets the user pick a card's cover from a grid of colours or a grid of attached pictures, or take
 * the cover away. A cover is one string: a colour's number, a file's object id, an image's
 * identity text, or kNoCover. Clicks and setCoverObjectID all lead to setSelectedCoverID, which
 * renews the marks, shows or folds the remove row and reports a changed id through
 * saveBtnPressed_. Pictures come in through setItems, called directly or by a notification, and
 * the tiles match imageItems() index by index.
 */
#include "ui/kanban/CardStyleViewController.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "core/kanban/BoardCardModel.h"
#include "core/kanban/CardItems.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/PixelFont.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/kanban/ColorCollectionViewItem.h"

namespace {

// With n columns there are n - 1 gaps, so one spacing is added to the inner width before dividing
// by side plus spacing. For example, an inner width of 300, a side of 50 and a spacing of 10 give
// 310 / 60 = 5 columns, which take 290; a sixth would need 350.
constexpr int kColumnsOfColors = (CardStyleViewController::kWidth - 2 * CardStyleViewController::kColorInset +
                                  CardStyleViewController::kColorSpacing) /
                                 (CardStyleViewController::kColorItemSide + CardStyleViewController::kColorSpacing);
constexpr int kColumnsOfPictures =
    (CardStyleViewController::kWidth - 2 * CardStyleViewController::kPictureInset +
     CardStyleViewController::kPictureSpacing) /
    (CardStyleViewController::kPictureItemSide + CardStyleViewController::kPictureSpacing);

// `colour` is the hex digits alone; the style sheet text adds the # before them.
QLabel* textLabel(const QString& key, QWidget* parent, const QString& colour = QStringLiteral(DNMR_HEX_MAIN_TEXT)) {
  auto* label = new QLabel(foundation::localized(key), parent);
  label->setFont(pixelFont(15));
  label->setStyleSheet(QStringLiteral("color: #%1;").arg(colour));
  return label;
}

// A row of an icon and a text that a transparent button covers whole.
QWidget* buttonRow(const QString& icon, const QString& key, CursorButton*& button, QObject* filter, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(16, 0, 16, 0);
  layout->setSpacing(8);
  auto* image = new QLabel(row);
  image->setPixmap(StyleUtil::getPixmapByName(icon, 16));
  layout->addWidget(image);
  layout->addWidget(textLabel(key, row));
  layout->addStretch(1);
  // Created after the icon and text, so it lies above them and takes their clicks. It is not in
  // the layout; the filter installed below gives it the row's size.
  button = new CursorButton(row);
  button->setFlat(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
  row->installEventFilter(filter);
  return row;
}

// Reads the digits at the front: "12ab" gives 12 and "ab" gives 0. Nothing is returned only when
// there is no id. The test against 127 stops at digits of other scripts, for which isDigit is also
// true.
std::optional<int> leadingNumber(const std::optional<QString>& id) {
  if (!id) return std::nullopt;
  int value = 0;
  for (const QChar c : *id) {
    if (!c.isDigit() || c.unicode() > 127) break;
    value = value * 10 + (c.unicode() - '0');
  }
  return value;
}

}  // namespace

CardStyleViewController::CardStyleViewController(QWidget* parent) : QWidget(parent) {
  // Loaded before setupUi, which makes one tile for each colour.
  colorArr_ = DefaultStyle::getKanbanCardColorArray();
  setupUi();
  QPointer<CardStyleViewController> self(this);
  filesObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
      foundation::kCardStyleFilesNotification, QVariant(), platform::DispatchQueue::main(),
      [self](const platform::Notification& n) {
        // A notification carrying another type of object is ignored.
        if (self && n.object.canConvert<AttachItems>()) self->setItems(n.object.value<AttachItems>());
      });
}

CardStyleViewController::~CardStyleViewController() {
  platform::NotificationCenter::defaultCenter().removeObserver(filesObserver_);
}

void CardStyleViewController::setupUi() {
  setObjectName(QStringLiteral("CardStyleView"));
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("#CardStyleView { background: #" DNMR_HEX_WHITE "; }"));
  // At least as wide as its grids; in a wider window its white reaches the window's edges.
  setMinimumWidth(kWidth);

  removeCoverBtnView_ = buttonRow(QStringLiteral("icon_chat_delete_in"), kRemoveCoverKey, removeCoverBtn_, this, this);
  // Height 0 folds the row while it stays in the layout; setSelectedCoverID opens it.
  removeCoverBtnView_->setFixedHeight(0);
  connect(removeCoverBtn_, &QAbstractButton::clicked, this, [this] { onRemoveCoverBtn(); });

  auto* colorLabel = textLabel(kCoverColorKey, this);
  auto* colorGrid = new QWidget(this);
  auto* colorLayout = new QGridLayout(colorGrid);
  colorLayout->setContentsMargins(kColorInset, 0, kColorInset, 0);
  colorLayout->setSpacing(kColorSpacing);
  for (int position = 0; position < colorArr_.size(); ++position) {
    auto* item = new ColorCollectionViewItem(colorGrid);
    item->setFixedSize(kColorItemSide, kColorItemSide);
    item->setCursor(Qt::PointingHandCursor);
    // The tile's click is picked up in eventFilter, as a mouse release.
    item->installEventFilter(this);
    colorItems_ << item;
    colorLayout->addWidget(item, position / kColumnsOfColors, position % kColumnsOfColors, Qt::AlignLeft);
  }
  // The empty column after the last one takes the spare width, so the tiles stay together at the
  // left.
  colorLayout->setColumnStretch(kColumnsOfColors, 1);

  auto* uploadLabel = textLabel(kUploadPictureKey, this);
  QWidget* addPhotoBtnView = buttonRow(QStringLiteral("icon_navigation_add"), kAddPhotoKey, addPhotoBtn_, this, this);
  addPhotoBtnView->setFixedHeight(kRemoveRowHeight);
  connect(addPhotoBtn_, &QAbstractButton::clicked, this, [this] { onAddPhotoBtn(); });

  // Made without a parent because the scroll area takes ownership in setWidget.
  pictureGrid_ = new QWidget;
  pictureLayout_ = new QGridLayout(pictureGrid_);
  pictureLayout_->setContentsMargins(kPictureInset, 0, kPictureInset, 12);
  pictureLayout_->setSpacing(kPictureSpacing);
  pictureLayout_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(pictureGrid_);
  // The grid sits on the picker's white.
  scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  scroll->viewport()->setAutoFillBackground(false);
  // Has to follow setWidget, which turns the automatic background on for the widget it is given.
  pictureGrid_->setAutoFillBackground(false);
  scroll->setMinimumHeight(kPictureItemSide + 12);

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 16, 0, 0);
  root->setSpacing(12);
  root->addWidget(removeCoverBtnView_);
  auto* colorTitle = new QHBoxLayout;
  colorTitle->setContentsMargins(16, 0, 16, 0);
  colorTitle->addWidget(colorLabel);
  root->addLayout(colorTitle);
  root->addWidget(colorGrid);
  auto* uploadTitle = new QHBoxLayout;
  uploadTitle->setContentsMargins(16, 8, 16, 0);
  uploadTitle->addWidget(uploadLabel);
  root->addLayout(uploadTitle);
  root->addWidget(addPhotoBtnView);
  root->addWidget(scroll, 1);
  reloadColors();
}

bool CardStyleViewController::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize) {
    // The covering buttons follow their rows.
    for (CursorButton* button : {removeCoverBtn_, addPhotoBtn_})
      if (button && watched == button->parentWidget()) button->setGeometry(button->parentWidget()->rect());
  } else if (event->type() == QEvent::MouseButtonRelease) {
    // For a watched object that is no colour tile the cast gives null, which isn't in the list, so
    // the position is -1 and the event passes on.
    const int position = colorItems_.indexOf(qobject_cast<ColorCollectionViewItem*>(watched));
    if (position >= 0) {
      selectColorAt(position);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void CardStyleViewController::setItems(const AttachItems& items) {
  items_ = items;
  reloadPictures();
}

// coverObjectID_ is set first, so setSelectedCoverID sees no change and doesn't report the
// caller's own value back as a choice.
void CardStyleViewController::setCoverObjectID(const std::optional<QString>& cover) {
  coverObjectID_ = cover;
  setSelectedCoverID(cover);
}

// Keeps image files and entries that carry an image themselves. Null entries are dropped, so
// callers may dereference what they get. Tile positions count in this list, not in items_.
CardStyleViewController::AttachItems CardStyleViewController::imageItems() const {
  AttachItems out;
  for (const AttachItemPtr& item : items_) {
    if (!item) continue;
    const auto file = std::static_pointer_cast<CardFileData>(item->cardFileData);
    if ((file && file->isImageFile()) || !item->image.isNull()) out << item;
  }
  return out;
}

// A file's object id wins over a carried image. The result is empty when the entry has neither.
QString CardStyleViewController::coverIdOf(const posts::PostCreateAttachItem& item) {
  if (const auto file = std::static_pointer_cast<CardFileData>(item.cardFileData)) return file->objectID;
  if (!item.image.isNull()) return BoardCardModel::imageIdentityText(item.image);
  return QString();
}

int CardStyleViewController::removeCoverBtnViewHeight() const {
  // setFixedHeight changes the maximum at once, so this is right even before the layout has run,
  // when height() may still be the old one.
  return removeCoverBtnView_->maximumHeight();
}

void CardStyleViewController::setSelectedCoverID(const std::optional<QString>& coverId) {
  selectedCoverID_ = coverId;
  reloadColors();
  reloadPictures();
  // kNoCover folds the remove row like an empty id, but is still reported below as a choice.
  const bool hasCover = coverId && !coverId->isEmpty() && *coverId != kNoCover;
  removeCoverBtnView_->setFixedHeight(hasCover ? kRemoveRowHeight : 0);
  fitHostWindow();
  // Going from "3" to "5" reports "5" once; choosing "5" again reports nothing. The stored id is
  // renewed before the callback, so a callback that sets the same cover again causes no second
  // report.
  if (coverId != coverObjectID_ && saveBtnPressed_) {
    coverObjectID_ = coverId;
    saveBtnPressed_(coverId.value_or(QString()));
  }
}

// Grows the host window and never shrinks it. When the picker is itself the window, nothing is
// done.
void CardStyleViewController::fitHostWindow() {
  QWidget* top = window();
  if (!top || top == this) return;
  // The window was sized for the rows it first held: a row shown since must not squeeze the
  // colours under it.
  if (QLayout* rows = layout()) rows->activate();
  // The layout was activated just before so that this hint counts the new row height. A hint of
  // 460 at a height of 420 makes the window 40 taller.
  const int missing = minimumSizeHint().height() - height();
  if (missing > 0) top->resize(top->width(), top->height() + missing);
}

void CardStyleViewController::selectColorAt(int position) {
  if (position < 0 || position >= colorArr_.size()) return;
  // The id is the colour's number from DefaultStyle, not the tile's position; reloadColors maps it
  // the same way.
  setSelectedCoverID(QString::number(DefaultStyle::getKanbanCardColorIndex(position)));
}

void CardStyleViewController::selectPictureAt(int position) {
  const AttachItems pictures = imageItems();
  if (position < 0 || position >= pictures.size()) return;
  const QString id = coverIdOf(*pictures.at(position));
  // A picture without an id can't be named as a cover, so the click changes nothing.
  if (id.isEmpty()) return;
  setSelectedCoverID(id);
}

void CardStyleViewController::onRemoveCoverBtn() {
  setSelectedCoverID(kNoCover);
}

void CardStyleViewController::onAddPhotoBtn() {
  if (selectFile_) selectFile_();
}

// The completion runs whether or not there was a separate window to close.
void CardStyleViewController::closeWindowController() {
  if (QWidget* top = window(); top && top != this) top->close();
  if (closeWindowCompletion_) closeWindowCompletion_();
}

// Colour numbers count from 1 against colorArr_, hence the minus one; value() gives a default
// colour for a number outside the list. With no id the selected number is 0.
void CardStyleViewController::reloadColors() {
  const int selected = leadingNumber(selectedCoverID_).value_or(0);
  for (int position = 0; position < colorItems_.size(); ++position) {
    const int number = DefaultStyle::getKanbanCardColorIndex(position);
    ColorCollectionViewItem* item = colorItems_.at(position);
    item->setColor(colorArr_.value(number - 1));
    item->setIsCurrentCover(number == selected);
  }
}

void CardStyleViewController::reloadPictures() {
  const AttachItems pictures = imageItems();
  // Tiles are refilled only when the entries change, so that a new selection does not crop
  // every picture again.
  if (pictures != shownPictures_) {
    shownPictures_ = pictures;
    while (pictureItems_.size() > pictures.size()) delete pictureItems_.takeLast();
    // Existing tiles are kept and just the shortfall is made: going from 4 pictures to 6 adds
    // positions 4 and 5.
    while (pictureItems_.size() < pictures.size()) {
      auto* item = new PostAttachCollectionViewItem(pictureGrid_);
      item->setFixedSize(kPictureItemSide, kPictureItemSide);
      item->setHideName(true);
      item->setEnabelRemove(false);
      item->setShowSmallRemove(false);
      item->setEnabelClick(true);
      item->setDelegate(this);
      const int position = int(pictureItems_.size());
      pictureLayout_->addWidget(item, position / kColumnsOfPictures, position % kColumnsOfPictures);
      pictureItems_ << item;
    }
    for (int position = 0; position < pictures.size(); ++position) {
      // The kept tiles still hold their former entry, so each is cleared before it gets the new
      // one.
      pictureItems_.at(position)->prepareForReuse();
      pictureItems_.at(position)->setData(*pictures.at(position));
    }
  }
  // Runs even when the tiles were not refilled, since the selection may be all that changed.
  for (int position = 0; position < pictures.size(); ++position) {
    const QString id = coverIdOf(*pictures.at(position));
    // The empty test keeps pictures without an id unmarked when the selected id is empty too.
    pictureItems_.at(position)->setIsCurrentCover(!id.isEmpty() && selectedCoverID_ && id == *selectedCoverID_);
  }
}

// Nothing to do, as reloadPictures turns removal off on the tiles.
void CardStyleViewController::onPostAttachItemRemove(PostAttachCollectionViewItem&) {}

void CardStyleViewController::onPostAttachItemClick(PostAttachCollectionViewItem& item) {
  // An unknown tile gives -1, which selectPictureAt turns away.
  selectPictureAt(int(pictureItems_.indexOf(&item)));
}

void CardStyleViewController::onPostAttachItemRightClick(PostAttachCollectionViewItem&) {}
