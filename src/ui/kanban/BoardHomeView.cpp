// BoardHomeView: building, the toolbar, the kanban data, backgrounds, reloads and the events of
// the list items.
#include "ui/kanban/BoardHomeView.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QToolButton>

#include "core/engine/DNMRIMSystem.h"
#include "core/filetransfer/DNMRIMDownloadFileServicer.h"
#include "core/foundation/BundleEx.h"
#include "core/kanban/BoardMeModelCellItem.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "ui/foundation/BoardCursorButton.h"
#include "ui/foundation/OffGuiThread.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/PixelFont.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/ToastTipView.h"
#include "ui/kanban/BoardHomeViewRow.h"
#include "ui/kanban/BoardHomeViewTexts.h"

namespace {
constexpr int kButtonSide = 32;
constexpr int kIconSide = 24;
constexpr int kButtonGap = 8;
constexpr int kRedDotSide = 8;
constexpr int kToastBottom = 16;

// Gives the button its look and size only; layoutToolbar sets its position. The parent widget owns
// it.
BoardCursorButton* toolbarButton(QWidget* parent, const QString& image, const QString& tipKey) {
  auto* button = new BoardCursorButton(parent);
  button->setFlat(true);
  button->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
  button->setIconSize(QSize(kIconSide, kIconSide));
  button->setIcon(QIcon(StyleUtil::getPixmapByName(image, kIconSide)));
  button->setToolTip(foundation::localized(tipKey));
  button->resize(kButtonSide, kButtonSide);
  return button;
}
}  // namespace

// Returns a reference to one static function shared by every view, so assigning to it replaces the
// way covers are fetched for all of them. The default looks up the servicer of the logged-in
// account at each call and answers with nullopt when there is none.
BoardHomeView::CoverFetch& BoardHomeView::coverFetch() {
  static CoverFetch fetch = [](const QString& coverObject, std::function<void(const std::optional<QByteArray>&)> done) {
    const auto servicer = std::dynamic_pointer_cast<filetransfer::DNMRIMDownloadFileServicer>(
        DNMRIMSystem::defaultIMSystem().getDownloadFileServicerWithAccountName(
            LoginManager::instance().loginAccountName()));
    if (!servicer) return done(std::nullopt);
    servicer->cardFile_getFileData(coverObject, 1, std::move(done));
  };
  return fetch;
}

// alive_ is a token whose weak copies travel with background work. It expires when this class's
// members are destroyed, which is before the QWidget base is torn down and QPointer turns null.
BoardHomeView::BoardHomeView(QWidget* parent) : QWidget(parent), alive_(std::make_shared<int>(0)) {
  // Promises Qt that paintEvent covers the whole widget, which is why that method fills the full
  // rectangle before anything else.
  setAttribute(Qt::WA_OpaquePaintEvent);
  buildToolbar();
  buildCollection();
  buildSearch();
  invisibleView_ = new QWidget(this);
  invisibleView_->setObjectName(QStringLiteral("invisibleView"));
  invisibleView_->hide();
  resize(900, 705);
}

BoardHomeView::~BoardHomeView() {
  // The columns and the creation item must not call back into a view being torn down.
  for (auto& [index, cell] : live_) cell->delegate = nullptr;
  // Spare columns are not in live_, so they need a pass of their own.
  for (BoardCell* cell : spare_) cell->delegate = nullptr;
  if (createCell_) createCell_->delegate = nullptr;
}

void BoardHomeView::buildToolbar() {
  toolbarView_ = new QWidget(this);
  toolbarView_->setObjectName(QStringLiteral("toolbarView"));
  toolbarView_->setAttribute(Qt::WA_StyledBackground);
  toolbarView_->setStyleSheet(QStringLiteral("#toolbarView { background: #" DNMR_HEX_WINDOW_BACKGROUND "; }"));
  titleLabel_ = new QLabel(toolbarView_);
  titleLabel_->setTextFormat(Qt::PlainText);  // the kanban's title is chosen by others
  titleLabel_->setFont(pixelFont(17));
  titleLabel_->setStyleSheet(QStringLiteral("color: #" DNMR_HEX_MAIN_TEXT ";"));

  searchImageName_ = kanbanboard::kSearchIcon;
  searchButton_ = toolbarButton(toolbarView_, searchImageName_, kanbanboard::kSearchTip);
  archiveCardListButton_ = toolbarButton(toolbarView_, kanbanboard::kArchiveIcon, kanbanboard::kArchivedCards);
  kanbanBGButton_ = toolbarButton(toolbarView_, kanbanboard::kBackgroundIcon, kanbanboard::kKanbanBackground);
  shareKanbanButton_ = toolbarButton(toolbarView_, kanbanboard::kShareIcon, kanbanboard::kShareKanban);
  leaveKanbanButton_ = toolbarButton(toolbarView_, kanbanboard::kLeaveIcon, kanbanboard::kLeaveKanban);
  activityLogButton_ = toolbarButton(toolbarView_, kanbanboard::kActivityIcon, kanbanboard::kActivity);
  favoriteImageName_ = kanbanboard::kFavoriteStartIcon;
  favoriteButton_ = toolbarButton(toolbarView_, favoriteImageName_, kanbanboard::kAddToFavorite);
  connect(searchButton_, &QAbstractButton::clicked, this, [this] { onSearchButtonPressed(); });
  connect(archiveCardListButton_, &QAbstractButton::clicked, this, [this] { archiveCardListPressed(); });
  connect(kanbanBGButton_, &QAbstractButton::clicked, this, [this] { KanbanBGPressed(); });
  connect(shareKanbanButton_, &QAbstractButton::clicked, this, [this] { shareKanbanPressed(); });
  connect(leaveKanbanButton_, &QAbstractButton::clicked, this, [this] { leaveKanbanPressed(); });
  connect(activityLogButton_, &QAbstractButton::clicked, this, [this] { btnActivityPressed(); });
  connect(favoriteButton_, &QAbstractButton::clicked, this, [this] { onFavoriteButtonPressed(); });

  activityLogRedDotView_ = new QWidget(toolbarView_);
  activityLogRedDotView_->setObjectName(QStringLiteral("activityLogRedDotView"));
  activityLogRedDotView_->setAttribute(Qt::WA_StyledBackground);
  // The dot lies over the activity button, and clicks on it must still reach that button.
  activityLogRedDotView_->setAttribute(Qt::WA_TransparentForMouseEvents);
  activityLogRedDotView_->setStyleSheet(
      QStringLiteral("#activityLogRedDotView { background: #" DNMR_HEX_BADGE "; border-radius: %1px; }")
          .arg(kRedDotSide / 2));
  activityLogRedDotView_->resize(kRedDotSide, kRedDotSide);
  activityLogRedDotView_->hide();
  // Both stay hidden until updateUserTypeButtons knows the user's type.
  shareKanbanButton_->hide();
  leaveKanbanButton_->hide();
}

void BoardHomeView::layoutToolbar() {
  toolbarView_->setGeometry(0, 0, width(), kToolbarHeight);
  // x is the left edge of the next free slot, starting at the right and moving 40 pixels left for
  // each button placed (32 for the button, 8 for the gap).
  int x = width() - kSectionInset - kButtonSide;
  const int y = (kToolbarHeight - kButtonSide) / 2;
  // Right to left: favourite, activity, leave or share, background, archive, search.
  for (BoardCursorButton* button : {favoriteButton_, activityLogButton_, leaveKanbanButton_, shareKanbanButton_,
                                    kanbanBGButton_, archiveCardListButton_, searchButton_}) {
    // A hidden leave or share button gives up its slot, so the buttons to its left close the gap.
    // isHidden is used because it is right even before the view is on screen.
    if (button->isHidden() && (button == leaveKanbanButton_ || button == shareKanbanButton_)) continue;
    button->move(x, y);
    x -= kButtonSide + kButtonGap;
  }
  // Puts the dot 22 pixels right of the button's left edge and 2 below its top, which is the top
  // right corner with a margin of 2.
  activityLogRedDotView_->move(activityLogButton_->x() + kButtonSide - kRedDotSide - 2, activityLogButton_->y() + 2);
  // After the loop x + kButtonSide lies 8 pixels left of the leftmost button. The title runs from
  // one inset to another inset short of that point, and has no width when the window is too
  // narrow.
  titleLabel_->setGeometry(kSectionInset, 0, std::max(0, x + kButtonSide - 2 * kSectionInset), kToolbarHeight);
}

void BoardHomeView::layoutParts() {
  layoutToolbar();
  // The row of lists begins below the toolbar and the search strip, whose height is
  // searchingHeight_; the height is kept from going negative in a very low window.
  row_->setGeometry(0, kToolbarHeight + searchingHeight_, width(),
                    std::max(0, height() - kToolbarHeight - searchingHeight_));
  invisibleView_->setGeometry(rect());
  layoutCollection();
  layoutSearch();
}

void BoardHomeView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutParts();
}

// The picture is enlarged until it covers the area below the toolbar, then centred and clipped. A
// 1600 by 900 picture in a 900 by 600 area becomes about 1066 by 600 and is drawn from x = -83, so
// both sides lose the same amount. The window colour goes under it and shows wherever the picture
// is missing or transparent.
void BoardHomeView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect content(0, kToolbarHeight, width(), std::max(0, height() - kToolbarHeight));
  painter.fillRect(rect(), palette::windowBackground());
  if (background_.isNull() || content.isEmpty()) return;
  // Scaled once per size, then drawn as it is on every repaint.
  if (scaledFor_ != content.size()) {
    scaledBackground_ = background_.scaled(content.size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    scaledFor_ = content.size();
    ++backgroundScaleCount_;
  }
  const QPoint origin(content.x() + (content.width() - scaledBackground_.width()) / 2,
                      content.y() + (content.height() - scaledBackground_.height()) / 2);
  painter.setClipRect(content);
  painter.drawImage(origin, scaledBackground_);
}

void BoardHomeView::send(BoardHomeViewEventType type, const BoardHomeViewPara& para1, const BoardHomeViewPara& para2) {
  if (delegate) delegate->boardHomeViewEvent(type, para1, para2);
}

// Stands for the user type alone and is false without a kanban; the edit rule asked in
// askKanbanCanEdit is kept apart from it.
bool BoardHomeView::userMayCreate() const {
  return kanban_ && (kanban_->userType == 1 || kanban_->userType == 2);
}

// Null is ignored and leaves the present kanban in place. kanban_ is replaced first because the
// helpers below read it and late answers for the previous kanban are recognised by comparing with
// it.
void BoardHomeView::setupWithKanbanData(const KanbanDataPtr& kanban) {
  if (!kanban) return;
  kanban_ = kanban;
  giveSearchUsers();
  titleLabel_->setText(kanban->displayTitle.isEmpty() ? kanban->title : kanban->displayTitle);
  if (!kanban->coverObject.isEmpty()) {
    // Clears the previous kanban's picture at once, so it does not stay behind while the cover
    // loads or if loading fails.
    setBackgroundPicture(QImage());
    loadCoverPicture(kanban->coverObject);
  } else {
    // An unset background and number 0 both mean the plain look, as does a number for which no
    // image name is found.
    const QString name = kanban->background && *kanban->background != 0
                             ? BoardMeCellItem::backgroundImageName(*kanban->background)
                             : QString();
    setBackgroundPicture(name.isNull() ? QImage() : StyleUtil::getImageByName(name));
  }
  boards_ = kanban->board;
  updateFavoriteUI();
  activityLogRedDotView_->setVisible(kanban->haveNewLogActivity());
  updateUserTypeButtons();
  // Withdraws the previous kanban's edit right before the lists are reloaded.
  askKanbanCanEdit();
  marginPending_ = true;
  reloadData();
}

void BoardHomeView::askKanbanCanEdit() {
  // The rule reads the room's group row: asked off the GUI thread, refused until answered.
  kanbanCanEdit_ = false;
  canEditAnswered_ = false;
  applyCreationShown();
  // The copy keeps the kanban alive for the background question and lets the answer be matched to
  // it.
  const KanbanDataPtr kanban = kanban_;
  const std::weak_ptr<int> alive = alive_;
  QPointer<BoardHomeView> self(this);
  foundation::runOffGuiThread([kanban] { return kanban->kanbanCanEdit(); },
                              [kanban, alive, self](bool canEdit) {
                                // If the user moved from kanban A to B while A was being asked,
                                // A's late answer must not set the rights in B. The same test
                                // drops an answer that arrives after the view is gone.
                                if (alive.expired() || !self || self->kanban_ != kanban) return;
                                self->kanbanCanEdit_ = canEdit;
                                self->canEditAnswered_ = true;
                                // Columns already on screen hold their own copy of the right, so
                                // each one is told.
                                for (auto& [index, cell] : self->live_) cell->kanbanCanEdit = canEdit;
                                self->applyCreationShown();
                              });
}

// Governs only what is offered. A user of type 2 sees the creation controls only once the rule has
// answered yes, though userMayCreate accepts that type.
bool BoardHomeView::creationShown() const {
  // Until the rule answers, a member of the room is offered them (the usual answer); a viewer never.
  if (canEditAnswered_) return kanbanCanEdit_;
  return kanban_ && kanban_->userType == 1;
}

void BoardHomeView::applyCreationShown() {
  const bool shown = creationShown();
  for (auto& [index, cell] : live_) cell->setCreationShown(shown);
  if (createCell_) createCell_->setCreationShown(shown);
}

// Type 1 gets the share button, types 2 and 3 the leave button, and any other type neither. The
// toolbar is laid out again because a button shown or hidden changes the slots of the others.
void BoardHomeView::updateUserTypeButtons() {
  const int type = kanban_ ? kanban_->userType : 0;
  shareKanbanButton_->setVisible(type == 1);
  leaveKanbanButton_->setVisible(type == 2 || type == 3);
  layoutToolbar();
}

// The bytes pass from the fetch to a global queue for decoding and then to the main queue, where
// the view may be touched. Missing, empty or undecodable data ends the chain early and leaves the
// plain background set beforehand.
void BoardHomeView::loadCoverPicture(const QString& coverObject) {
  const KanbanDataPtr kanban = kanban_;
  const std::weak_ptr<int> alive = alive_;
  QPointer<BoardHomeView> self(this);
  coverFetch()(coverObject, [kanban, alive, self](const std::optional<QByteArray>& data) {
    if (!data || data->isEmpty()) return;
    // Decoding a large picture stays off the GUI thread.
    platform::DispatchQueue::global()->async([kanban, alive, self, bytes = *data] {
      // QImage may be used on any thread, whereas QPixmap belongs to the GUI thread.
      const QImage picture = QImage::fromData(bytes);
      if (picture.isNull()) return;
      platform::DispatchQueue::main()->async([kanban, alive, self, picture] {
        // Checked only now, since the view or its kanban can change during both the fetch and the
        // decoding.
        if (alive.expired() || !self || self->kanban_ != kanban) return;
        self->setBackgroundPicture(picture);
      });
    });
  });
}

void BoardHomeView::setBackgroundPicture(const QImage& picture) {
  background_ = picture;
  // The scaled copy and its size are dropped with the old picture. Otherwise paintEvent would find
  // the size unchanged and go on drawing the old picture; an invalid QSize never equals the size
  // of a non-empty area.
  scaledBackground_ = QImage();
  scaledFor_ = QSize();
  update();
}

void BoardHomeView::setupBackground(qint64 number) {
  // Accepts 0 to 20; a number outside that range leaves the current background as it is.
  if (number < 0 || number > 20) return;
  // 0 names the default wallpaper, which is the plain look (no picture of its own).
  const QString name = number == 0 ? kanbanboard::kDefaultWallpaper : BoardMeCellItem::backgroundImageName(number);
  if (name.isNull()) return;
  setBackgroundPicture(StyleUtil::getImageByName(name));
}

void BoardHomeView::setupBackground(const QImage& picture) {
  // A null picture is ignored, so this overload cannot clear the background.
  if (!picture.isNull()) setBackgroundPicture(picture);
}

void BoardHomeView::updateFavoriteUI() {
  const bool favorite = kanban_ && kanban_->favorite;
  favoriteImageName_ = favorite ? kanbanboard::kFavoriteFilledIcon : kanbanboard::kFavoriteIcon;
  favoriteButton_->setIcon(QIcon(StyleUtil::getPixmapByName(favoriteImageName_, kIconSide)));
  favoriteButton_->setToolTip(
      foundation::localized(favorite ? kanbanboard::kRemoveFromFavorite : kanbanboard::kAddToFavorite));
}

// Writes into the shared kanban record as well as the button, so whoever else holds that record
// sees the new state too.
void BoardHomeView::changeFavorite(bool favorite) {
  if (kanban_) kanban_->favorite = favorite;
  updateFavoriteUI();
}

void BoardHomeView::setupWithTags(const QList<BoardTagPtr>& tags) {
  tags_ = tags;
}

void BoardHomeView::endBoardCreate() {
  endCreateBoard_ = true;
  reloadData();
}

void BoardHomeView::endQuickCardCreate() {
  // The typed title and the list being filled are both forgotten before the reload, so it starts
  // with no quick creation under way.
  tempQuickTitle_.clear();
  quickCreateCardBoardData_.reset();
  reloadData();
}

void BoardHomeView::reloadWithBoard(const BoardDataPtr& board) {
  // Boards are compared by pointer, so an equal copy of a board is not accepted. A board without a
  // live column is left alone.
  if (!board || !boards_.contains(board)) return;
  for (auto& [index, cell] : live_) {
    if (cell->board() == board) {
      const QSize size = itemSize();
      cell->setupWithBoard(board, kanban_ ? kanban_->userType : 0, size.width(), size.height(), smallStyle_);
      return;
    }
  }
}

void BoardHomeView::reloadWithCard(const CardDataPtr& card) {
  if (!card) return;
  // Matched by boardId and not by pointer, so the card finds its column even if the column holds a
  // different object for the same list.
  for (auto& [index, cell] : live_)
    if (cell->board() && cell->board()->boardId == card->boardId) cell->reloadCardCell(card);
}

void BoardHomeView::editBoardNameCallback(const BoardDataPtr& board) {
  if (!kanban_ || !board) return;
  const int index = int(kanban_->board.indexOf(board));
  if (BoardCell* cell = columnAt(index)) cell->updateBoardTitle(board->title);
}

void BoardHomeView::showReachLimitToast() {
  // Centred across the view and 16 pixels above its bottom edge. The view is its parent, and
  // raise() puts it in front of the lists.
  auto* toast = new ToastTipView(
      QRect((width() - kToastWidth) / 2, height() - kToastBottom - kToastHeight, kToastWidth, kToastHeight), this);
  toast->setupUI(foundation::localized(kanbanboard::kWordLimit), ToastTipView::iconTypeInfo());
  toast->show();
  toast->raise();
}

// Toolbar actions.

void BoardHomeView::onSearchButtonPressed() {
  showCenterSearchView(true);
  send(BoardHomeViewEventType::SearchOpened);
}

void BoardHomeView::archiveCardListPressed() {
  send(BoardHomeViewEventType::ShowArchivedCards);
}

void BoardHomeView::KanbanBGPressed() {
  send(BoardHomeViewEventType::ChangeBackground);
}

void BoardHomeView::shareKanbanPressed() {
  send(BoardHomeViewEventType::ShareKanban);
}

void BoardHomeView::leaveKanbanPressed() {
  send(BoardHomeViewEventType::LeaveKanban);
}

void BoardHomeView::btnActivityPressed() {
  send(BoardHomeViewEventType::ShowActivity);
}

void BoardHomeView::onFavoriteButtonPressed() {
  // The icon is not changed here; it follows the kanban's favorite value when changeFavorite is
  // called.
  send(BoardHomeViewEventType::ToggleFavorite);
}

// The list items' delegate calls.

void BoardHomeView::boardCellStartQuickCreateCard(BoardCell*, const BoardDataPtr& board) {
  // Only one list at a time is in quick creation. Going from list A to list B reloads so that A
  // can close its field, while a first start or a repeat on the same list needs no reload. The
  // comparison must come before the assignment that overwrites the old list.
  const bool other = quickCreateCardBoardData_ && quickCreateCardBoardData_ != board;
  quickCreateCardBoardData_ = board;
  if (other) reloadData();
}

void BoardHomeView::boardCellEndQuickCreateCard(BoardCell*, const BoardDataPtr&) {
  quickCreateCardBoardData_.reset();
  reloadData();
}

void BoardHomeView::boardCellQuickCreateCard(BoardCell*, const BoardDataPtr& board, const QString& title) {
  // Only sends the request; the field stays open until endQuickCardCreate is called.
  if (userMayCreate()) send(BoardHomeViewEventType::QuickCreateCard, board, title);
}

void BoardHomeView::boardCellExpandQuickCreateCard(BoardCell*, const BoardDataPtr& board, const QString& title) {
  if (userMayCreate()) send(BoardHomeViewEventType::NewCardWindow, board, title);
  // Runs after the title has been sent and also when the user may not create, so the inline field
  // closes either way.
  endQuickCardCreate();
}

void BoardHomeView::boardCellQuickTextFieldTextUpdate(BoardCell*, const QString& title) {
  // Keeps the latest typed text in the view, outside the column, until endQuickCardCreate clears
  // it.
  tempQuickTitle_ = title;
}

void BoardHomeView::boardNameTextViewReachLimit(BoardCell*) {
  showReachLimitToast();
}

QList<BoardDataPtr> BoardHomeView::boardCellCurrentKanbanBoards() {
  // Gives the kanban's own list and not boards_, for the move menus that BoardCell builds from it.
  // The list is returned by value, so the caller can walk it while the kanban changes.
  return kanban_ ? kanban_->board : QList<BoardDataPtr>();
}

void BoardHomeView::didBoardCreateCellTapSaveButton(const QString& name, BoardCreateCell*) {
  // The button can be offered before the edit rule has answered, so the right is checked again
  // before the name is sent.
  if (kanbanCanEdit_) send(BoardHomeViewEventType::CreateBoard, name);
}
