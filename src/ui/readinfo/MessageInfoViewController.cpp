/*
 * Binds a model to one message and shows its two member lists in a card that the panel paints
 * itself. setupChat empties the lists, hands the model its inputs and a fresh summary writer, and
 * starts the computation; the results return through messageDatasUpdate, which fills both lists
 * and the tab counts. displayType_ (0 read, 1 unread) decides which list the table reads, which
 * tab is highlighted and where the mark is painted, so a change to it needs both colourTabs and a
 * table reload.
 */
#include "ui/readinfo/MessageInfoViewController.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>

#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/records/Chat.h"
#include "core/foundation/BundleEx.h"
#include "core/groups/GroupChat.h"
#include "core/rooms/AlbumMedia.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "platform/Format.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/PixelFont.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/readinfo/MessageInfoCellView.h"

namespace {

constexpr int kCardMaxWidth = 400;
constexpr int kCardMaxHeight = 560;
constexpr int kCardMargin = 24;
constexpr int kCardRadius = 10;
constexpr int kHeaderHeight = 56;
constexpr int kTabsHeight = 44;
constexpr int kCloseSize = 24;

QColor selectedColor() {
  return palette::mainText();
}
QColor otherColor() {
  return palette::secondaryText();
}

// A null and an empty summary are both "no summary".
bool sameSummary(const QString& a, const QString& b) {
  return (a.isEmpty() && b.isEmpty()) || a == b;
}

// The stored summary of the record's row, written on the handle.
bool writeSummary(MessageProtocol& record, database::Connection& db) {
  // Each supported record type has its own update method, so the type is found by casting; a
  // record of another type writes nothing and gives false.
  if (auto* chat = dynamic_cast<Chat*>(&record)) return chat->updateFeedbackRecordWithDB(db);
  if (auto* groupChat = dynamic_cast<GroupChat*>(&record)) return groupChat->updateFeedbackRecordWithDB(db);
  if (auto* media = dynamic_cast<AlbumMedia*>(&record)) return media->updateFeedbackRecordWithDB(db);
  return false;
}

}  // namespace

// Brings one message's stored reaction summary up to date from the counts the model reports on its
// background queue. The summary shown and the row it is read from are compared as they were when the
// panel was bound, so nothing is written when they already agree; the shown record takes the new
// summary on the GUI thread, the row is written on a copy through the account's write queue.
class MessageInfoViewController::FeedbackSummaryWriter : public MessageReadInfoDataModelDelegate {
 public:
  // The copy and the stored summary are taken here, at binding time, so the background work need
  // not read the shown record, which may change on the GUI thread.
  explicit FeedbackSummaryWriter(const std::shared_ptr<MessageProtocol>& record)
      : record_(record),
        copy_(readinfo::copyOfMessage(record)),
        stored_(record ? record->feedback_record() : QString()) {}

  void transferUpdatedFeedbackInfo(const QMap<QString, qint64>& counts) override {
    const QString summary = readinfo::reactionSummaryText(counts);
    if (!copy_ || sameSummary(summary, stored_)) return;
    const auto queue =
        DataBaseManager::instance().getDBQueueWithAccountName(LoginManager::instance().loginAccountName());
    // Without a queue stored_ keeps its old value, so a later report of the same counts tries
    // again.
    if (!queue) return;
    copy_->setFeedback_record(summary);
    queue->inDatabase([this](database::Connection& db) { writeSummary(*copy_, db); });
    // Remembered so that a repeated report with the same counts stops at the comparison above.
    stored_ = summary;
    // The block shares ownership of the record, so it stays valid even if the panel is bound to
    // another message or destroyed before the block runs.
    const std::shared_ptr<MessageProtocol> shown = record_;
    platform::DispatchQueue::main()->async([shown, summary] { shown->setFeedback_record(summary); });
  }

 private:
  std::shared_ptr<MessageProtocol> record_;
  std::shared_ptr<MessageProtocol> copy_;
  QString stored_;
};

// The header, the tabs and the table take contentView_ as parent, and the buttons take the header
// or the tab strip. Members are initialised in the order the class declares them, so each parent
// must stay declared before its children.
MessageInfoViewController::MessageInfoViewController(QWidget* parent)
    : QWidget(parent),
      maskButton_(new QPushButton(this)),
      contentView_(new QWidget(this)),
      headerView_(new QWidget(contentView_)),
      topLabel_(new QLabel(headerView_)),
      closeButton_(new CursorButton(headerView_)),
      bottomView_(new QWidget(contentView_)),
      readButton_(new CursorButton(bottomView_)),
      unreadButton_(new CursorButton(bottomView_)),
      tableView_(new MessageInfoTableView(contentView_)) {
  setupUi();
}

MessageInfoViewController::~MessageInfoViewController() = default;

void MessageInfoViewController::setupUi() {
  setAttribute(Qt::WA_TranslucentBackground);
  for (CursorButton* button : {closeButton_, readButton_, unreadButton_}) button->initialize();
  maskButton_->setFlat(true);
  // A click beside the card must not pull the keyboard focus onto the mask.
  maskButton_->setFocusPolicy(Qt::NoFocus);
  maskButton_->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"));
  connect(maskButton_, &QPushButton::clicked, this, &MessageInfoViewController::onMaskView);

  topLabel_->setFont(pixelFont(16, true));
  QPalette palette = topLabel_->palette();
  palette.setColor(QPalette::WindowText, selectedColor());
  topLabel_->setPalette(palette);
  topLabel_->setAlignment(Qt::AlignCenter);
  topLabel_->setText(foundation::localized(kTitleKey));

  closeButton_->setIcon(QIcon(QPixmap::fromImage(StyleUtil::getImageByName(QStringLiteral("icon_navigation_close")))));
  closeButton_->setIconSize(QSize(16, 16));
  closeButton_->setFlat(true);
  connect(readButton_, &QPushButton::clicked, this, &MessageInfoViewController::onReadButton);
  connect(unreadButton_, &QPushButton::clicked, this, &MessageInfoViewController::onUnreadButton);
  connect(closeButton_, &QPushButton::clicked, this, &MessageInfoViewController::onCloseButton);
  for (CursorButton* tab : {readButton_, unreadButton_}) tab->setFlat(true);

  tableView_->viewport()->setAutoFillBackground(false);
  tableView_->setStyleSheet(QStringLiteral("QAbstractScrollArea { background: transparent; }"));
  tableView_->setDataSource(this);
  // The factory makes cells without a parent; the table puts them into its viewport.
  tableView_->registerNib(MessageInfoCellView::cellReuseIdentifier(), [] { return new MessageInfoCellView; });

  // While the panel shows, Esc closes it rather than anything under it.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  // The window context lets Esc work wherever the focus is in the window, not just inside the
  // panel.
  escape->setContext(Qt::WindowShortcut);
  connect(escape, &QShortcut::activated, this, &MessageInfoViewController::onCloseButton);

  // Gives both tabs a title before the first message is bound.
  updateButtonTitleByReadCount(0, 0);
  layoutCard();
}

const MessageInfoModelPtr& MessageInfoViewController::model() {
  if (!model_) {
    model_ = std::make_shared<MessageInfoModel>();
    // The model is handed out as a shared pointer and may outlive the panel, so its callback holds
    // a guarded pointer instead of this.
    QPointer<MessageInfoViewController> self(this);
    model_->messageDatasUpdate = [self](const MessageInfoModel::Rows& read, const MessageInfoModel::Rows& unread) {
      if (!self) return;
      self->setReadDataSource(read);
      self->setUnreadDataSource(unread);
      // The counts are the sizes of the two lists just stored, so titles and rows agree.
      self->updateButtonTitleByReadCount(static_cast<int>(read.size()), static_cast<int>(unread.size()));
    };
  }
  return model_;
}

void MessageInfoViewController::setupChat(const std::shared_ptr<MessageProtocol>& chat, std::optional<qint64> globalId,
                                          bool isGroup, const std::shared_ptr<DNMRModelProtocol>& roomInfo) {
  // Set before the titles are refreshed below, since colourTabs reads it to choose the highlighted
  // tab.
  displayType_ = 0;
  // The rows of the message shown before are not this one's.
  readDataSource_.clear();
  unreadDataSource_.clear();
  updateButtonTitleByReadCount(0, 0);
  // The lists were cleared directly and not through their setters, so the table has to be told;
  // otherwise the old rows would stay up until results arrive.
  tableView_->reloadData();
  const MessageInfoModelPtr& info = model();
  info->isGroup = isGroup;
  info->chat = chat;
  info->globalId = globalId;
  info->roomInfo = roomInfo;
  // Replacing the writer releases the panel's hold on the previous message's one.
  feedbackWriter_ = std::make_shared<FeedbackSummaryWriter>(chat);
  info->delegate = feedbackWriter_;
  // Comes last: the message, its id, the room and the delegate must be in place before the
  // computation starts.
  info->getMessageInfoDatas();
}

// The hidden tab's list is only stored; its rows are read when that tab is chosen. The unread
// setter mirrors this.
void MessageInfoViewController::setReadDataSource(const MessageInfoModel::Rows& rows) {
  readDataSource_ = rows;
  if (displayType_ == 0) tableView_->reloadData();
}

void MessageInfoViewController::setUnreadDataSource(const MessageInfoModel::Rows& rows) {
  unreadDataSource_ = rows;
  if (displayType_ == 1) tableView_->reloadData();
}

// The table's row count and its cells both come from here, so they refer to the same list.
const MessageInfoModel::Rows& MessageInfoViewController::selectedRows() const {
  return displayType_ == 0 ? readDataSource_ : unreadDataSource_;
}

// Switching tabs computes nothing anew; it shows the list already held.
void MessageInfoViewController::onReadButton() {
  displayType_ = 0;
  colourTabs();
  tableView_->reloadData();
}

void MessageInfoViewController::onUnreadButton() {
  displayType_ = 1;
  colourTabs();
  tableView_->reloadData();
}

// Only asks to be closed. The panel stays visible until whoever is connected to the signal hides
// it.
void MessageInfoViewController::onCloseButton() {
  Q_EMIT messageInfoDidPressCloseButton(this);
}

void MessageInfoViewController::onMaskView() {
  Q_EMIT messageInfoDidPressCloseButton(this);
}

// The counts are kept because a tab switch rebuilds the titles without new numbers.
void MessageInfoViewController::updateButtonTitleByReadCount(int readCount, int unReadCount) {
  readCount_ = readCount;
  unReadCount_ = unReadCount;
  colourTabs();
}

// Colour is part of a button's title here, so both titles are rebuilt on each change: a label
// "Read" with 3 members becomes "Read (3)". The final update() repaints the mark under the
// selected tab, which belongs to the panel and not to the buttons.
void MessageInfoViewController::colourTabs() {
  updateButtonTitle(readButton_, platform::stringWithFormat("%@ (%d)", foundation::localized(kReadKey), readCount_),
                    displayType_ == 0 ? selectedColor() : otherColor());
  updateButtonTitle(unreadButton_,
                    platform::stringWithFormat("%@ (%d)", foundation::localized(kUnreadKey), unReadCount_),
                    displayType_ == 1 ? selectedColor() : otherColor());
  update();
}

void MessageInfoViewController::updateButtonTitle(CursorButton* button, const QString& title, const QColor& color) {
  if (!button) return;
  foundation::AttributedTitle attributed;
  attributed.text = title;
  attributed.foregroundColor = color;
  attributed.font = pixelFont(16, false);
  attributed.alignment = Qt::AlignCenter;
  button->setAttributedTitle(attributed);
}

int MessageInfoViewController::numberOfRowsInTableView(MessageInfoTableView&) {
  return static_cast<int>(selectedRows().size());
}

MessageInfoCellView* MessageInfoViewController::tableView(MessageInfoTableView& table, int row) {
  MessageInfoCellView* cell = table.makeViewWithIdentifier(MessageInfoCellView::cellReuseIdentifier());
  // A row beyond the list yields a null pointer, which setData ignores.
  if (cell) cell->setData(selectedRows().value(row));
  return cell;
}

int MessageInfoViewController::tableViewHeightOfRow(MessageInfoTableView&, int) {
  return kRowHeight;
}

void MessageInfoViewController::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutCard();
}

// In a panel of 1000x800 the card takes its full 400x560 at (300, 120). In one 300 wide it shrinks
// to 252, keeping 24 on each side. Sizes stop at 0 when the panel is smaller than its margins.
void MessageInfoViewController::layoutCard() {
  maskButton_->setGeometry(rect());
  // The mask covers the whole panel, so it has to lie under the card; above it, it would take the
  // clicks meant for the tabs and the list.
  maskButton_->lower();
  const int w = std::max(0, std::min(kCardMaxWidth, width() - 2 * kCardMargin));
  const int h = std::max(0, std::min(kCardMaxHeight, height() - 2 * kCardMargin));
  contentView_->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
  headerView_->setGeometry(0, 0, w, kHeaderHeight);
  // Both sides give up the same 48, though only the right one holds a button, so the title stays
  // centred on the card.
  topLabel_->setGeometry(kCloseSize + 24, 0, std::max(0, w - 2 * (kCloseSize + 24)), kHeaderHeight);
  closeButton_->setGeometry(w - 16 - kCloseSize, (kHeaderHeight - kCloseSize) / 2, kCloseSize, kCloseSize);
  bottomView_->setGeometry(0, kHeaderHeight, w, kTabsHeight);
  readButton_->setGeometry(0, 0, w / 2, kTabsHeight);
  // The unread tab takes the odd pixel: a width of 251 splits into 125 and 126.
  unreadButton_->setGeometry(w / 2, 0, w - w / 2, kTabsHeight);
  const int tableTop = kHeaderHeight + kTabsHeight + 1;
  // The list starts one pixel below the tabs, and ends a corner radius above the card's bottom so
  // that rows do not run into the rounded corners. A card 560 high leaves it 449.
  tableView_->setGeometry(0, tableTop, w, std::max(0, h - tableTop - kCardRadius));
}

// The card is painted on the panel itself, beneath the child widgets; contentView_ only supplies
// its rectangle. That is why the table's background is made transparent.
void MessageInfoViewController::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The half-pixel inset keeps the one-pixel outline, which is centred on its path, inside the
  // content rectangle.
  const QRectF card = QRectF(contentView_->geometry()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath path;
  path.addRoundedRect(card, kCardRadius, kCardRadius);
  // Opaque: without a blur behind it, a see-through card would show the chat's text under the names.
  painter.fillPath(path, palette::windowBackground());
  painter.setPen(QPen(palette::mainText(0.12), 1));
  painter.drawPath(path);
  // The line under the tabs, and the selected tab's mark on it.
  const qreal lineY = card.top() + kHeaderHeight + kTabsHeight + 0.5;
  painter.drawLine(QPointF(card.left(), lineY), QPointF(card.right(), lineY));
  // A tab's geometry is relative to the tab strip, so the offsets of the strip and the card are
  // added to reach panel coordinates. With a 400-wide card at x 300, the unread tab spans 500 to
  // 699, its centre is 599, and the mark starts at 575.
  const QRect tab = (displayType_ == 0 ? readButton_ : unreadButton_)
                        ->geometry()
                        .translated(contentView_->pos() + bottomView_->pos());
  painter.fillRect(QRectF(tab.center().x() - 24, lineY - 1.5, 48, 2), selectedColor());
}
