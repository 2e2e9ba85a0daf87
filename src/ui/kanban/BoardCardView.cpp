/*
 * Builds the widget tree of the card view and handles its raw events. The constructor stacks the
 * cover above a body made of the content table, comment box and form buttons on the left and the
 * action column on the right; a progress overlay lies outside the layouts. Clicks on action rows
 * arrive through an event filter, which looks the row up in a map and runs the method registered
 * for it. Ordinary buttons use signals, and sendEvent() is the exit towards the window controller.
 */
#include "ui/kanban/BoardCardView.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/foundation/BundleEx.h"
#include "ui/cells/MessageLinks.h"
#include "ui/chat/IMDragView.h"
#include "ui/foundation/AspectFillView.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/DisableStyleView.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/kanban/BoardCardViewHooks.h"
#include "ui/kanban/BoardCardViewTable.h"
#include "ui/kanban/BoardCardViewTexts.h"

namespace {
constexpr int kActionRowHeight = 40;
constexpr int kActionFontSize = 17;
constexpr int kActionIconSide = 20;
// A minimum: buildActionColumn() widens the column when a translated title needs more room.
constexpr int kActionColumnWidth = 200;
// Icon, spacing and margins of an action row, with the column's own margin and a scroll bar.
constexpr int kActionRowChrome = 70;
constexpr int kCornerRadius = 5;
constexpr int kCommentFontSize = 15;
constexpr int kSendSide = 28;
constexpr int kButtonWidth = 96;
constexpr int kButtonHeight = 32;
// Style numbers handed to BVStyleButton::setupStyle(): the first for Cancel, the second for
// Create.
constexpr qint64 kBorderedStyle = 1;
constexpr qint64 kGradientStyle = 2;
}  // namespace

BoardCardView::BoardCardView(QWidget* parent) : QWidget(parent), alive_(std::make_shared<int>(0)) {
  colorArray_ = DefaultStyle::getKanbanCardColorArray();
  setAttribute(Qt::WA_TranslucentBackground);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  // The builders assign the member pointers, so each has to run before its widget is added to a
  // layout.
  buildCover();
  root->addWidget(coverView);

  auto* body = new QHBoxLayout;
  body->setContentsMargins(0, 0, 0, 0);
  body->setSpacing(0);
  leftView = new QWidget(this);
  leftView->setAttribute(Qt::WA_TranslucentBackground);
  auto* left = new QVBoxLayout(leftView);
  left->setContentsMargins(0, 0, 0, 0);
  left->setSpacing(0);
  leftTableView = new BoardCardViewTable(leftView);
  leftTableView->rowCount = [this] { return numberOfRows(); };
  leftTableView->cellDelegate = this;
  leftTableView->bindCell = [this](CardReplyTableCellView& cell, int row) {
    // The fixed rows come first in the table, so row 2 is entry 0 and row 5 is entry 3. A row
    // outside the current list leaves the cell as it is.
    const int index = row - kFixedRows;
    if (tableDataSource_ == kTableSourceActivity) {
      // The text list is read with value(), which yields an empty string for a missing index,
      // where at() requires a valid one.
      if (index >= 0 && index < activityLogs_.size())
        cell.setupLogData(activityLogs_.at(index), activityTexts_.value(index));
    } else if (index >= 0 && index < replys_.size()) {
      cell.setReplyData(replys_.at(index));
    }
  };
  // Only web pages and mail addresses open, through the one checked opener.
  leftTableView->openLink = [](const QUrl& url) { links::openLink(url); };
  // A new width of the rows (window resize, scroll bar shown or gone) re-fits the rows.
  leftTableView->widthChanged = [this] { updateMainCellViewWidth(); };
  // These two fixed cells exist once and report straight to the view through plain pointers, which
  // the destructor clears again.
  leftTableView->inListCell()->delegate = this;
  leftTableView->mainCell()->delegate = this;
  left->addWidget(leftTableView, 1);
  buildComment();
  left->addWidget(commentContentView);

  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(16, 8, 16, 16);
  buttons->setSpacing(12);
  buttons->addStretch(1);
  cancelButton = new BVStyleButton(leftView);
  cancelButton->setupStyle(kBorderedStyle, foundation::localized(kanbancardview::kCancel));
  cancelButton->setFixedSize(kButtonWidth, kButtonHeight);
  createButton = new BVStyleButton(leftView);
  createButton->setupStyle(kGradientStyle, foundation::localized(kanbancardview::kCreate));
  createButton->setFixedSize(kButtonWidth, kButtonHeight);
  connect(cancelButton, &QPushButton::clicked, this, [this] { onCancelButton(); });
  connect(createButton, &QPushButton::clicked, this, [this] { onCreateButton(); });
  buttons->addWidget(cancelButton);
  buttons->addWidget(createButton);
  left->addLayout(buttons);
  // The left side takes all spare width, since the action column has a fixed one.
  body->addWidget(leftView, 1);

  buildActionColumn();
  body->addWidget(rightView);
  root->addLayout(body, 1);

  // Belongs to no layout, because it has to cover the whole view; resizeEvent() and hudShow() set
  // its geometry.
  hudView = new QWidget(this);
  auto* hud = new QVBoxLayout(hudView);
  auto* progress = new QProgressBar(hudView);
  // Equal minimum and maximum make Qt show a busy indicator without a percentage.
  progress->setRange(0, 0);
  progress->setFixedWidth(120);
  progress->setTextVisible(false);
  hud->addWidget(progress, 0, Qt::AlignCenter);
  hudView->hide();

  // The mode and the empty data are applied last, when all the parts built above exist.
  setEditMode(false);
  resetData();
}

// Child widgets are deleted by the QWidget base destructor, after this class's own members are
// gone. The cells therefore outlive the delegate they point to for a moment, and the pointers are
// cleared while the view is still whole.
BoardCardView::~BoardCardView() {
  removeGlobalDragMonitor();
  // The rows keep plain pointers back to the view.
  leftTableView->cellDelegate = nullptr;
  leftTableView->inListCell()->delegate = nullptr;
  leftTableView->mainCell()->delegate = nullptr;
}

void BoardCardView::buildCover() {
  coverView = new AspectFillView(this);
  // With height 0 the cover takes no space until one is set.
  coverView->setFixedHeight(0);
  coverImgView = new QLabel(coverView);
  coverImgView->setAlignment(Qt::AlignCenter);
  coverImgView->hide();
  auto* layout = new QVBoxLayout(coverView);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(coverImgView);
}

// Makes one clickable row with icon and title and appends it to the column, which must already
// have its layout. `label` receives the title label and may be null; `action` is the method a left
// click on the row runs.
DisableStyleView* BoardCardView::addActionRow(QWidget* column, const QString& icon, bool tinted, const QString& text,
                                              QLabel** label, void (BoardCardView::*action)()) {
  auto* row = new DisableStyleView(column);
  row->setFixedHeight(kActionRowHeight);
  row->setCursor(Qt::PointingHandCursor);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(12, 0, 8, 0);
  layout->setSpacing(10);
  auto* image = new QLabel(row);
  // Untinted icons get an invalid QColor instead of a tint.
  const QColor tint = tinted ? StyleUtil::colorWithHex(kanbancardview::kIconTint) : QColor();
  image->setPixmap(StyleUtil::getPixmapByName(icon, kActionIconSide, tint));
  image->setFixedSize(kActionIconSide, kActionIconSide);
  layout->addWidget(image);
  auto* title = new QLabel(foundation::localized(text), row);
  title->setFont(DefaultStyle::systemFont(kActionFontSize));
  StyleUtil::setLabelTextColor(title, kanbancardview::kLabelColor);
  layout->addWidget(title, 1);
  if (label) *label = title;
  // Both steps are needed: the filter brings the row's mouse events to this view, and the map says
  // which method they run. A row missing from either does not react.
  row->installEventFilter(this);
  actionOf_[row] = action;
  column->layout()->addWidget(row);
  return row;
}

void BoardCardView::buildActionColumn() {
  using namespace kanbancardview;
  rightView = new QWidget(this);
  rightView->setFixedWidth(kActionColumnWidth);
  rightView->setAttribute(Qt::WA_TranslucentBackground);
  auto* outer = new QVBoxLayout(rightView);
  outer->setContentsMargins(0, 8, 8, 8);
  rightScrollView = new QScrollArea(rightView);
  rightScrollView->setFrameShape(QFrame::NoFrame);
  rightScrollView->setWidgetResizable(true);
  rightScrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  rightScrollView->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  rightScrollView->viewport()->setAutoFillBackground(false);
  // Created without a parent; setWidget() below hands it to the scroll area, which then owns it.
  auto* column = new QWidget;
  column->setAttribute(Qt::WA_TranslucentBackground);
  // The layout has to be in place before the first addActionRow(), which appends through
  // column->layout().
  auto* rows = new QVBoxLayout(column);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(4);
  positionContentView =
      addActionRow(column, kInListIcon, true, kInList, &positionTitleLabel, &BoardCardView::onPositionView);
  fileContentView = addActionRow(column, kFileIcon, true, kUploadFile, &fileTitleLabel, &BoardCardView::onFileView);
  delegatesContentView =
      addActionRow(column, kMemberIcon, true, kExecutor, &delegatesTitleLabel, &BoardCardView::onDelegatesView);
  expiredContentView =
      addActionRow(column, kCalendarIcon, true, kDueDate, &expiredTitleLabel, &BoardCardView::onExpiredView);
  tagContentView = addActionRow(column, kTagIcon, true, kLabel, &tagTitleLabel, &BoardCardView::onTagView);
  styleContentView = addActionRow(column, kStyleIcon, false, kCardPattern, &styleLabel, &BoardCardView::onStyleView);
  shareContentView = addActionRow(column, kShareIcon, false, kShare, &shareTitleLabel, &BoardCardView::onShareView);

  // The archive row stays usable on an archived card: a plain row, without the disabled look.
  archiveContentView = new QWidget(column);
  archiveContentView->setCursor(Qt::PointingHandCursor);
  auto* archive = new QHBoxLayout(archiveContentView);
  archive->setContentsMargins(12, 0, 8, 0);
  archive->setSpacing(10);
  archiveImageView = new QLabel(archiveContentView);
  archiveImageView->setFixedSize(kActionIconSide, kActionIconSide);
  archive->addWidget(archiveImageView);
  archiveTitleLabel = new QLabel(archiveContentView);
  archiveTitleLabel->setFont(DefaultStyle::systemFont(kActionFontSize));
  StyleUtil::setLabelTextColor(archiveTitleLabel, kLabelColor);
  archive->addWidget(archiveTitleLabel, 1);
  // Registered by hand in the same way as addActionRow() does, so that eventFilter() treats this
  // row like the others.
  archiveContentView->installEventFilter(this);
  actionOf_[archiveContentView] = &BoardCardView::onArchiveView;
  rows->addWidget(archiveContentView);
  rows->addStretch(1);
  rightScrollView->setWidget(column);
  column->setAutoFillBackground(false);  // the scroll area turned it on; the view's colour shows
  // Wide enough for the longest row title of the language.
  int widest = 0;
  // The archive title has no text yet at this point and is left out of the measure.
  for (QLabel* title : {positionTitleLabel, fileTitleLabel, delegatesTitleLabel, expiredTitleLabel, tagTitleLabel,
                        styleLabel, shareTitleLabel})
    widest = std::max(widest, title->sizeHint().width());
  // The larger of the two widths wins: a widest title of 100 pixels gives 170 and the column stays
  // at 200, while one of 150 gives 220.
  rightView->setFixedWidth(std::max(kActionColumnWidth, widest + kActionRowChrome));
  outer->addWidget(rightScrollView);
}

void BoardCardView::buildComment() {
  using namespace kanbancardview;
  commentContentView = new QWidget(leftView);
  // The view itself is translucent, so the strip fills its own background, using the palette's
  // Window colour.
  commentContentView->setAutoFillBackground(true);
  QPalette palette = commentContentView->palette();
  palette.setColor(QPalette::Window, StyleUtil::colorWithHex(kBackgroundColor));
  commentContentView->setPalette(palette);
  auto* column = new QVBoxLayout(commentContentView);
  column->setContentsMargins(0, 0, 0, 8);
  column->setSpacing(8);
  commentTopLine = new QWidget(commentContentView);
  commentTopLine->setFixedHeight(1);
  commentTopLine->setAutoFillBackground(true);
  QPalette line = commentTopLine->palette();
  line.setColor(QPalette::Window, StyleUtil::colorWithHex(kTopLineColor));
  commentTopLine->setPalette(line);
  column->addWidget(commentTopLine);
  auto* row = new QHBoxLayout;
  row->setContentsMargins(16, 0, 12, 0);
  row->setSpacing(8);
  commentTextView = new IMTextView(commentContentView);
  commentTextView->setFont(DefaultStyle::systemFont(kCommentFontSize));
  commentTextView->setFrameShape(QFrame::NoFrame);
  commentTextView->setStyleSheet(QStringLiteral("background: transparent;"));
  commentTextView->viewport()->setAutoFillBackground(false);
  commentTextView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  commentTextView->setEditDelegate(this);
  connect(commentTextView, &QPlainTextEdit::textChanged, this, [this] { commentTextChanged(); });
  // Every caret or selection change may open or close the mention picker.
  const auto selectionChanged = [this] {
    // The hook is looked up at each change, so one that is installed later takes effect, and
    // without one nothing happens.
    if (const auto& hook = boardCardViewHooks().commentSelectionChanged) hook(*this);
  };
  // Both signals are needed, because the caret can move without a selection and a selection can
  // change while the caret stays.
  connect(commentTextView, &QPlainTextEdit::cursorPositionChanged, this, selectionChanged);
  connect(commentTextView, &QPlainTextEdit::selectionChanged, this, selectionChanged);
  // Lets eventFilter() see the box lose focus, which is when the draft is saved.
  commentTextView->installEventFilter(this);
  row->addWidget(commentTextView, 1);
  sendMsgBtn = new CursorButton(commentContentView);
  sendMsgBtn->setFlat(true);
  sendMsgBtn->setFocusPolicy(Qt::NoFocus);  // typing goes on in the box
  sendMsgBtn->setFixedSize(kSendSide, kSendSide);
  sendMsgBtn->setIconSize(QSize(kSendSide, kSendSide));
  QIcon send(StyleUtil::getPixmapByName(kSendIcon, kSendSide));
  send.addPixmap(StyleUtil::getPixmapByName(kSendPressedIcon, kSendSide), QIcon::Active);
  sendMsgBtn->setIcon(send);
  sendMsgBtn->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
  connect(sendMsgBtn, &QPushButton::clicked, this, [this] { onSendButton(); });
  // Keeps the button at the lower edge when the text box is taller than the button.
  row->addWidget(sendMsgBtn, 0, Qt::AlignBottom);
  column->addLayout(row);
  replyProcessing_ = false;
  updateCommentTextContentViewH(0);
  commentTextView->updatePlaceHolderString(QVariant());
}

// Because of the translucent background the view paints its own colour; the corners outside the
// rounded shape stay transparent.
void BoardCardView::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
  painter.fillPath(shape, StyleUtil::colorWithHex(kanbancardview::kBackgroundColor));
}

void BoardCardView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  hudView->setGeometry(rect());
  // The drop overlay may not exist, and like the progress overlay it has to follow the size by
  // hand.
  if (IMDragView* overlay = dragView()) overlay->setGeometry(rect());
}

bool BoardCardView::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease) {
    const auto found = actionOf_.find(watched);
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (found != actionOf_.end() && mouse->button() == Qt::LeftButton) {
      auto* widget = static_cast<QWidget*>(watched);
      // A press that is dragged off the row and released outside runs nothing: on a row 40 pixels
      // high, a release at y = 45 is not contained. The event is consumed in either case.
      if (widget->rect().contains(mouse->position().toPoint())) (this->*(found->second))();
      return true;
    }
  }
  // The end of editing keeps what was typed as the comment's draft.
  if (watched == commentTextView && event->type() == QEvent::FocusOut)
    saveDraftByType(QStringLiteral("comment"), QString(), commentTextView->toPlainText());
  // Saving the draft does not consume the focus event, so the text box still handles its own loss
  // of focus.
  return QWidget::eventFilter(watched, event);
}

// Taking the focus away from the comment box sends it a focus-out event, so such a click also
// saves the draft through eventFilter().
void BoardCardView::mousePressEvent(QMouseEvent* event) {
  // A click on the background ends any editing.
  if (QWidget* focus = window()->focusWidget()) focus->clearFocus();
  QWidget::mousePressEvent(event);
}

// Without a handler the request is dropped silently.
void BoardCardView::sendEvent(int code, const QVariant& value) {
  if (uiHandler) uiHandler(code, value);
}

// Keeps a flag, not a count: after two calls with true, a single false hides the indicator. The
// geometry is set again before showing, and raise() puts the overlay above siblings created later.
void BoardCardView::hudShow(bool show) {
  isLoading_ = show;
  hudView->setGeometry(rect());
  hudView->setVisible(show);
  if (show) hudView->raise();
}

// Null entries are skipped. With one null entry, one item that has cardFileData and one that lacks
// it, the result is 1.
int BoardCardView::getNeedUploadCount() const {
  int count = 0;
  for (const CardAttachItemPtr& item : attaches_)
    if (item && !item->cardFileData) ++count;
  return count;
}

// Acts only when the comment box is the window's focus widget, so an editor elsewhere in the card
// keeps its focus.
void BoardCardView::endCommentEditing() {
  if (window()->focusWidget() == commentTextView) commentTextView->clearFocus();
}

namespace boardcardrequest {

// The order of static initialisation across source files is otherwise unspecified. Priority 101
// builds these keys before objects of default priority, so static initialisers elsewhere can
// already use them. The extern declarations in the header give the constants external linkage,
// which a const at namespace scope lacks by default.
[[gnu::init_priority(101)]] const QString kTitle = QStringLiteral("title");
[[gnu::init_priority(101)]] const QString kDesc = QStringLiteral("desc");
[[gnu::init_priority(101)]] const QString kBoardId = QStringLiteral("boardId");
[[gnu::init_priority(101)]] const QString kExpire = QStringLiteral("expire");
[[gnu::init_priority(101)]] const QString kDelegates = QStringLiteral("delegates");
[[gnu::init_priority(101)]] const QString kAttaches = QStringLiteral("attaches");
[[gnu::init_priority(101)]] const QString kCoverObject = QStringLiteral("coverObject");
[[gnu::init_priority(101)]] const QString kTagIds = QStringLiteral("tagIds");
[[gnu::init_priority(101)]] const QString kChecklistItemTitles = QStringLiteral("checklistItemTitles");

}  // namespace boardcardrequest
