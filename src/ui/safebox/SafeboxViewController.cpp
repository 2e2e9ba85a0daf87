/*
 * Every way the list can change ends in one reload: a tab click, a search edit, a finished upload
 * and the service's reload hook all call loadSafeBoxItem, which numbers the request, reads the
 * items on a background queue and hands them to applyLoad on the GUI thread. The table then pulls
 * what it paints through rowCount, rowHeight and bindCell, all answered from keepDatas_. Binding a
 * row queues its file check and thumbnail read once per reload, and a picture that arrives is
 * cached by UID and repaints its row. The members are touched on the GUI thread alone; background
 * blocks carry copies and a weak pointer that is tested only back on the main queue.
 */
#include "ui/safebox/SafeboxViewController.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/NotificationNames.h"
#include "core/safebox/SafeBoxTexts.h"
#include "core/safebox/SafeBoxViewModel.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "ui/foundation/BVGradientView.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/safebox/SafeboxTableView.h"
#include "ui/safebox/SafeboxWindowTexts.h"

namespace t = safeboxwindowtexts;

namespace {

constexpr int kSectionHeight = 44;
constexpr int kSearchHeight = 36;
constexpr int kMargin = 16;
constexpr int kUploadMargin = 24;
constexpr int kSectionFontSize = 16;
// Divided by 1024 where it is used: the cache counts in KiB, so its limit is 65536 units, and
// prepareRow must charge its pictures in the same unit.
constexpr qint64 kThumbnailCacheBytes = 64LL * 1024 * 1024;

// One set shared by all controllers, built on first use, so it does not depend on the order in
// which static objects are initialised.
SafeboxViewController::Services& sharedServices() {
  static SafeboxViewController::Services services;
  return services;
}

QColor hex(const QString& text) {
  return StyleUtil::colorWithHex(text);
}

// The list reads and the row checks: one queue, so a later reload reads after an earlier one.
platform::DispatchQueue::Ptr loadQueue() {
  // Lives until the process ends and so outlives any controller; blocks queued here must not
  // assume that the controller which queued them still exists.
  static const platform::DispatchQueue::Ptr queue =
      platform::DispatchQueue::create(QStringLiteral("DNMR.Safebox.List"));
  return queue;
}

}  // namespace

// Replaces the whole set: a member left unset in the argument becomes unset. showEvent looks the
// set up each time, so a hook given after a window was shown takes effect at its next show.
void SafeboxViewController::setServices(Services services) {
  sharedServices() = std::move(services);
}

const SafeboxViewController::Services& SafeboxViewController::services() {
  return sharedServices();
}

// The order matters: setupUi makes the widgets, customUI styles them and reads buttonTitles_, and
// the first tab is chosen last because that touches the tab widgets and starts a load.
SafeboxViewController::SafeboxViewController(QWidget* parent)
    : DNMRAlertBaseViewController(parent), thumbnails_(static_cast<int>(kThumbnailCacheBytes / 1024)) {
  // The positions are shared with kindsOfSection (0 all, 1 pictures, 2 videos, 3 texts, 4 files),
  // and the loops up to kTabCount index this list, so all three must change together.
  buttonTitles_ = {t::kAllKey, t::kPhotosKey, t::kVideosKey, t::kTextKey, t::kFilesKey};
  setupUi();
  customUI();
  viewModel_ = new SafeBoxViewModel(this);
  // A block already waiting on the main queue when the observers are removed can still run; it
  // then finds this pointer null and does nothing.
  QPointer<SafeboxViewController> self(this);
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  // A finished upload rereads the whole list, while a finished download below touches just the one
  // item it names.
  uploadFinishToken_ = center.addObserver(foundation::kKeepUploadFinishNotification, {},
                                          platform::DispatchQueue::main(), [self](const platform::Notification&) {
                                            if (self) self->loadSafeBoxItem();
                                          });
  downloadFinishToken_ = center.addObserver(
      foundation::kKeepDownloadFinishNotification, {}, platform::DispatchQueue::main(),
      [self](const platform::Notification& note) {
        if (!self) return;
        if (note.userInfo.value(foundation::kNotifyAccountNameKey).toString() !=
            LoginManager::instance().loginAccountName())
          return;
        // If the note carries no message, the conversion yields a null pointer, which
        // reloadSafeboxMsg ignores.
        self->reloadSafeboxMsg(note.userInfo.value(safeboxtexts::kUserInfoMsg).value<SafeBoxMessagePtr>());
      });
  // Tab 0, which loads the list.
  setSectionIndex(0);
}

SafeboxViewController::~SafeboxViewController() {
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  center.removeObserver(uploadFinishToken_);
  center.removeObserver(downloadFinishToken_);
  closeEditors();
  // The pointer is weak, so if the window was already destroyed this deletes null, which does
  // nothing.
  delete selectionWindowViewController_.data();
}

// ---- Views ----

void SafeboxViewController::setupUi() {
  sectionContentView_ = new QWidget(this);
  for (int i = 0; i < kTabCount; ++i) {
    auto* button = new CursorButton(sectionContentView_);
    button->setFlat(true);
    // Clicking a tab leaves the keyboard focus where it was, for example in the search field.
    button->setFocusPolicy(Qt::NoFocus);
    connect(button, &QPushButton::clicked, this, [this, i] { onSectionButton(i); });
    sectionButtons_.append(button);
    auto* line = new QWidget(sectionContentView_);
    line->setAttribute(Qt::WA_StyledBackground);
    sectionLines_.append(line);
  }

  searchContentView_ = new QWidget(this);
  // The name is what the style sheet selector in customUI matches, so the fill and border apply to
  // the box and not to the label and field inside it.
  searchContentView_->setObjectName(QStringLiteral("searchContentView"));
  searchContentView_->setAttribute(Qt::WA_StyledBackground);
  auto* searchLayout = new QHBoxLayout(searchContentView_);
  searchLayout->setContentsMargins(10, 0, 10, 0);
  searchLayout->setSpacing(6);
  searchIconImageView_ = new QLabel(searchContentView_);
  searchIconImageView_->setFixedSize(20, 20);
  searchTextField_ = new QLineEdit(searchContentView_);
  searchTextField_->setFrame(false);
  searchTextField_->setAttribute(Qt::WA_MacShowFocusRect, false);
  searchTextField_->installEventFilter(this);
  connect(searchTextField_, &QLineEdit::textChanged, this, [this] { controlTextDidChange(); });
  searchLayout->addWidget(searchIconImageView_);
  searchLayout->addWidget(searchTextField_, 1);

  tableView_ = new SafeboxTableView(this);
  // Below the last item a blank band as high as the add button, so it never covers a row.
  tableView_->rowCount = [this] {
    // With 10 items there are 11 rows: row 10 is the band, for which heightOfRow gives its height
    // and bindCell returns false. In selection mode there are 10, and an empty list has no rows at
    // all.
    const int items = static_cast<int>(keepDatas_.size());
    return items > 0 && !selectingMode_ ? items + 1 : items;
  };
  tableView_->rowHeight = [this](int row, int width) { return heightOfRow(row, width); };
  tableView_->bindCell = [this](SafeboxTableCellView& cell, int row) { return bindCell(cell, row); };
  tableView_->linkClicked = [](const QUrl& link) { platform().openLink(link); };

  emptyView_ = new QWidget(this);
  auto* emptyLayout = new QVBoxLayout(emptyView_);
  emptyImageView_ = new QLabel(emptyView_);
  emptyImageView_->setAlignment(Qt::AlignCenter);
  emptyLayout->addWidget(emptyImageView_, 0, Qt::AlignCenter);

  uploadButtonView_ = new BVGradientView(this);
  uploadButton_ = new CursorButton(uploadButtonView_);
  uploadButton_->setFlat(true);
  uploadButton_->setFocusPolicy(Qt::NoFocus);
  connect(uploadButton_, &QPushButton::clicked, this, [this] { onUploadButton(); });

  multiSelectView_ = new QWidget(this);
  multiSelectView_->setObjectName(QStringLiteral("multiSelectView"));
  multiSelectView_->setAttribute(Qt::WA_StyledBackground);
  auto* barLayout = new QHBoxLayout(multiSelectView_);
  barLayout->setContentsMargins(24, 0, 24, 0);
  // Makes one button of the selection bar and wires it to the given method. The stretch on both
  // sides spreads the buttons evenly, and the order of the calls below is their order from left to
  // right.
  const auto barButton = [this, barLayout](const QString& image, void (SafeboxViewController::*action)()) {
    auto* button = new CursorButton(multiSelectView_);
    button->setFlat(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(40, 40);
    button->setIcon(StyleUtil::getPixmapByName(image, 24));
    button->setIconSize(QSize(24, 24));
    connect(button, &QPushButton::clicked, this, action);
    barLayout->addStretch(1);
    barLayout->addWidget(button);
    barLayout->addStretch(1);
    return button;
  };
  multiSelectForwardButton_ = barButton(t::kForwardImage, &SafeboxViewController::onMultiSelectForwardButton);
  multiSelectDownloadButton_ = barButton(t::kDownloadImage, &SafeboxViewController::onMultiSelectDownloadButton);
  multiSelectDeleteButton_ = barButton(t::kDeleteImage, &SafeboxViewController::onMultiSelectDeleteButton);
  multiSelectCancelButton_ = barButton(t::kCloseImage, &SafeboxViewController::onMultiSelectCancelButton);
  multiSelectView_->hide();
  setMinimumSize(420, 360);
}

void SafeboxViewController::customUI() {
  // The automatic fill paints with the palette's Window colour, so the two settings work only
  // together.
  setAutoFillBackground(true);
  QPalette background = palette();
  background.setColor(QPalette::Window, Qt::white);
  setPalette(background);

  QFont tabFont;
  tabFont.setPixelSize(kSectionFontSize);
  for (int i = 0; i < kTabCount; ++i) {
    sectionButtons_[i]->setFont(tabFont);
    sectionButtons_[i]->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    sectionButtons_[i]->setTitle(foundation::localized(buttonTitles_[i]));
    sectionLines_[i]->setStyleSheet(QStringLiteral("background-color: #%1;").arg(t::kAccentHex));
  }

  uploadButton_->setIcon(StyleUtil::getPixmapByName(t::kAddImage, 24, Qt::white));
  uploadButton_->setIconSize(QSize(24, 24));
  uploadButton_->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
  // Half the side, 28 for a side of 56, turns the square into a circle.
  uploadButtonView_->setLayerCornerRadius(kUploadButtonSide / 2.0);
  uploadButtonView_->setColorArray(StyleUtil::getGradientColorArray());
  uploadButtonView_->redrawView();

  multiSelectView_->setStyleSheet(QStringLiteral("#multiSelectView { background-color: white; border-radius: 8px; }"));
  auto* shadow = new QGraphicsDropShadowEffect(multiSelectView_);
  shadow->setBlurRadius(8);
  shadow->setOffset(0, 4);
  shadow->setColor(StyleUtil::colorWithHex(t::kShadowHex, 0.25));
  multiSelectView_->setGraphicsEffect(shadow);

  searchContentView_->setStyleSheet(
      QStringLiteral("#searchContentView { background-color: #%1; border: 1px solid #%2; border-radius: 8px; }")
          .arg(t::kSearchFillHex, t::kCardBorderHex));
  QFont searchFont;
  searchFont.setPixelSize(16);
  searchTextField_->setFont(searchFont);
  searchTextField_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
  searchTextField_->setPlaceholderText(foundation::localized(t::kSearchKey));
  QPalette field = searchTextField_->palette();
  field.setColor(QPalette::PlaceholderText, hex(t::kPlaceholderTextHex));
  searchTextField_->setPalette(field);
  searchIconImageView_->setPixmap(StyleUtil::getPixmapByName(t::kSearchImage, 20, hex(t::kPlaceholderTextHex)));

  emptyImageView_->setPixmap(StyleUtil::getPixmapByName(t::kEmptyImage, 160));
  emptyView_->hide();
}

// Places everything by hand from the current size, the tab fonts and titles and
// scrollViewBottomConstraint_. Nothing here follows a change of those by itself, so this has to
// run again after one.
void SafeboxViewController::layoutViews() {
  const int width = this->width();
  sectionContentView_->setGeometry(0, 0, width, kSectionHeight);
  // Tabs as wide as their titles need, spread over the row.
  QList<int> widths;
  int total = 0;
  for (CursorButton* button : std::as_const(sectionButtons_)) {
    // The 16 extra pixels also set the underline's width, which therefore reaches about 8 pixels
    // past the text on each side.
    const int need = QFontMetrics(button->font()).horizontalAdvance(button->text()) + 16;
    widths.append(need);
    total += need;
  }
  // At width 420 with titles needing 300 in total, spare is 420 - 32 - 300 = 88 and gap is 17, so
  // a tab needing 60 becomes 77 wide and its underline starts 8 pixels in. When the titles need
  // more than the width, spare is 0 and the tabs keep their needed widths.
  const int spare = std::max(0, width - 2 * kMargin - total);
  const int gap = kTabCount > 1 ? spare / kTabCount : 0;
  int x = kMargin;
  for (int i = 0; i < kTabCount; ++i) {
    const int w = widths[i] + gap;
    sectionButtons_[i]->setGeometry(x, 0, w, kSectionHeight - 2);
    sectionLines_[i]->setGeometry(x + gap / 2, kSectionHeight - 2, widths[i], 2);
    x += w;
  }
  searchContentView_->setGeometry(kMargin, kSectionHeight + 8, width - 2 * kMargin, kSearchHeight);
  // 44 + 8 + 36 + 8 puts the list at 96. The bottom constraint takes height off its lower end, and
  // the clamp below keeps a very low window from giving a negative height.
  const int listTop = kSectionHeight + 8 + kSearchHeight + 8;
  const int listHeight = std::max(0, height() - listTop - scrollViewBottomConstraint_);
  tableView_->setGeometry(0, listTop, width, listHeight);
  emptyView_->setGeometry(0, listTop, width, listHeight);
  // Floats over the list's lower right corner. Its side plus the margin below it is 80, the same
  // sum heightOfRow gives the blank last row; change them together.
  uploadButtonView_->setGeometry(width - kUploadMargin - kUploadButtonSide,
                                 height() - kUploadMargin - kUploadButtonSide, kUploadButtonSide, kUploadButtonSide);
  // Relative to the gradient view, which the button fills completely.
  uploadButton_->setGeometry(0, 0, kUploadButtonSide, kUploadButtonSide);
  multiSelectView_->setGeometry(kMargin, height() - kSelectBarHeight - 8, width - 2 * kMargin, kSelectBarHeight);
  for (const QPointer<QWidget>& toast : toasts_)
    if (toast) toast->move((width - kToastWidth) / 2, (height() - kToastHeight) / 2);
}

void SafeboxViewController::resizeEvent(QResizeEvent* event) {
  DNMRAlertBaseViewController::resizeEvent(event);
  layoutViews();
}

CursorButton* SafeboxViewController::sectionButton(int index) const {
  return index >= 0 && index < kTabCount ? sectionButtons_[index] : nullptr;
}

QWidget* SafeboxViewController::sectionBottomLine(int index) const {
  return index >= 0 && index < kTabCount ? sectionLines_[index] : nullptr;
}

QWidget* SafeboxViewController::uploadButtonView() const {
  return uploadButtonView_;
}

// ---- Tabs and search ----

QList<int> SafeboxViewController::kindsOfSection(int sectionIndex) {
  // An index outside 1 to 4 falls to the default as well and so lists every kind.
  switch (sectionIndex) {
    case 1:
      return {SafeBoxMessage::kKindImage};
    case 2:
      return {SafeBoxMessage::kKindVideo};
    case 3:
      return {SafeBoxMessage::kKindText};
    case 4:
      return {SafeBoxMessage::kKindFile};
    default:
      return {};
  }
}

// Resets all the tabs, so setSectionIndex need not know which one was active before.
void SafeboxViewController::unSelectAllSectionButton() {
  for (int i = 0; i < kTabCount; ++i) {
    sectionButtons_[i]->setTitle(foundation::localized(buttonTitles_[i]));
    sectionButtons_[i]->setStyleSheet(
        QStringLiteral("QPushButton { border: none; background: transparent; color: #%1; }")
            .arg(QStringLiteral(DNMR_HEX_MAIN_TEXT)));
    sectionLines_[i]->hide();
  }
}

// Reloads even when the index is unchanged; onSectionButton is what filters out clicks on the
// active tab. An index out of range highlights no tab and lists everything. A running search stays
// in force, since the load reads the search field again.
void SafeboxViewController::setSectionIndex(int index) {
  sectionIndex_ = index;
  unSelectAllSectionButton();
  if (index >= 0 && index < kTabCount) {
    foundation::AttributedTitle title;
    title.text = foundation::localized(buttonTitles_[index]);
    title.foregroundColor = hex(t::kAccentHex);
    sectionButtons_[index]->setAttributedTitle(title);
    sectionButtons_[index]->setStyleSheet(
        QStringLiteral("QPushButton { border: none; background: transparent; color: #%1; }").arg(t::kAccentHex));
    sectionLines_[index]->show();
  }
  // Must come after sectionIndex_ is set, because the load takes its kinds from it.
  loadSafeBoxItem();
}

void SafeboxViewController::onSectionButton(int index) {
  if (index == sectionIndex_) return;
  setSectionIndex(index);
}

void SafeboxViewController::controlTextDidChange() {
  const qsizetype length = searchTextField_->text().size();
  // Searching starts at two characters. Typing "a" does nothing, "ab" turns search on and reloads,
  // going back to "a" turns it off and reloads the full list once, and clearing the field then
  // does nothing. The length is in UTF-16 units, so a single emoji can count as two.
  if (length > 1 || searchMode_) {
    searchMode_ = length > 1;
    loadSafeBoxItem();
  }
}

bool SafeboxViewController::eventFilter(QObject* watched, QEvent* event) {
  if (watched == searchTextField_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Return and Esc do nothing in the search field.
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
      event->accept();
      return true;
    }
  }
  // Qt asks with this event before it tries shortcuts. Accepting it keeps Esc from triggering one
  // and makes it arrive as an ordinary key press, which the branch above swallows.
  if (watched == searchTextField_ && event->type() == QEvent::ShortcutOverride) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Escape) {
      event->accept();
      return true;
    }
  }
  return DNMRAlertBaseViewController::eventFilter(watched, event);
}

// ---- The list ----

void SafeboxViewController::loadSafeBoxItem() {
  // The filter and the key are copied here on the GUI thread, so the background read never looks
  // at the members.
  const QList<int> kinds = kindsOfSection(sectionIndex_);
  const QString key = searchMode_ ? searchTextField_->text() : QString();
  // With two quick reloads numbered 5 and 6, the answer to 5 finds pendingLoad_ at 6 and is
  // dropped; isLoading stays true until 6 has been applied.
  const int generation = ++pendingLoad_;
  QPointer<SafeboxViewController> self(this);
  loadQueue()->async([self, kinds, key, generation] {
    const QList<SafeBoxMessagePtr> items = SafeBoxMessage::loadAllSafeBoxItemWithType(kinds, key);
    platform::DispatchQueue::main()->async([self, generation, items] {
      if (self) self->applyLoad(generation, items);
    });
  });
}

void SafeboxViewController::applyLoad(int generation, const QList<SafeBoxMessagePtr>& items) {
  // Only the latest reload is shown.
  if (generation != pendingLoad_) return;
  appliedLoad_ = generation;
  ++loadCount_;
  // Has to be replaced before reloadData, since the table's callbacks read it. selectedItems_ is
  // left alone, so marked items stay marked across a reload.
  keepDatas_ = items;
  // Lets each row be checked again when it is next bound. The thumbnails are kept, so known
  // pictures show at once in the meantime.
  preparing_.clear();
  DLogInfo(t::kCountLog, static_cast<quint64>(keepDatas_.size()));
  tableView_->reloadData();
  emptyView_->setVisible(keepDatas_.isEmpty());
  // Keeps the floating button and the selection bar above the list; the bar is raised last and so
  // ends up on top.
  uploadButtonView_->raise();
  multiSelectView_->raise();
}

int SafeboxViewController::heightOfRow(int row, int width) const {
  // The blank band: 56 + 24 = 80 pixels. This test must come before the range check, which would
  // otherwise give the band a height of 1.
  if (row == keepDatas_.size()) return kUploadButtonSide + kUploadMargin;
  if (row < 0 || row >= keepDatas_.size()) return 1;
  return SafeboxTableCellView::rowHeight(*keepDatas_[row], width, selectingMode_);
}

// Compares with isEqual and not by pointer, because a reload brings new objects for the same
// items.
bool SafeboxViewController::isItemSelected(const SafeBoxMessagePtr& item) const {
  return std::any_of(selectedItems_.cbegin(), selectedItems_.cend(),
                     [&item](const SafeBoxMessagePtr& selected) { return selected->isEqual(*item); });
}

// The first row whose item equals the given one, or -1 for a null or unlisted item. Like
// isItemSelected, it does not rely on the pointers being the same.
int SafeboxViewController::rowOf(const SafeBoxMessagePtr& item) const {
  if (!item) return -1;
  for (int row = 0; row < keepDatas_.size(); ++row)
    if (keepDatas_[row]->isEqual(*item)) return row;
  return -1;
}

// Fills the cell for one row. The same cell serves one row after another, so the message,
// callbacks and selection state are set afresh each time. The blank band and any row out of range
// return false.
bool SafeboxViewController::bindCell(SafeboxTableCellView& cell, int row) {
  if (row < 0 || row >= keepDatas_.size()) return false;
  const SafeBoxMessagePtr& item = keepDatas_[row];
  prepareRow(item);
  cell.setMessage(item);
  // The cache owns the image and may delete it on a later insert, so the pointer is used at once
  // and not kept.
  if (const QImage* thumbnail = thumbnails_.object(item->UID())) cell.setThumbnail(*thumbnail);
  cell.delegate = this;
  QPointer<SafeboxViewController> self(this);
  // Captures the row number and not the item, so it refers to the list as it stood when the cell
  // was bound.
  cell.moreButtonCallback = [self, row] {
    if (self) self->onMoreButtonWithIndexPath(row, QCursor::pos());
  };
  cell.messageButtonCallback = [self, row](const QVariant& detail) {
    if (self) self->onMessageWithIndexPath(row, detail);
  };
  cell.setSelectingMode(selectingMode_, isItemSelected(item));
  return true;
}

// The row's file check (which may start a download) and its thumbnail, once per reload, off the
// GUI thread on a copy of the item.
void SafeboxViewController::prepareRow(const SafeBoxMessagePtr& item) {
  const QString uid = item->UID();
  if (preparing_.contains(uid)) return;
  // Marked before the early return below, so texts and undecryptable items are also looked at once
  // per reload. The mark stays after the work is done; applyLoad and reloadSafeboxMsg are what
  // clear it.
  preparing_.insert(uid);
  // An item without a type becomes -1: it still gets its file check, but no thumbnail.
  const int kind = item->messageType.value_or(-1);
  if (kind == SafeBoxMessage::kKindText || item->isUndecryptable()) return;
  const bool picture = kind == SafeBoxMessage::kKindImage || kind == SafeBoxMessage::kKindVideo;
  const SafeBoxMessagePtr copy = item->copy();
  QPointer<SafeboxViewController> self(this);
  // Shares the queue with the list reads, so a reload requested now waits behind the checks queued
  // before it.
  loadQueue()->async([self, copy, uid, picture] {
    copy->checkAndDownload();
    const QImage image = picture ? copy->getImageForShowing() : QImage();
    platform::DispatchQueue::main()->async([self, uid, image, picture] {
      // For other files there is nothing to hand back; a download that finishes is reported
      // through the notification observed in the constructor.
      if (!self || !picture) return;
      // In KiB, to match the cache's limit: a picture of 3,200,000 bytes costs 3125. The minimum
      // of 1 also covers a null image, which has no bytes.
      const int cost = std::max<qint64>(1, image.sizeInBytes() / 1024);
      self->thumbnails_.insert(uid, new QImage(image), static_cast<int>(cost));
      // A null image is remembered, but there is nothing new to paint.
      if (image.isNull()) return;
      // Looks the rows up by UID because the list may have been reloaded since the work was
      // queued. The UID is normally still in preparing_, so this repaint does not start the same
      // check again.
      for (int row = 0; row < self->keepDatas_.size(); ++row)
        if (self->keepDatas_[row]->UID() == uid) self->tableView_->reloadRow(row);
    });
  });
}

void SafeboxViewController::reloadSafeboxMsg(const SafeBoxMessagePtr& item) {
  const int row = rowOf(item);
  // An item stored after the last reload (paged in from another device once the keep list's
  // reload had read the table) joins the list.
  if (row < 0) {
    // A null item is ignored; a real one that is not listed causes a full reload.
    if (item) loadSafeBoxItem();
    return;
  }
  // The item's files arrived: check them and read the thumbnail again.
  const QString uid = keepDatas_[row]->UID();
  // Both entries must go before the row is repainted: the first so the old or missing picture is
  // not used, the second so that prepareRow does not skip the item.
  thumbnails_.remove(uid);
  preparing_.remove(uid);
  // The posted item names the files that arrived.
  if (item != keepDatas_[row]) keepDatas_[row] = item->copy();
  // The repaint binds the row again, and that is what queues the new check and thumbnail read.
  tableView_->reloadRow(row);
}

// ---- Shown and hidden ----

void SafeboxViewController::showEvent(QShowEvent* event) {
  DNMRAlertBaseViewController::showEvent(event);
  layoutViews();
  const QString account = LoginManager::instance().loginAccountName();
  // Without the hook the list still loads and follows the two notifications; only the service's
  // own reload requests are missing.
  if (!services().setSafeboxReload) {
    DLogInfo(t::kNoReloadHookLog, "SafeboxViewController::viewWillAppear");
    return;
  }
  QPointer<SafeboxViewController> self(this);
  // Set at each show for the account logged in at that moment. The hook may be called on any
  // thread, so it only posts to the main queue and tests the weak pointer there; once the
  // controller is gone it does nothing.
  services().setSafeboxReload(account, [self] {
    platform::DispatchQueue::main()->async([self] {
      if (self) self->loadSafeBoxItem();
    });
  });
}

void SafeboxViewController::hideEvent(QHideEvent* event) {
  DNMRAlertBaseViewController::hideEvent(event);
  // Qt also sends a hide event when the window is minimised, so the editors close then too.
  closeEditors();
}
