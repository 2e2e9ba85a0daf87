#include "ui/chatlist/EditChatListViewController.h"

#include <QAbstractListModel>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QVBoxLayout>

#include "core/chatlist/ChatRoomActions.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/TextKeys.h"
#include "ui/chatlist/ChatListItemDelegate.h"
#include "ui/chatlist/ChatListRoles.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/LayerView.h"
#include "ui/foundation/ListSearchHeader.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/ShownFormat.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/WidgetColors.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/PopupAlertViewController.h"
#include "ui/shell/PopupAlertWindowController.h"

using chatlist::ChatListRow;

namespace {

const QString kSearchHolderKey = QStringLiteral("search_holder");
const QString kSelectAllKey = QStringLiteral("Select All");
const QString& kCancelKey = foundation::textkey::kCancel;
const QString kDeleteKey = QStringLiteral("Delete");
const QString kReadKey = QStringLiteral("msg_read");
const QString kConfirmDeleteKey = QStringLiteral("confirm_delete_chat");
constexpr qint64 kBorderedStyle = 1;
constexpr qint64 kGradientStyle = 2;

// A conversation's identity across reloads of the list: its kind and id.
QString rowKey(const ChatListRow& row) {
  const std::optional<qint64> id = chatlist::rowId(row);
  if (!id) return {};
  return QStringLiteral("%1:%2").arg(static_cast<int>(chatlist::rowKind(row))).arg(*id);
}

}  // namespace

// The shown rows with their ticks, for the row delegate.
class EditChatListModel : public QAbstractListModel {
 public:
  explicit EditChatListModel(QObject* parent) : QAbstractListModel(parent) {}

  void reset(const QList<ChatListRow>& rows, const QSet<QString>& ticked) {
    beginResetModel();
    rows_ = rows;
    ticked_ = ticked;
    endResetModel();
  }
  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= rows_.size()) return {};
    const ChatListRow& row = rows_.at(index.row());
    if (role == chatlist::kChatListRowRole) return QVariant::fromValue(row);
    if (role == chatlist::kChatListCheckedRole) return ticked_.contains(rowKey(row));
    return {};
  }

 private:
  QList<ChatListRow> rows_;
  QSet<QString> ticked_;
};

EditChatListViewController::EditChatListViewController(QWidget* parent) : DNMRAlertBaseViewController(parent) {
  displayNames_ = new chatlist::ChatListDisplayNames(this);
  setupUi();
  connect(displayNames_, &chatlist::ChatListDisplayNames::namesChanged, this,
          [this] { tableView_->viewport()->update(); });
}

EditChatListViewController::~EditChatListViewController() {
  if (itemDelegate_) itemDelegate_->setDisplayNameDelegate(nullptr);
}

void EditChatListViewController::setupUi() {
  widgetcolors::fillWindow(this, palette::windowBackground());

  searchContentView_ = new foundation::LayerView(this);
  searchContentView_->setLayerBackgroundColor(palette::windowBackground());
  searchContentView_->setLayerCornerRadius(12);
  listsearchheader::addCardShadow(searchContentView_);
  searchContentView_->setFixedHeight(36);

  searchTextField_ = new QLineEdit(searchContentView_);
  searchTextField_->setFrame(false);
  searchTextField_->setAttribute(Qt::WA_MacShowFocusRect, false);
  searchTextField_->setPlaceholderText(foundation::localized(kSearchHolderKey));
  searchTextField_->setStyleSheet(QStringLiteral("background: transparent;"));
  searchTextField_->installEventFilter(this);
  connect(searchTextField_, &QLineEdit::textChanged, this, [this] { controlTextDidChange(); });
  auto* searchLayout = new QHBoxLayout(searchContentView_);
  searchLayout->setContentsMargins(12, 0, 12, 0);
  searchLayout->addWidget(searchTextField_);

  selectAllButton_ = new CursorButton(this);
  selectAllButton_->setTitle(foundation::localized(kSelectAllKey));
  selectAllButton_->setFixedHeight(36);
  connect(selectAllButton_, &QPushButton::clicked, this, [this] { onSelectAllButton(); });

  tableView_ = new QListView(this);
  model_ = new EditChatListModel(this);
  itemDelegate_ = new ChatListItemDelegate(this);
  itemDelegate_->setSelectMode(true);
  itemDelegate_->setDisplayNameDelegate(this);
  tableView_->setModel(model_);
  tableView_->setItemDelegate(itemDelegate_);
  tableView_->setSelectionMode(QAbstractItemView::NoSelection);
  tableView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tableView_->setFrameShape(QFrame::NoFrame);
  tableView_->setMouseTracking(true);
  tableView_->viewport()->setAttribute(Qt::WA_Hover);
  tableView_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  QPalette tablePalette = tableView_->palette();
  tablePalette.setColor(QPalette::Base, palette::windowBackground());
  tableView_->setPalette(tablePalette);
  connect(tableView_, &QListView::clicked, this, [this](const QModelIndex& index) { toggleRow(index.row()); });

  cancelButton_ = new BVStyleButton(this);
  cancelButton_->setupStyle(kBorderedStyle, foundation::localized(kCancelKey));
  cancelButton_->setFixedHeight(36);
  connect(cancelButton_, &QPushButton::clicked, this, [this] { onCancelButton(); });
  deleteButton_ = new BVStyleButton(this);
  deleteButton_->setupStyle(kGradientStyle);
  deleteButton_->setFixedHeight(36);
  connect(deleteButton_, &QPushButton::clicked, this, [this] { onDeleteButton(); });

  auto* top = new QHBoxLayout();
  top->setSpacing(12);
  top->addWidget(searchContentView_, 1);
  top->addWidget(selectAllButton_);
  auto* bottom = new QHBoxLayout();
  bottom->setSpacing(12);
  bottom->addWidget(cancelButton_, 1);
  bottom->addWidget(deleteButton_, 1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 12, 16, 16);
  layout->setSpacing(12);
  layout->addLayout(top);
  layout->addWidget(tableView_, 1);
  layout->addLayout(bottom);
  setMinimumSize(360, 400);

  updateDeleteButton();
}

void EditChatListViewController::setData(const QList<ChatListRow>& rows) {
  dataSource_ = rows;
  // Names follow the contacts as they are at this opening.
  displayNames_->clear();
  if (!searchTextField_->text().isEmpty()) {
    searchDataSourceAndUpdateTableView();
  } else {
    reloadTable();
  }
  updateDeleteButton();
}

void EditChatListViewController::setEditMode(int mode) {
  editMode_ = mode;
  updateDeleteButton();
}

bool EditChatListViewController::isTicked(const ChatListRow& row) const {
  const QString key = rowKey(row);
  return !key.isNull() && ticked_.contains(key);
}

QList<ChatListRow> EditChatListViewController::tickedRows() const {
  QList<ChatListRow> rows;
  for (const ChatListRow& row : dataSource_) {
    if (isTicked(row)) rows.append(row);
  }
  return rows;
}

int EditChatListViewController::tickedCount() const {
  return static_cast<int>(tickedRows().size());
}

PopupAlertViewController* EditChatListViewController::confirmViewController() const {
  auto* window = qobject_cast<PopupAlertWindowController*>(alertWindowController());
  return window ? window->contentViewController() : nullptr;
}

void EditChatListViewController::reloadTable() {
  model_->reset(shownRows(), ticked_);
}

void EditChatListViewController::toggleRow(int shownRow) {
  const QList<ChatListRow>& rows = shownRows();
  if (shownRow < 0 || shownRow >= rows.size()) return;
  const QString key = rowKey(rows.at(shownRow));
  if (key.isNull()) return;
  if (ticked_.contains(key)) {
    ticked_.remove(key);
  } else {
    ticked_.insert(key);
  }
  reloadTable();
  updateDeleteButton();
}

void EditChatListViewController::onSelectAllButton() {
  if (tickedCount() < dataSource_.size()) {
    for (const ChatListRow& row : dataSource_) {
      const QString key = rowKey(row);
      if (!key.isNull()) ticked_.insert(key);
    }
  } else {
    ticked_.clear();
  }
  reloadTable();
  updateDeleteButton();
}

void EditChatListViewController::updateDeleteButton() {
  const QString text = foundation::localized(editMode_ == kEditModeRead ? kReadKey : kDeleteKey);
  const int count = tickedCount();
  deleteButton_->setEnabled(count > 0 && !working_);
  deleteButton_->setupTitle(count > 0 ? foundation::withBracketed(text, QString::number(count)) : text);
}

void EditChatListViewController::controlTextDidChange() {
  searching_ = !searchTextField_->text().isEmpty();
  searchDataSourceAndUpdateTableView();
}

void EditChatListViewController::searchDataSourceAndUpdateTableView() {
  searchResult_.clear();
  const QString text = searchTextField_->text();
  for (const ChatListRow& row : dataSource_) {
    // The name the row shows, as the chat list searches; broadcast lists are not edited here.
    if (chatlist::rowRoom(row) || chatlist::rowGroup(row)) {
      if (chatlist::rowMatchesSearch(row, text)) searchResult_.append(row);
    }
  }
  reloadTable();
}

void EditChatListViewController::onDeleteButton() {
  if (tickedCount() == 0 || working_) return;
  const bool readMode = editMode_ == kEditModeRead;
  QPointer<EditChatListViewController> self(this);
  auto answer = [self, readMode](PopupAlertViewController*, qint32 index) {
    if (!self || index != 0) return;
    const QList<ChatListRow> rows = self->tickedRows();
    self->working_ = true;
    self->updateDeleteButton();
    auto finished = [self] {
      if (!self) return;
      self->working_ = false;
      self->ticked_.clear();
      self->reloadTable();
      self->updateDeleteButton();
      self->closeWindow();
      Q_EMIT self->actionFinished();
    };
    if (readMode) {
      chatlist::ChatRoomActions::readChats(rows, finished);
    } else {
      chatlist::ChatRoomActions::deleteChats(rows, finished);
    }
  };
  if (readMode) {
    showConfirm(foundation::localized(kConfirmReadText), false, answer);
  } else {
    showConfirm(foundation::localized(kConfirmDeleteKey), true, answer);
  }
}

void EditChatListViewController::onCancelButton() {
  ticked_.clear();
  reloadTable();
  updateDeleteButton();
  closeWindow();
}

void EditChatListViewController::closeWindow() {
  if (auto* window = qobject_cast<CustomTittleWindowController*>(this->window())) {
    window->closeWindow();
  } else {
    this->window()->close();
  }
}

void EditChatListViewController::hideEvent(QHideEvent* event) {
  DNMRAlertBaseViewController::hideEvent(event);
  if (event->spontaneous()) return;
  ticked_.clear();
  reloadTable();
  updateDeleteButton();
}

bool EditChatListViewController::eventFilter(QObject* watched, QEvent* event) {
  if (watched == searchTextField_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
      // Neither closes the window nor acts; an empty field filters again.
      if (searchTextField_->text().isEmpty()) searchDataSourceAndUpdateTableView();
      return true;
    }
  }
  return DNMRAlertBaseViewController::eventFilter(watched, event);
}

QString EditChatListViewController::chatTableViewCellGetDisplayNameFromAccountName(const QString& accountName) {
  return displayNames_->displayName(accountName);
}

QString EditChatListViewController::chatTableViewCellGetPhotoKeyFromAccountName(const QString&) {
  return QStringLiteral("");
}
