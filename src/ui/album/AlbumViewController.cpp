/*
 * Runs an album's window: a header with name, uploaders and file count, a grid of tiles, and a
 * select mode with its own two bars. viewDidLoad() builds the widgets from note, binds the view
 * model and asks it for the album; each answer replaces note and refreshes filter, header, grid
 * and rights in that order. The uploader filter is kept as a user id, and filterPostFiles_ is
 * derived from it again whenever the id or the album changes. Notifications lead to a new fetch or
 * to Esc handling, and their callbacks hold weak pointers because they can be called independently
 * of this widget's lifetime.
 */
#include "ui/album/AlbumViewController.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "core/postedit/BVPostEditModel.h"
#include "core/postmodels/BVSinglePostModel.h"
#include "platform/NotificationCenter.h"
#include "ui/album/AlbumTexts.h"
#include "ui/album/AlbumUploadUserListViewController.h"
#include "ui/album/AlbumUploaderStrip.h"
#include "ui/album/AlbumViewModel.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/ShortcutKeyUtil.h"
#include "ui/foundation/ShownFormat.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/WidgetColors.h"
#include "ui/posts/PostListTableView.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace {

const QString kSeparator = QStringLiteral(" \u00B7 ");
constexpr int kStyleBordered = 1;
constexpr int kStyleGradient = 2;

QColor hex(const char* text) {
  return StyleUtil::colorWithHex(QString::fromLatin1(text));
}

QPushButton* iconButton(QWidget* parent, const QString& image, const QColor& tint, int side) {
  auto* button = new CursorButton(parent);
  button->setFlat(true);
  button->setIcon(QIcon(QPixmap::fromImage(StyleUtil::getImageByName(image, tint))));
  button->setIconSize(QSize(side, side));
  button->setFixedSize(side + 8, side + 8);
  button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
  return button;
}

// A bar button as wide as its text needs, in every language.
BVStyleButton* barButton(QWidget* parent, int style, const QString& key) {
  auto* button = new BVStyleButton(parent);
  const QString title = foundation::localized(key);
  button->setupStyle(style, title);
  // Measured on the localized title with the font the button has after setupStyle(), plus 32 for
  // padding.
  button->setMinimumWidth(button->fontMetrics().horizontalAdvance(title) + 32);
  button->setMinimumHeight(32);
  return button;
}

QWidget* bar(QWidget* parent) {
  auto* view = new QWidget(parent);
  widgetcolors::fillWindow(view, hex(DNMR_HEX_WINDOW_BACKGROUND));
  view->setFixedHeight(AlbumViewController::kBarHeight);
  // Starts hidden; setSelectMode() is what shows and hides both bars.
  view->hide();
  return view;
}

}  // namespace

AlbumViewController::AlbumViewController(QWidget* parent) : PostBaseViewController(parent) {
  // The view model is a child of this widget and is deleted with it.
  viewModel_ = new AlbumViewModel(this);
}

// The observers are registered with a centre shared by the whole application, so they have to be
// removed here. The uploader window is created without a parent, so nothing else in the widget
// tree would delete it; if it was never created or is already gone, the pointer is null and delete
// does nothing.
AlbumViewController::~AlbumViewController() {
  platform::NotificationCenter::defaultCenter().removeObserver(albumObserver_);
  platform::NotificationCenter::defaultCenter().removeObserver(shortcutObserver_);
  delete uploadUserListWindowController_.data();
}

void AlbumViewController::viewDidLoad() {
  if (loaded_) return;
  loaded_ = true;
  widgetcolors::fillWindow(this, Qt::white);
  // customUI() reads the note, so without one no header, grid or bars are built. Their pointers
  // then stay null, which is why later methods test them.
  if (note) customUI();
  // Bound before the fetch below, so that its answer finds the callbacks in place.
  bindViewModel();
  if (note && note->noteID) viewModel_->getAlbum(*note->noteID);
  filterPostFiles_.clear();

  // Built once here and only shown later, which lets the list keep its check mark from one opening
  // to the next.
  uploadUserListViewController_ = new AlbumUploadUserListViewController;
  uploadUserListWindowController_ = new CustomTittleWindowController(foundation::localized(albumtexts::kUploadMembers));
  uploadUserListWindowController_->setContentViewController(uploadUserListViewController_);
  uploadUserListViewController_->viewDidLoad();

  QPointer<AlbumViewController> weak(this);
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  albumObserver_ = center.addObserver(foundation::kUpdateAlbumNotification, {}, nullptr,
                                      [weak](const platform::Notification& notification) {
                                        if (!weak || !weak->note || !weak->note->noteID) return;
                                        // Only a number naming this album.
                                        bool isNumber = false;
                                        const qint64 id = notification.object.toLongLong(&isNumber);
                                        // QVariant also converts numeric text: the string "42"
                                        // would yield 42 with isNumber true. This test drops
                                        // strings, so only the id passed as a number causes a
                                        // fetch.
                                        if (notification.object.typeId() == QMetaType::QString) return;
                                        if (isNumber && id == *weak->note->noteID) weak->viewModel_->getAlbum(id);
                                      });
  shortcutObserver_ = center.addObserver(
      foundation::kShortcutPressedNotification, {}, nullptr, [weak](const platform::Notification& notification) {
        if (!weak) return;
        auto* event = notification.object.value<QEvent*>();
        if (!event || event->type() != QEvent::KeyPress) return;
        auto* key = static_cast<QKeyEvent*>(event);
        // The notification reaches every open album window's observer. Only the one whose content
        // is in the active window goes on, so Esc does not act on the other albums, nor on this
        // one while its uploader list is the active window.
        auto* window = qobject_cast<CustomTittleWindowController*>(QApplication::activeWindow());
        if (!window || window->contentViewController() != weak) return;
        if (ShortcutKeyUtil::isKeyEsc(key) && !ShortcutKeyUtil::isPressingCommand(key)) weak->onEscape();
      });
  // Has to come after loaded_ is set, since setSelectMode() otherwise stores the flag and returns
  // without touching the bars or the grid.
  setSelectMode(false);
}

// Requires a note, since its name is read at the end. Widgets join the column from top to bottom:
// header, select bar, grid, action bar. The grid alone has a stretch factor, so it takes the
// height that the bars give up when hidden.
void AlbumViewController::customUI() {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* header = new QWidget(this);
  auto* headerColumn = new QVBoxLayout(header);
  headerColumn->setContentsMargins(kGridMargin, 12, 8, 4);
  headerColumn->setSpacing(6);
  auto* nameRow = new QHBoxLayout;
  albumNameLabel_ = new QLabel(header);
  albumNameLabel_->setTextFormat(Qt::PlainText);  // the name its creator chose
  QFont nameFont = albumNameLabel_->font();
  nameFont.setPixelSize(20);
  nameFont.setBold(true);
  albumNameLabel_->setFont(nameFont);
  albumNameLabel_->setWordWrap(true);
  // At most two lines.
  albumNameLabel_->setMaximumHeight(QFontMetrics(nameFont).lineSpacing() * 2 + 2);
  widgetcolors::setTextColor(albumNameLabel_, hex(DNMR_HEX_MAIN_TEXT));
  nameRow->addWidget(albumNameLabel_, 1);
  moreButton_ = iconButton(header, QStringLiteral("icon_moment_more"), QColor(), 24);
  connect(moreButton_, &QPushButton::clicked, this, [this] {
    if (QMenu* menu = albumMenu()) {
      // popup() returns at once, so the menu cannot be deleted here; the attribute makes it delete
      // itself when closed.
      menu->setAttribute(Qt::WA_DeleteOnClose);
      menu->popup(QCursor::pos());
    }
  });
  nameRow->addWidget(moreButton_, 0, Qt::AlignTop);
  headerColumn->addLayout(nameRow);

  auto* infoRow = new QHBoxLayout;
  infoRow->setSpacing(4);
  uploadUserView_ = new AlbumUploaderStrip(header);
  infoRow->addWidget(uploadUserView_);
  uploadUserMoreButton_ = iconButton(header, QStringLiteral("icon_sign_arrowdown"), hex(DNMR_HEX_SECONDARY_TEXT), 16);
  connect(uploadUserMoreButton_, &QPushButton::clicked, this, &AlbumViewController::onUploadUserMoreButton);
  infoRow->addWidget(uploadUserMoreButton_);
  albumInfoLabel_ = new QLabel(header);
  albumInfoLabel_->setTextFormat(Qt::PlainText);
  widgetcolors::setTextColor(albumInfoLabel_, hex(DNMR_HEX_SECONDARY_TEXT));
  infoRow->addWidget(albumInfoLabel_, 1);
  headerColumn->addLayout(infoRow);
  column->addWidget(header);

  selectBarView_ = bar(this);
  auto* selectRow = new QHBoxLayout(selectBarView_);
  selectRow->setContentsMargins(kGridMargin, 8, kGridMargin, 8);
  cancelSelectButton_ = barButton(selectBarView_, kStyleBordered, albumtexts::kCancel);
  // The button sits in a bar that is visible only in select mode, so the toggle turns the mode
  // off.
  connect(cancelSelectButton_, &QPushButton::clicked, this, [this] { setSelectMode(!selectMode_); });
  selectAllButton_ = barButton(selectBarView_, kStyleGradient, albumtexts::kSelectAll);
  connect(selectAllButton_, &QPushButton::clicked, this, &AlbumViewController::onSelectAllButton);
  selectRow->addWidget(cancelSelectButton_);
  selectRow->addStretch(1);
  selectRow->addWidget(selectAllButton_);
  column->addWidget(selectBarView_);

  collectionView_ = new PostListTableView(this);
  // Rounds up so that a partly filled last row is counted: with 4 columns, 9 items would give (9 +
  // 3) / 4 = 3 rows. No items give 0 rows.
  collectionView_->rowCount = [this] { return (numberOfItems() + kColumns - 1) / kColumns; };
  collectionView_->rowHeight = [this](int) { return tileSide() + kTileGap; };
  collectionView_->paintRow = [this](QPainter* painter, const QRect& rect, int row, bool) {
    paintGridRow(painter, rect, row);
  };
  connect(collectionView_, &PostListTableView::rowClicked, this,
          [this](int row, const QPoint& point) { gridPressed(row, point, false, QPoint()); });
  // The right click arrives in global coordinates. It is mapped to the viewport for finding the
  // tile, and the global point is passed along too; a left click passes an empty point there.
  connect(collectionView_, &PostListTableView::tableViewRightClick, this, [this](int row, const QPoint& global) {
    gridPressed(row, collectionView_->viewport()->mapFromGlobal(global), true, global);
  });
  column->addWidget(collectionView_, 1);

  selectModeBottomBar_ = bar(this);
  auto* actions = new QHBoxLayout(selectModeBottomBar_);
  actions->setContentsMargins(kGridMargin, 8, kGridMargin, 8);
  actions->setSpacing(12);
  // The slot is a pointer to a member function, so the three buttons share one way of being built.
  // Their equal stretch factors divide the spare width evenly.
  const auto action = [this, actions](const QString& key, void (AlbumViewController::*slot)()) {
    BVStyleButton* button = barButton(selectModeBottomBar_, kStyleBordered, key);
    connect(button, &QPushButton::clicked, this, slot);
    actions->addWidget(button, 1);
  };
  action(albumtexts::kDownload, &AlbumViewController::onDownButton);
  action(albumtexts::kForward, &AlbumViewController::onShareButton);
  action(albumtexts::kDelete, &AlbumViewController::onDeleteButton);
  column->addWidget(selectModeBottomBar_);

  // Fills the window from the note it was opened with, so there is something to read before the
  // fetch answers.
  albumNameLabel_->setText(note->getMsg());
  refreshHeader();
  readRights();
}

void AlbumViewController::bindViewModel() {
  QPointer<AlbumViewController> weak(this);
  viewModel_->setDataLoading([weak](bool loading) {
    if (weak) weak->hudShow(loading);
  });
  viewModel_->setErrorAlert([weak](const QString& text) {
    if (weak && !text.isEmpty()) weak->showAlert(text);
  });
  // A null post leaves the shown album as it is. Otherwise the order matters: select mode ends
  // first, which drops a selection made on the old files; note is replaced before applyFilter(),
  // which reads its files; and the grid is reloaded once the old tiles are gone and the filter is
  // current.
  viewModel_->onDataChanged = [weak](const posts::PostPtr& post) {
    if (!weak || !post) return;
    weak->setSelectMode(false);
    weak->note = post;
    weak->tiles_.clear();
    // The filter survives a new fetch and shows that fetch's files.
    weak->applyFilter();
    if (weak->albumNameLabel_) weak->albumNameLabel_->setText(post->getMsg());
    weak->refreshHeader();
    weak->reloadGrid();
    weak->readRights();
    Q_EMIT weak->albumChanged();
  };
  // Accepted or not, the answer ends in coverChangeAnswered. Only an accepted cover is applied and
  // announced to the rest of the application; a refused one shows an alert.
  viewModel_->onSetCoverDone = [weak](bool accepted, const QString& objectId) {
    if (!weak) return;
    if (accepted) {
      weak->coverAccepted(objectId);
      platform::NotificationCenter::defaultCenter().post(foundation::kPostCreateOrUpdateNotification);
    } else {
      weak->showAlert(foundation::localized(albumtexts::kCoverFailed));
    }
    Q_EMIT weak->coverChangeAnswered(accepted);
  };
}

QString AlbumViewController::albumInfoText() const {
  if (!note) return QString();
  // createTime is divided by 1000 to get the seconds the date text takes; an album without a
  // creation time passes nullopt on.
  const std::optional<double> seconds =
      note->createTime ? std::optional<double>(static_cast<double>(*note->createTime / 1000)) : std::nullopt;
  // Starts with a separator because the label follows the uploader avatars in the same row. The
  // count is of all the album's files, even while a filter shows fewer.
  return kSeparator + StyleUtil::getPostTimeStringByDate(seconds) + kSeparator +
         foundation::shownFormat(foundation::localizedPlural(albumtexts::kItemsFormat, note->files.size()),
                                 QString::number(note->files.size()));
}

void AlbumViewController::refreshHeader() {
  // The label is null when the window was loaded without a note, and the strip and arrow button
  // are created together with it, so this one test covers all three.
  if (!albumInfoLabel_ || !note) return;
  albumInfoLabel_->setText(albumInfoText());
  uploadUserView_->setUploaders(note->uploadUsers, filterUserId_);
  uploadUserMoreButton_->setVisible(!note->uploadUsers.isEmpty());
}

// Before loading, only the flag is kept. Afterwards, turning the mode off always empties the
// selection, even if it was off already, while turning it on leaves currentSelectArr_ as it is.
void AlbumViewController::setSelectMode(bool on) {
  const bool leaving = selectMode_ && !on;
  selectMode_ = on;
  if (!loaded_) return;
  if (leaving || !on) currentSelectArr_.clear();
  if (selectBarView_) selectBarView_->setVisible(on);
  if (selectModeBottomBar_) selectModeBottomBar_->setVisible(on);
  reloadGrid();
}

// An empty filterPostFiles_ can mean either no filter or an uploader without files here;
// filterUserId_ tells the two apart. Files without a creator never match, as the id compared is
// above 0.
void AlbumViewController::applyFilter() {
  filterPostFiles_.clear();
  if (filterUserId_ <= 0 || !note) return;
  for (const posts::PostFilePtr& file : note->files)
    if (file && file->creatorID == filterUserId_) filterPostFiles_ << file;
}

// The files are picked before the reload so that the grid shows the new choice. The header is
// refreshed because the strip narrows to the chosen uploader; an id of 0 brings everyone back.
void AlbumViewController::onFilterUploadUserWithUserId(qint64 userId) {
  filterUserId_ = userId;
  applyFilter();
  refreshHeader();
  reloadGrid();
}

void AlbumViewController::onUploadUserMoreButton() {
  if (!uploadUserListWindowController_ || !uploadUserListViewController_) return;
  // Until the view model has an album, the list keeps what it had, which at first is no rows at
  // all. Afterwards each opening hands over the latest post and uploaders, so counts and title
  // follow the last fetch.
  if (const posts::PostPtr& post = viewModel_->post) {
    uploadUserListViewController_->post = post;
    uploadUserListViewController_->setUploadUsers(post->uploadUsers);
    QPointer<AlbumViewController> weak(this);
    uploadUserListViewController_->onFilterUploadUserWithUserId = [weak](qint64 userId) {
      if (weak) weak->onFilterUploadUserWithUserId(userId);
    };
  }
  uploadUserListViewController_->reloadData();
  uploadUserListWindowController_->setTitleStr(foundation::localized(albumtexts::kUploadMembers));
  // Modal without waiting here: the user closes the window.
  uploadUserListWindowController_->setWindowModality(Qt::ApplicationModal);
  // The modality is set before this call because Qt does not apply a change of modality to a
  // window that is already visible.
  uploadUserListWindowController_->show();
  uploadUserListWindowController_->raise();
}

// Esc works in two steps: the first press in select mode only leaves the mode, the next one closes
// the window. If the view is not inside a CustomTittleWindowController, the cast gives null and
// nothing closes.
void AlbumViewController::onEscape() {
  if (selectMode_) {
    setSelectMode(false);
    return;
  }
  if (auto* window = qobject_cast<CustomTittleWindowController*>(this->window())) window->closeWindow();
}

void AlbumViewController::resizeEvent(QResizeEvent* event) {
  PostBaseViewController::resizeEvent(event);
  // The grid's row height comes from tileSide(), so the rows are laid out again after each change
  // of size.
  reloadGrid();
}
