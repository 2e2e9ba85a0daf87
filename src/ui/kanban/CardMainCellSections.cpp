/*
 * Fills and runs four sections of the card's main cell: attachments, labels, assignees and the due
 * date with its calendar button. The cell owns the section containers, and this object, its child,
 * puts the widgets into them and keeps them up to date. Data comes in through reloadAttachments,
 * setTags, setDelegateContacts and updateDueDateView; attachment and due date actions leave
 * through the cell's delegate, which is looked up at the time of the action. An attachment tile
 * stands for a position in the delegate's list, so each action looks its attachment up again.
 */
#include "ui/kanban/CardMainCellSections.h"

#include <QCursor>
#include <QDateTime>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "core/calendarevents/EventKitManager.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "core/kanban/BoardCardModel.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/DisableStyleView.h"
#include "ui/foundation/IMTextView.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/ShownFormat.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/kanban/CardMainCellStrips.h"
#include "ui/kanban/CardMainCellView.h"
#include "ui/safebox/EnterSafeBoxPasswordViewController.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace {
using namespace cardsections;
constexpr int kFileIconSide = 20;
constexpr int kFileTitleSize = 17;
constexpr int kDueDateSize = 15;
constexpr int kDueDateIconSide = 16;
constexpr int kCloseSide = 16;
constexpr int kCalendarFontSize = 12;
constexpr int kCalendarHeight = 24;
const QString kTitleColor = QStringLiteral(DNMR_HEX_INK_STRONG);
const QString kFileIconName = QStringLiteral("icon_chat_file");
const QString kExpireIcon = QStringLiteral("icon_sign_expire_outlined");
const QString kCloseIcon = QStringLiteral("icon_sign_close");
const QString kAlertMessageKey = QStringLiteral("msg");
const QString kCalendarSuccess = QStringLiteral("success");
const QString kCalendarFailed = QStringLiteral("msg_calendar_not_taken");

QString hexArgb(const QString& hex) {
  // The form #AARRGGBB keeps the alpha part, which the plain #RRGGBB name would lose in the style
  // sheet.
  return StyleUtil::colorWithHex(hex).name(QColor::HexArgb);
}

CardFileDataPtr fileRecord(const posts::PostCreateAttachItem& item) {
  // The cast is unchecked: cardFileData must hold a CardFileData or be null, and null stays null.
  return std::static_pointer_cast<CardFileData>(item.cardFileData);
}
}  // namespace

CardMainCellSections::CardMainCellSections(CardMainCellView* cell) : QObject(cell), cell_(cell) {
  // The cell's containers, its label button and its date label must already exist, since the
  // set-up steps use them at once.
  setupAttachments();
  setupDueDate();

  auto* tags = new QVBoxLayout(cell_->tagContentView);
  tags->setContentsMargins(0, 0, 0, 0);
  tagCollectionView = new CardMainCellTagStrip(cell_->tagContentView);
  tags->addWidget(tagCollectionView, 0, Qt::AlignVCenter);
  // The button over the whole section takes every click on the labels.
  cell_->tagContentViewBtn->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
  cell_->tagContentViewBtn->setCursor(Qt::PointingHandCursor);
  cell_->tagContentView->installEventFilter(this);

  auto* members = new QVBoxLayout(cell_->delegateContentView);
  members->setContentsMargins(0, 0, 0, 0);
  delegateCollectionView = new CardMainCellMemberStrip(cell_->delegateContentView);
  members->addWidget(delegateCollectionView);
}

CardMainCellSections::~CardMainCellSections() {
  // The rename window is made without a parent, so nothing else would remove it when the cell goes
  // while it is open.
  if (renameWindow_) renameWindow_->deleteLater();
}

// ---------------------------------------------------------------- Attachments

void CardMainCellSections::setupAttachments() {
  auto* column = new QVBoxLayout(cell_->fileContentView);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* head = new QHBoxLayout;
  head->setContentsMargins(0, 0, 0, 0);
  head->setSpacing(8);
  fileIcon = new QLabel(cell_->fileContentView);
  fileIcon->setPixmap(StyleUtil::getPixmapByName(kFileIconName, kFileIconSide, StyleUtil::colorWithHex(kTitleColor)));
  fileIcon->setFixedSize(kFileIconSide, kFileIconSide);
  head->addWidget(fileIcon);
  fileLabel = new QLabel(foundation::localized(kFile), cell_->fileContentView);
  fileLabel->setFont(DefaultStyle::systemFont(kFileTitleSize, true));
  QPalette palette = fileLabel->palette();
  palette.setColor(QPalette::WindowText, StyleUtil::colorWithHex(kTitleColor));
  fileLabel->setPalette(palette);
  head->addWidget(fileLabel);
  head->addStretch(1);
  column->addLayout(head);

  attachCollectionView = new QScrollArea(cell_->fileContentView);
  attachCollectionView->setFrameShape(QFrame::NoFrame);
  attachCollectionView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  attachCollectionView->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  attachCollectionView->setStyleSheet(
      QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
  attachCollectionView->viewport()->setAutoFillBackground(false);
  tileContent_ = new QWidget;
  tileContent_->setAttribute(Qt::WA_TranslucentBackground);
  auto* row = new QHBoxLayout(tileContent_);
  row->setContentsMargins(kTileSpacing, kTileSpacing, kTileSpacing, kTileSpacing);
  row->setSpacing(kTileSpacing);
  // The stretch stays the last entry of the row and pushes the tiles to the left;
  // reloadAttachments inserts new tiles before it.
  row->addStretch(1);
  attachCollectionView->setWidget(tileContent_);
  attachCollectionView->setWidgetResizable(true);
  // Room for the scroll bar is always part of the height, so its appearing does not cut into the
  // tiles.
  const int scroller = attachCollectionView->horizontalScrollBar()->sizeHint().height();
  attachCollectionView->setFixedHeight(kTileSide + 2 * kTileSpacing + scroller);
  column->addWidget(attachCollectionView);
}

void CardMainCellSections::reloadAttachments() {
  // Without a delegate the list is empty, and the loop below then removes the tiles.
  const QList<std::shared_ptr<posts::PostCreateAttachItem>> attaches =
      cell_->delegate ? cell_->delegate->getCurrentPostCreateAttaches(cell_)
                      : QList<std::shared_ptr<posts::PostCreateAttachItem>>();
  auto* row = static_cast<QHBoxLayout*>(tileContent_->layout());
  // Tiles are kept and filled again; extra ones go.
  while (tiles_.size() > attaches.size()) {
    // Taken from the end, so that tile i still stands for attachment i. The deletion is deferred
    // because a reload may be reached from a callback of the very tile that goes.
    PostAttachCollectionViewItem* extra = tiles_.takeLast();
    row->removeWidget(extra);
    extra->deleteLater();
  }
  while (tiles_.size() < attaches.size()) {
    auto* tile = new PostAttachCollectionViewItem(tileContent_);
    tile->setFixedSize(kTileSide, kTileSide);
    // With two tiles the stretch is at index 2; inserting at 2 puts the third tile there and moves
    // the stretch to 3.
    row->insertWidget(int(tiles_.size()), tile);
    tiles_.append(tile);
  }
  const bool editable = cell_->canEdit();
  for (int i = 0; i < attaches.size(); ++i) {
    PostAttachCollectionViewItem* tile = tiles_.at(i);
    // A kept tile may now stand for another attachment, so it is reset first and then given its
    // settings again.
    tile->prepareForReuse();
    tile->setEnabelRemove(false);
    tile->setDelegate(this);
    // Two different conditions: a click follows the cell's edit mode, while the small remove
    // button follows the right to edit.
    tile->setEnabelClick(cell_->editMode());
    tile->setShowSmallRemove(editable);
    // A null entry keeps its tile without data, so the positions after it still match the list.
    if (attaches.at(i)) tile->setData(*attaches.at(i));
  }
  tileContent_->adjustSize();
}

std::shared_ptr<posts::PostCreateAttachItem> CardMainCellSections::attachmentOf(
    PostAttachCollectionViewItem& item) const {
  // The list is asked for afresh and may have become shorter since the tiles were filled, hence
  // the second range check. A result that is not null also proves that the cell has a delegate,
  // and the callers rely on this when they use it unchecked.
  const qsizetype index = tiles_.indexOf(&item);
  if (index < 0 || !cell_->delegate) return nullptr;
  const QList<std::shared_ptr<posts::PostCreateAttachItem>> attaches =
      cell_->delegate->getCurrentPostCreateAttaches(cell_);
  return index < attaches.size() ? attaches.at(index) : nullptr;
}

void CardMainCellSections::onPostAttachItemClick(PostAttachCollectionViewItem& item) {
  if (!cell_->editMode()) return;
  if (std::shared_ptr<posts::PostCreateAttachItem> attach = attachmentOf(item))
    cell_->delegate->onCardMainCellViewFileClick(attach);
}

void CardMainCellSections::onPostAttachItemRemove(PostAttachCollectionViewItem& item) {
  if (std::shared_ptr<posts::PostCreateAttachItem> attach = attachmentOf(item))
    cell_->delegate->onCardMainCellViewRemoveFile(attach);
}

void CardMainCellSections::deleteCardFileData(PostAttachCollectionViewItem& item) {
  onPostAttachItemRemove(item);
}

void CardMainCellSections::onPostAttachItemRightClick(PostAttachCollectionViewItem& item) {
  // popup() returns at once, so the menu must outlive this call; the member keeps it until the
  // next right click replaces it.
  shownMenu_ = attachmentMenu(item);
  if (shownMenu_) shownMenu_->popup(QCursor::pos());
}

std::optional<QString> CardMainCellSections::coverKey(const posts::PostCreateAttachItem& item) {
  // An image file with a record is known by its object ID; otherwise a picture held in memory
  // gives a key made from its content. An attachment with neither has no key, and its menu then
  // offers no cover entry.
  if (CardFileDataPtr file = fileRecord(item); file && file->isImageFile()) return file->objectID;
  if (!item.image.isNull()) return BoardCardModel::imageIdentityText(item.image);
  return std::nullopt;
}

std::unique_ptr<QMenu> CardMainCellSections::attachmentMenu(PostAttachCollectionViewItem& item) {
  // Without the right to edit there is no menu at all, and the right click does nothing.
  if (!cell_->canEdit()) return nullptr;
  std::shared_ptr<posts::PostCreateAttachItem> attach = attachmentOf(item);
  if (!attach) return nullptr;
  auto menu = std::make_unique<QMenu>();
  if (const std::optional<QString> key = coverKey(*attach)) {
    const QString& cover = cell_->coverObjectId();
    // An empty cover means that none is set. Without the first test an image whose own key is
    // empty would match it and be offered for removal.
    if (!cover.isEmpty() && cover == *key) {
      connect(menu->addAction(foundation::localized(kRemoveCover)), &QAction::triggered, this,
              [this] { removeCardCover(); });
    } else {
      // The key is copied into the action, so a list that changes while the menu is open cannot
      // change which image becomes the cover.
      connect(menu->addAction(foundation::localized(kSetCover)), &QAction::triggered, this,
              [this, key = *key] { setCardCover(key); });
    }
  }
  // A reload may delete the tile while the menu is open; the two actions then do nothing.
  QPointer<PostAttachCollectionViewItem> tile(&item);
  connect(menu->addAction(foundation::localized(kRename)), &QAction::triggered, this, [this, tile] {
    if (tile) renameCardFileData(*tile);
  });
  connect(menu->addAction(foundation::localized(kDelete)), &QAction::triggered, this, [this, tile] {
    if (tile) deleteCardFileData(*tile);
  });
  return menu;
}

void CardMainCellSections::setCardCover(const QString& key) {
  // Only a null key is refused; an empty one that is not null is passed on.
  if (cell_->delegate && !key.isNull()) cell_->delegate->setCardCover(key);
}

void CardMainCellSections::removeCardCover() {
  if (cell_->delegate) cell_->delegate->removeCardCover();
}

// ---------------------------------------------------------------- Rename

QString CardMainCellSections::renamedFileName(const QString& typed, const QString& oldName) {
  // The old name's extension: what follows its last dot, none for a leading dot only.
  const qsizetype dot = oldName.lastIndexOf(QLatin1Char('.'));
  const QString extension = dot > 0 ? oldName.mid(dot + 1) : QString();
  // "Plan" typed for "report.final.pdf" gives "Plan.pdf". The limit cuts the typed part only, so
  // the whole name may be longer than kNameLimit by the dot and the extension.
  return foundation::shownFormat("%@.%@", typed.left(kNameLimit), extension);
}

void CardMainCellSections::renameCardFileData(PostAttachCollectionViewItem& item) {
  // At most one rename window is open: an earlier one is closed before its pointer is replaced.
  if (renameWindow_) renameWindow_->closeWindow();
  auto* window = new CustomTittleWindowController(QString());
  // Closing must not delete the window by itself; the deletion is left to the didCloseWindow
  // connection below, which defers it until the closing code has returned.
  window->setAttribute(Qt::WA_DeleteOnClose, false);
  window->setMinimumSize(EnterSafeBoxPasswordViewController::kMinWidth, EnterSafeBoxPasswordViewController::kMinHeight);
  auto* form = new EnterSafeBoxPasswordViewController;
  form->type = EnterSafeBoxPasswordViewController::kTypeNameInput;
  form->descriptionTitle = foundation::localized(kRename);
  // Both the tile and this object may go while the window is open. The callback checks this
  // object, and finishRename checks the tile.
  QPointer<PostAttachCollectionViewItem> tile(&item);
  QPointer<CardMainCellSections> weak(this);
  form->inputDoneCallback = [weak, tile](const QString& text) {
    if (weak) weak->finishRename(tile, text);
  };
  window->setContentViewController(form);
  // A window closed without a name ends the same way as one confirmed: it goes.
  connect(window, &CustomTittleWindowController::didCloseWindow, window, &QObject::deleteLater);
  renameWindow_ = window;
  window->setWindowModality(Qt::ApplicationModal);
  window->show();
}

void CardMainCellSections::finishRename(QPointer<PostAttachCollectionViewItem> item, const QString& typed) {
  if (item) {
    // Looked up at confirmation, not when the window opened, so the name goes to the attachment
    // that is then at the tile's position.
    if (std::shared_ptr<posts::PostCreateAttachItem> attach = attachmentOf(*item)) {
      CardFileDataPtr file = fileRecord(*attach);
      if (file) file->fileName = renamedFileName(typed, file->fileName);
      cell_->delegate->onCardMainCellViewRenameFile(file);
    }
  }
  // Reached also when the tile or its attachment is gone: nothing is renamed then, but the window
  // still closes.
  if (renameWindow_) renameWindow_->closeWindow();
}

// ---------------------------------------------------------------- Labels and assignees

bool CardMainCellSections::eventFilter(QObject* watched, QEvent* event) {
  // The label button is in no layout of its section, so it has to follow the section's size here.
  if (watched == cell_->tagContentView && event->type() == QEvent::Resize)
    cell_->tagContentViewBtn->setGeometry(cell_->tagContentView->rect());
  return QObject::eventFilter(watched, event);
}

void CardMainCellSections::setTags(const QList<BoardTagPtr>& tags) {
  tagCollectionView->setTags(tags);
  // The strip must have its labels before this line: whether the section shows is decided by the
  // chips it laid out, not by the length of the list.
  const bool none = tagCollectionView->chipRects().isEmpty();
  // The fixed height is the strip's rows plus the section's padding, or 0 without chips, so an
  // empty section keeps no padding.
  tagContentViewHeight_ = none ? 0 : tagCollectionView->rowsHeight() + CardMainCellTagStrip::kSectionPadding;
  cell_->tagContentView->setFixedHeight(tagContentViewHeight_);
  cell_->tagContentView->setHidden(none);
  // Keeps the button above the strip, so that clicks on the labels reach it.
  cell_->tagContentViewBtn->raise();
}

void CardMainCellSections::setDelegateContacts(const QList<ContactPtr>& contacts) {
  // A card without assignees gives up the whole section, not just the strip's content.
  cell_->delegateContentView->setHidden(contacts.isEmpty());
  delegateCollectionView->setContacts(contacts);
}

// ---------------------------------------------------------------- Due date and calendar

void CardMainCellSections::setupDueDate() {
  auto* row = new QHBoxLayout(cell_->dueDateContentView);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  dueDateView = new QWidget(cell_->dueDateContentView);
  // The style sheet below selects by this name, so the background and the rounded corners apply to
  // this widget and not to the widgets inside it.
  dueDateView->setObjectName(QStringLiteral("dueDateView"));
  dueDateView->setStyleSheet(QStringLiteral("QWidget#dueDateView { background: transparent; border-radius: 8px; }"));
  auto* pill = new QHBoxLayout(dueDateView);
  pill->setContentsMargins(0, 0, 0, 0);
  pill->setSpacing(4);
  // The edit button carries the icon and the date; the close button sits beside them.
  dueDateEditBtn = new QPushButton(dueDateView);
  dueDateEditBtn->setFlat(true);
  dueDateEditBtn->setCursor(Qt::PointingHandCursor);
  dueDateEditBtn->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
  auto* inside = new QHBoxLayout(dueDateEditBtn);
  inside->setContentsMargins(0, 0, 0, 0);
  inside->setSpacing(4);
  dueDateImgView = new QLabel(dueDateEditBtn);
  dueDateImgView->setFixedSize(kDueDateIconSide, kDueDateIconSide);
  // The icon lies over the button that carries it, and so does the date; both let the mouse
  // through, so a press on either opens the date.
  dueDateImgView->setAttribute(Qt::WA_TransparentForMouseEvents);
  inside->addWidget(dueDateImgView);
  QLabel* label = cell_->dueDateLabel;
  // The cell makes the date label, and here it moves into the edit button, which becomes its
  // parent and deletes it. The cell's pointer stays in use for the text and the colour.
  label->setParent(dueDateEditBtn);
  label->setFont(DefaultStyle::systemFont(kDueDateSize));
  label->clear();
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  inside->addWidget(label);
  pill->addWidget(dueDateEditBtn);
  dueDateCloseBtn = new QPushButton(dueDateView);
  dueDateCloseBtn->setFlat(true);
  dueDateCloseBtn->setCursor(Qt::PointingHandCursor);
  dueDateCloseBtn->setIcon(StyleUtil::getPixmapByName(kCloseIcon, kCloseSide));
  dueDateCloseBtn->setIconSize(QSize(kCloseSide, kCloseSide));
  dueDateCloseBtn->setFixedSize(kCloseSide + 4, kCloseSide + 4);
  dueDateCloseBtn->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
  pill->addWidget(dueDateCloseBtn);
  row->addWidget(dueDateView);

  addToCalendarButton = new QPushButton(cell_->dueDateContentView);
  addToCalendarButton->setCursor(Qt::PointingHandCursor);
  row->addWidget(addToCalendarButton);
  row->addStretch(1);

  // The delegate is read on each click, so it may be set after this object is made.
  connect(dueDateEditBtn, &QPushButton::clicked, this, [this] {
    if (cell_->delegate) cell_->delegate->onCardMainCellViewDuedateEditClick(cell_);
  });
  connect(dueDateCloseBtn, &QPushButton::clicked, this, [this] {
    if (cell_->delegate) cell_->delegate->onCardMainCellViewDuedateDeleteClick(cell_);
  });
  connect(addToCalendarButton, &QPushButton::clicked, this, [this] { onAddToCalendarBtn(); });
}

bool CardMainCellSections::isOverdue(std::optional<qint64> expire) {
  // The date is in milliseconds. A missing one, or one under a full second, never counts as
  // overdue.
  if (!expire || *expire < 1000) return false;
  // Compared in whole seconds: a date of 5500 becomes 5, so it is not overdue while the clock
  // shows 5 and is from 6 on.
  return QDateTime::currentSecsSinceEpoch() > *expire / 1000;
}

void CardMainCellSections::updateDueDateView() {
  const std::optional<qint64> expire = cell_->expire();
  const QString text = expire ? StyleUtil::getCardExpireDateStringFromNumber(*expire) : QString();
  cell_->dueDateLabel->setText(text);
  // The shown text decides, not the value: a missing date or one that yields no text hides the
  // whole row, the calendar button included.
  cell_->dueDateContentView->setHidden(text.isEmpty());
  const bool overdue = isOverdue(expire);
  const QColor tint = overdue ? StyleUtil::colorWithHex(kOverdueColor) : QColor();
  dueDateImgView->setPixmap(StyleUtil::getPixmapByName(kExpireIcon, kDueDateIconSide, tint));
  QPalette palette = cell_->dueDateLabel->palette();
  palette.setColor(QPalette::WindowText, StyleUtil::colorWithHex(overdue ? kOverdueColor : kDueDateColor));
  cell_->dueDateLabel->setPalette(palette);
  // A button does not size itself by the layout it carries.
  dueDateEditBtn->setFixedSize(dueDateEditBtn->layout()->sizeHint());

  const QString title = foundation::localized(kAddToCalendar);
  const QFont font = DefaultStyle::systemFont(kCalendarFontSize);
  addToCalendarButton->setText(title);
  addToCalendarButton->setFont(font);
  addToCalendarButton->setStyleSheet(
      QStringLiteral("QPushButton { color: %1; border: 1px solid %1; border-radius: 8px; background: transparent; "
                     "padding: 0px; }")
          .arg(hexArgb(kCalendarColor)));
  // The style sheet sets no padding, so the 16 pixels added to the text's width are the only room
  // beside it, 8 on each side with the border included.
  addToCalendarButton->setFixedSize(QFontMetrics(font).horizontalAdvance(title) + 16, kCalendarHeight);
}

void CardMainCellSections::onAddToCalendarBtn() {
  // The calendar gets whole seconds: 1700000000999 becomes 1700000000. The same value is passed as
  // start and end, so the event is a point in time.
  const double date = static_cast<double>(cell_->expire().value_or(0) / 1000);
  // The title is what stands in the text view now, including an edit that is not saved yet.
  const QString typed = cell_->titleTextView->toPlainText();
  const QString title = typed.isEmpty() ? kNoTitle : typed;
  const CardDataPtr& card = cell_->cardData();
  // A card with an ID gives the same key on each press. Without one the key is made of the title
  // and the present time in milliseconds, so later presses give new keys.
  const QString key = card && card->cardId
                          ? foundation::shownFormat("%@", *card->cardId)
                          : foundation::shownFormat("%@_%@", title, QDateTime::currentMSecsSinceEpoch());
  // The callback captures nothing of this object, so the card may be closed before the calendar
  // answers.
  EventKitManager::instance().createCalendarEventWithStartDate(
      date, date, key, title, [](bool success, const std::optional<platform::Error>&) {
        // The alert is posted from the main queue, whichever thread the answer comes on, because
        // the observers run on the posting side.
        platform::DispatchQueue::main()->async([success] {
          platform::NotificationCenter::defaultCenter().post(
              foundation::kPopupNormalAlertNotification, QVariant(),
              {{kAlertMessageKey, success ? kCalendarSuccess : kCalendarFailed}});
        });
      });
}

namespace cardsections {

// The early priority builds these strings before namespace-scope objects of ordinary priority in
// the same program or library, so the initialisers of those objects may already read them.
[[gnu::init_priority(101)]] const QString kFile = QStringLiteral("File");
[[gnu::init_priority(101)]] const QString kSetCover = QStringLiteral("Set Cover");
[[gnu::init_priority(101)]] const QString kRemoveCover = QStringLiteral("Remove Cover");
[[gnu::init_priority(101)]] const QString kRename = QStringLiteral("Rename");
[[gnu::init_priority(101)]] const QString kAddToCalendar = QStringLiteral("Add to Calendar");
[[gnu::init_priority(101)]] const QString kNoTitle = QStringLiteral("No Title");

}  // namespace cardsections

namespace cardsections {

// The colours are kept as hex texts and become QColor values only where they are used; they carry
// the same early priority as the texts above.
[[gnu::init_priority(101)]] const QString kOverdueColor = QStringLiteral(DNMR_HEX_DANGER);
[[gnu::init_priority(101)]] const QString kDueDateColor = QStringLiteral(DNMR_HEX_MAIN_TEXT);
[[gnu::init_priority(101)]] const QString kCalendarColor = QStringLiteral(DNMR_HEX_GRADIENT_END);

}  // namespace cardsections
