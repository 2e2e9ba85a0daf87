#include "ui/me/pages/ScheduleViewController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <cmath>

#include "core/filetransfer/StorageDownload.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "core/schedule/BVScheduleModel.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"
#include "ui/calendar/DNMRCalendarView.h"
#include "ui/contacts/EditRemarkViewController.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/me/pages/MePageEmptyView.h"
#include "ui/me/pages/ScheduleViewControllerTexts.h"
#include "ui/me/rows/ReminderListTableCellView.h"
#include "ui/me/rows/ReminderListView.h"
#include "ui/shell/ResizableCustomTittleWindowController.h"

namespace {

QString text(const char* key) {
  return foundation::localized(QString::fromUtf8(key));
}

QColor hex(const char* value) {
  return StyleUtil::colorWithHex(QString::fromLatin1(value));
}

constexpr int kAvatarSide = ReminderListTableCellView::kAvatarSide;

template <typename F>
void onMain(QPointer<ScheduleViewController> weak, F f) {
  platform::DispatchQueue::main()->async([weak, f]() mutable {
    if (weak) f(weak.data());
  });
}

}  // namespace

ScheduleViewController::ScheduleViewController(QWidget* parent) : DNMRAlertBaseViewController(parent) {
  model_ = new BVScheduleModel(this);
  // The main window shows the model's errors.
  model_->setErrorAlert([](const QString& message) {
    platform::NotificationCenter::defaultCenter().post(foundation::kPopupNormalAlertNotification, QVariant(),
                                                       QVariantMap{{QStringLiteral("msg"), message}});
  });
  services_ = defaultServices();
  buildView();
  updateDateTitleLabel();
}

ScheduleViewController::~ScheduleViewController() {
  if (entryMenu_) entryMenu_->deleteLater();
  if (textViewWindowController_) textViewWindowController_->close();
}

filetransfer::StorageDownload& ScheduleViewController::storage() {
  if (!storage_) storage_ = std::make_unique<filetransfer::StorageDownload>();
  return *storage_;
}

void ScheduleViewController::buildView() {
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, hex(DNMR_HEX_WHITE));
  setPalette(palette);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  calendarView_ = new QWidget(this);
  calendarView_->setFixedHeight(DNMRCalendarView::preferredSize().height());
  auto* calendarLayout = new QHBoxLayout(calendarView_);
  calendarLayout->setContentsMargins(0, 0, 0, 0);
  calendar_ = new DNMRCalendarView(calendarView_);
  calendar_->setSingleSelection(true);
  calendar_->setFixedWidth(DNMRCalendarView::preferredSize().width());
  calendarLayout->addStretch();
  calendarLayout->addWidget(calendar_);
  calendarLayout->addStretch();
  connect(calendar_, &DNMRCalendarView::selectedDateDidChanged, this, [this] {
    getData();
    updateDateTitleLabel();
  });
  // Moving to another month reloads neither the list nor the dots.
  layout->addWidget(calendarView_);

  auto* titleRow = new QWidget(this);
  titleRow->setFixedHeight(44);
  auto* titleLayout = new QHBoxLayout(titleRow);
  titleLayout->setContentsMargins(24, 4, 20, 4);
  dateTitleLabel_ = new QLabel(titleRow);
  dateTitleLabel_->setFont(DefaultStyle::systemFont(17, true));
  QPalette titlePalette = dateTitleLabel_->palette();
  titlePalette.setColor(QPalette::WindowText, hex(DNMR_HEX_MAIN_TEXT));
  dateTitleLabel_->setPalette(titlePalette);
  refreshBtn_ = new CursorButton(titleRow);
  refreshBtn_->setFixedSize(28, 28);
  refreshBtn_->setIcon(
      QIcon(StyleUtil::getPixmapByName(QStringLiteral("icon_me_refresh"), 40, hex(DNMR_HEX_SECONDARY_TEXT))));
  refreshBtn_->setIconSize(QSize(20, 20));
  refreshBtn_->setFlat(true);
  refreshBtn_->setToolTip(text(scheduleviewtexts::kRefresh));
  connect(refreshBtn_, &QAbstractButton::clicked, this, &ScheduleViewController::onRefreshBtn);
  titleLayout->addWidget(dateTitleLabel_, 1);
  titleLayout->addWidget(refreshBtn_);
  layout->addWidget(titleRow);

  auto* listArea = new QWidget(this);
  auto* stack = new QStackedLayout(listArea);
  stack->setStackingMode(QStackedLayout::StackAll);
  tableView_ = new ReminderListView(listArea);
  tableView_->setStyleSheet(QStringLiteral("background: transparent;"));
  tableView_->rowCount = [this] { return static_cast<int>(dayOfMessages_.size()); };
  tableView_->rowHeight = [this](int row, double width) { return rowHeight(row, width); };
  tableView_->bindCell = [this](ReminderListTableCellView& cell, int row) { return bindRoom(cell, row); };
  QPointer<ScheduleViewController> weak(this);
  tableView_->listCellDelegate.detailActionByObject = [weak](const merows::RowObject& object, const QPoint& pos) {
    if (weak) weak->detailActionByObject(object, pos);
  };
  tableView_->listCellDelegate.expandText = [weak](const QString& value) {
    if (weak) weak->expandText(value);
  };
  tableView_->listCellDelegate.openFilesByObject = [weak](const merows::RowObject& object) {
    if (weak) weak->openFilesByObject(object);
  };

  emptyContentView_ = mepages::makeEmptyView(listArea, palette, QStringLiteral("image_schedule_light"),
                                             text(scheduleviewtexts::kEmptyTitle), text(scheduleviewtexts::kEmptySub));

  stack->addWidget(tableView_);
  stack->addWidget(emptyContentView_);
  layout->addWidget(listArea, 1);
}

void ScheduleViewController::showEvent(QShowEvent* event) {
  DNMRAlertBaseViewController::showEvent(event);
  getMonthOverView();
  getData();
}

void ScheduleViewController::getMonthOverView() {
  if (!services_.monthOverview) return;
  QPointer<ScheduleViewController> weak(this);
  const double date = static_cast<double>(calendar_->getSelectedDate().toSecsSinceEpoch());
  services_.monthOverview(date, [weak](QList<double> days) {
    onMain(weak, [days](ScheduleViewController* self) {
      self->monthOverView_ = days;
      QList<QDateTime> dates;
      for (double day : days) dates.append(QDateTime::fromSecsSinceEpoch(static_cast<qint64>(day)));
      self->calendar_->setMonthOverView(dates);
    });
  });
}

void ScheduleViewController::getData() {
  if (!services_.dayList) return;
  QPointer<ScheduleViewController> weak(this);
  const double date = static_cast<double>(calendar_->getSelectedDate().toSecsSinceEpoch());
  services_.dayList(date, [weak](Records records) {
    onMain(weak, [records](ScheduleViewController* self) { self->processData(records); });
  });
}

void ScheduleViewController::processData(const Records& records) {
  // Per chat in the service's order, a message without a chat in a row of its own; the chat
  // with the latest-created schedule first.
  dayOfMessages_ = BVMeChatroomUIModel::group(records);
  emptyContentView_->setVisible(dayOfMessages_.empty());
  tableView_->reloadData();
}

void ScheduleViewController::updateDateTitleLabel() {
  dateTitleLabel_->setText(calendar_->getSelectedDate().toString(QStringLiteral("yyyy/MM/dd")));
}

void ScheduleViewController::onRefreshBtn() {
  getData();
}

double ScheduleViewController::rowHeight(int row, double width) const {
  if (row < 0 || row >= static_cast<int>(dayOfMessages_.size())) return 0;
  const auto& messages = dayOfMessages_.at(static_cast<size_t>(row))->messages();
  const std::vector<merows::RowObject> data(messages.begin(), messages.end());
  return ReminderListTableCellView::heightForScheduleCellWithData(data, width) +
         ReminderListTableCellView::kHeaderHeight + ReminderListTableCellView::kScheduleBottom;
}

bool ScheduleViewController::bindRoom(ReminderListTableCellView& cell, int row) {
  if (row < 0 || row >= static_cast<int>(dayOfMessages_.size())) return false;
  const auto& room = dayOfMessages_.at(static_cast<size_t>(row));
  if (room->messages().empty()) return false;
  const Record& first = room->messages().front();
  cell.setDisplayName(first->displayName);
  cell.setScheduleMessageTableViewData(room->messages());
  cell.setReuseKey(room->chatRoom);
  const auto found = avatars_.constFind(room->chatRoom);
  if (found != avatars_.constEnd())
    cell.applyAvatar(*found, room->chatRoom);
  else
    loadAvatar(room);
  return true;
}

void ScheduleViewController::loadAvatar(const BVMeChatroomUIModel::Ptr& room) {
  if (!services_.avatar || avatarsLoading_.contains(room->chatRoom) || room->messages().empty()) return;
  const QString key = room->chatRoom;
  avatarsLoading_.insert(key);
  QPointer<ScheduleViewController> weak(this);
  services_.avatar(room->messages().front(), QSize(kAvatarSide, kAvatarSide), [weak, key](QImage image) {
    onMain(weak, [key, image](ScheduleViewController* self) {
      self->avatarsLoading_.remove(key);
      if (image.isNull()) return;
      // Kept by the room's key: a card painted for another room meanwhile never takes it.
      self->avatars_.insert(key, image);
      self->tableView_->viewport()->update();
    });
  });
}

void ScheduleViewController::detailActionByObject(const merows::RowObject& object, const QPoint& globalPos) {
  const Record record = merows::messageOf(object);
  if (!record) return;
  if (!services_.chatObject || !record->globalId) {
    showEntryMenu(record, nullptr, globalPos);
    return;
  }
  QPointer<ScheduleViewController> weak(this);
  services_.chatObject(record, [weak, record, globalPos](StoredMessage message) {
    onMain(weak, [record, message, globalPos](ScheduleViewController* self) {
      self->showEntryMenu(record, message, globalPos);
    });
  });
}

void ScheduleViewController::showEntryMenu(const Record& record, const StoredMessage& message,
                                           const QPoint& globalPos) {
  if (entryMenu_) entryMenu_->deleteLater();
  auto* menu = new QMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  QPointer<ScheduleViewController> weak(this);
  if (message) {
    QAction* go = menu->addAction(text(scheduleviewtexts::kGoToChatroom));
    connect(go, &QAction::triggered, this, [weak, message] {
      if (weak) weak->onGoToChatroomWithData(message);
    });
  }
  QAction* remove = menu->addAction(text(scheduleviewtexts::kDelete));
  const QString uuid = record->uuid;
  connect(remove, &QAction::triggered, this, [weak, uuid] {
    if (weak) weak->onDeleteWithData(uuid);
  });
  entryMenu_ = menu;
  menu->popup(globalPos);
}

void ScheduleViewController::onGoToChatroomWithData(const StoredMessage& message) {
  if (!message || !services_.roomOf) return;
  services_.roomOf(message, [weak = QPointer<ScheduleViewController>(this), message](QVariant room) {
    onMain(weak, [message, room](ScheduleViewController*) {
      // A room that can no longer be found: nothing happens.
      if (!room.isValid() || room.isNull()) return;
      platform::NotificationCenter::defaultCenter().post(
          foundation::kGoToChatroomNotification,
          QVariantMap{{QStringLiteral("room"), room}, {QStringLiteral("chat"), QVariant::fromValue(message)}});
    });
  });
}

void ScheduleViewController::onDeleteWithData(const QString& uuid) {
  QPointer<ScheduleViewController> weak(this);
  showConfirm(text(scheduleviewtexts::kDeleteQuestion), true, [weak, uuid](PopupAlertViewController*, qint32 index) {
    if (!weak || index != 0 || !weak->services_.deleteTask) return;
    // The day keeps its dot until the page is shown again.
    weak->services_.deleteTask(uuid, [weak](bool deleted) {
      onMain(weak, [deleted](ScheduleViewController* self) {
        if (deleted) self->getData();
      });
    });
  });
}

void ScheduleViewController::expandText(const QString& value) {
  if (textViewWindowController_) textViewWindowController_->close();
  auto* window = new ResizableCustomTittleWindowController(text(scheduleviewtexts::kShowPreviews));
  auto* content = new EditRemarkViewController();
  content->setIsEditMode(false);
  content->setDefaultContent(value);
  window->setContentViewController(content);
  textViewWindowController_ = window;
  textViewViewController_ = content;
  window->show();
  // The text's view is 600 x 394; the window adds its title band around it.
  window->move(100, 500);
  window->resize(600 + window->width() - content->width(), 394 + window->height() - content->height());
}

void ScheduleViewController::openFilesByObject(const merows::RowObject& object) {
  if (const Record record = merows::messageOf(object)) openFile(record);
}
