/*
 * Builds the settings rows of one conversation and carries their input to the model. setRoom
 * stores the room in page and model, reloadItems picks the row kinds, and reloadTable replaces the
 * widgets, which read their state once while being made, so a changed value shows only after
 * another reload. Wallpapers come back through didLoadWallpaper, asked for on show, on a room
 * change and on notifications heard only while the page is visible. A delete time reaches the
 * model by two paths: a menu preset after a confirmation, or a custom time through
 * confirmedToUpdateDeleteTimer.
 */
#include "ui/groupsettings/chatroom/AnonymousChatroomSettingViewController.h"

#include <QCursor>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/foundation/BundleEx.h"
#include "core/foundation/MiscUtil.h"
#include "core/groups/GroupInfo.h"
#include "core/groupsettings/AnonymousChatroomSettingModel.h"
#include "core/groupsettings/GroupSettingsNames.h"
#include "core/rooms/Contact.h"
#include "platform/DispatchQueue.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StackedRows.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/WidgetColors.h"
#include "ui/groupsettings/chatroom/ChatroomSettingRowCells.h"
#include "ui/settings/rows/ChatroomSettingAppearanceCellView.h"
#include "ui/settings/rows/ChatroomSettingKeepChatHistoryCellView.h"
#include "ui/settings/rows/ChatroomSettingSendReadCellView.h"
#include "ui/settings/rows/ChatroomSettingTipCellView.h"

using namespace groupsettings;
using Row = ChatroomSettingRow;

namespace {

// A marker in the timer list, not a duration: selectTimer compares with it and opens the
// custom-time picker instead of storing it.
constexpr qint64 kCustomTimer = -1;
const QString kTipKey = QStringLiteral("These setting options can be changed only in your own chat room.");

}  // namespace

AnonymousChatroomSettingViewController::AnonymousChatroomSettingViewController(QWidget* parent)
    : DNMRAlertBaseViewController(parent), model_(std::make_unique<AnonymousChatroomSettingModel>()) {
  // Built-in wallpapers are images of the interface's library.
  AnonymousChatroomSettingModel::setNamedImageLoader(
      [](const QString& name) { return StyleUtil::getImageByName(name); });
  widgetcolors::setBackground(this, palette::windowBackground());
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  scrollView_ = new QScrollArea(this);
  scrollView_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  tableView_ = new QWidget(scrollView_);
  tableView_->setAutoFillBackground(false);
  rows_ = stackedrows::install(scrollView_, tableView_);
  scrollView_->viewport()->setAutoFillBackground(false);
  outer->addWidget(scrollView_);
  // Set before a load can be asked for; only setRoom and showEvent start one, and both come after
  // construction.
  model_->didLoadWallpaper = [this](const QImage& image) { didLoadWallpaper(image); };
  reloadItems();
  reloadTable();
}

// A page destroyed while visible does not get its own hideEvent override called by the base
// destructor, so the observers are removed here as well.
AnonymousChatroomSettingViewController::~AnonymousChatroomSettingViewController() {
  observe(false);
}

const QList<qint64>& AnonymousChatroomSettingViewController::timers() {
  // In seconds and in menu order: keep forever, 12 hours (43200), then 1, 7, 15 and 30 days
  // (2592000 = 30 * 86400), and the custom marker last.
  static const QList<qint64> values{kKeepForeverSeconds, 43200, 86400, 604800, 1296000, 2592000, kCustomTimer};
  return values;
}

// The old image is dropped before the rows are rebuilt; otherwise the new Appearance row would
// show the former conversation's wallpaper until the load ends. A hidden page skips the load
// because showEvent starts one.
void AnonymousChatroomSettingViewController::setRoom(const ChatroomSettingRoom& room) {
  room_ = room;
  model_->room = room;
  currentBgImage = QImage();
  reloadItems();
  reloadTable();
  if (isVisible()) model_->loadBackgroundImage();
}

// Changes only the list of row kinds. The widgets on screen stay as they are until reloadTable
// runs, so the two are called in this order.
void AnonymousChatroomSettingViewController::reloadItems() {
  if (room_.isPersonalHideout())
    items_ = {Row::Appearance};
  else
    items_ = {Row::Tip, Row::SendRead, Row::Notification, Row::Appearance, Row::DeleteTime, Row::ExportChatHistory};
}

void AnonymousChatroomSettingViewController::reloadTable() {
  // A row may be the one whose click runs this: it goes once the click is over.
  for (auto& entry : rowViews_)
    if (QWidget* view = entry.second) {
      // Deletion is deferred, so the row is hidden and taken out of the layout at once; otherwise
      // old and new rows would share the layout until the event loop deletes the old ones.
      view->hide();
      rows_->removeWidget(view);
      view->deleteLater();
    }
  rowViews_.clear();
  int index = 0;
  for (Row row : items_) {
    QWidget* view = makeRow(row);
    // The rising index puts the rows at the front of the layout in the order of items_, ahead of
    // whatever else the layout holds.
    rows_->insertWidget(index++, view);
    view->show();
    rowViews_.append({row, view});
  }
}

// The pointer is good only until the next reloadTable, which replaces each row; look the row up
// again instead of keeping it.
QWidget* AnonymousChatroomSettingViewController::rowView(Row row) const {
  for (const auto& entry : rowViews_)
    if (entry.first == row) return entry.second;
  return nullptr;
}

// Reads the record at each call, so a reload after an update shows the new time. No value and 0
// both give kKeepForeverSeconds, while a stored 86400 comes back as 86400. A contact's value, when
// there is a contact, is taken over a group's.
qint64 AnonymousChatroomSettingViewController::currentDeleteTime() const {
  std::optional<qint64> seconds;
  if (room_.group()) seconds = room_.group()->msgDeleteTime;
  if (room_.contact()) seconds = room_.contact()->msgDeleteTime;
  return seconds.value_or(0) == 0 ? kKeepForeverSeconds : *seconds;
}

// Makes one row with the state the model and the room have at this moment. Each widget is a child
// of tableView_ and goes with the page, which is why the handlers below can capture this
// unguarded.
QWidget* AnonymousChatroomSettingViewController::makeRow(Row row) {
  switch (row) {
    case Row::Tip: {
      auto* cell = new ChatroomSettingTipCellView(tableView_);
      cell->setTip(foundation::localized(kTipKey));
      return cell;
    }
    case Row::SendRead:
    // Both switches use the same cell class. Only the Notification row replaces the title, the
    // description and the type; the SendRead row keeps the cell's own.
    case Row::Notification: {
      auto* cell = new ChatroomSettingSendReadCellView(tableView_);
      cell->setContentBottom(12);
      if (row == Row::Notification) {
        cell->setTitle(foundation::localized(QStringLiteral("Notifications")));
        cell->setDescript(foundation::localized(QStringLiteral("item_mute_turn_off")));
        cell->type = ChatroomSettingSendReadCellView::kNotification;
        // The switch state is the mute state itself: on means muted.
        // chatroomSettingSwitchDidChange stores it the same way, so an inversion in one place
        // would need one in the other.
        cell->setSendRead(model_->isMute());
      } else {
        cell->setSendRead(model_->isSendRead());
      }
      cell->chatroomSettingSwitchDidChange = [this](qint32 type, bool isOn) {
        chatroomSettingSwitchDidChange(type, isOn);
      };
      return cell;
    }
    case Row::Appearance: {
      // The row's own texts: the wallpaper title and "Chat Wallpaper".
      auto* cell = new ChatroomSettingAppearanceCellView(tableView_);
      cell->setContentBottom(0);
      // The image may not have arrived yet; didLoadWallpaper then fills this row later.
      if (!currentBgImage.isNull()) cell->setupWallpaperImage(currentBgImage);
      cell->rowPressed = [this] { selectRow(Row::Appearance); };
      return cell;
    }
    case Row::DeleteTime: {
      auto* cell = new ChatroomSettingKeepChatHistoryCellView(tableView_);
      cell->titleLabel->setText(foundation::localized(QStringLiteral("title_auto_delete_timer")));
      cell->descLabel->setText(foundation::localized(kAutoDeleteInfoTextKey));
      cell->updateTimeLabelWithInterval(currentDeleteTime());
      cell->chatroomSettingTimeButtonDidClick = [this](CursorButton*) { showDeleteTimerMenu(); };
      return cell;
    }
    case Row::ExportChatHistory: {
      auto* cell = new ChatRoomExportChatHistoryCellView(tableView_);
      cell->setRoom(room_);
      return cell;
    }
  }
  // A value outside the enum gets an empty widget, so reloadTable has a view to insert in that
  // case too.
  return new QWidget(tableView_);
}

// ---- Switches ----

void AnonymousChatroomSettingViewController::chatroomSettingSwitchDidChange(qint32 type, bool isOn) {
  if (type == 2) {
    if (isOn != model_->isMute()) model_->setIsMute(isOn);
  } else if (type == 1) {
    if (isOn != model_->isSendRead()) model_->setIsSendRead(isOn);
  }
}

// ---- Wallpaper ----

void AnonymousChatroomSettingViewController::selectRow(Row row) {
  if (row != Row::Appearance || !room_) return;
  platform::NotificationCenter::defaultCenter().post(kShowWallpaperSettingNotification, room_.toVariant());
}

void AnonymousChatroomSettingViewController::updateBackgroundFromNotif() {
  model_->loadBackgroundImage();
}

// The image is kept even if no Appearance row exists at the moment, since makeRow uses it for the
// next one.
void AnonymousChatroomSettingViewController::didLoadWallpaper(const QImage& image) {
  currentBgImage = image;
  if (auto* cell = qobject_cast<ChatroomSettingAppearanceCellView*>(rowView(Row::Appearance)))
    cell->setupWallpaperImage(image);
}

// Old tokens are removed first in both cases, so observe(true) twice in a row still leaves one
// observer per notification name.
void AnonymousChatroomSettingViewController::observe(bool on) {
  auto& center = platform::NotificationCenter::defaultCenter();
  for (auto token : observers_) center.removeObserver(token);
  observers_.clear();
  if (!on) return;
  // The handlers hold a guarded pointer, so a notification delivered after the page is gone does
  // nothing.
  QPointer<AnonymousChatroomSettingViewController> self(this);
  for (const QString& name : {kReloadChatAppearanceNotification, kWallpaperChangeNotification})
    observers_.append(
        center.addObserver(name, {}, platform::DispatchQueue::main(), [self](const platform::Notification&) {
          if (self) self->updateBackgroundFromNotif();
        }));
}

// Wallpaper changes are not observed while the page is hidden, so the image is loaded anew at each
// show.
void AnonymousChatroomSettingViewController::showEvent(QShowEvent* event) {
  DNMRAlertBaseViewController::showEvent(event);
  model_->loadBackgroundImage();
  observe(true);
}

void AnonymousChatroomSettingViewController::hideEvent(QHideEvent* event) {
  observe(false);
  DNMRAlertBaseViewController::hideEvent(event);
}

// ---- Delete timer ----

void AnonymousChatroomSettingViewController::showDeleteTimerMenu() {
  // At most one menu exists: the previous one is deleted here, and deleting a null pointer is
  // harmless on the first call. popup below returns at once, and the choice arrives later through
  // the action's signal.
  delete timerMenu_;
  auto* menu = new QMenu(this);
  timerMenu_ = menu;
  for (qint64 seconds : timers()) {
    QAction* action = menu->addAction(MiscUtil::convertTimerStringByTimeInterval(static_cast<double>(seconds)));
    action->setData(seconds);
    connect(action, &QAction::triggered, this, [this, seconds] { selectTimer(seconds); });
  }
  menu->popup(QCursor::pos());
}

// The custom marker goes to the picker; any other value is stored after the confirmation, where
// button index 0 means yes. The page may be gone by the time of the answer or of the model's
// callback, so both test self.
void AnonymousChatroomSettingViewController::selectTimer(qint64 seconds) {
  if (seconds == kCustomTimer) {
    showDeleteTimerOption();
    return;
  }
  // No test against the value set: confirming it again repeats every step.
  QPointer<AnonymousChatroomSettingViewController> self(this);
  showConfirm(foundation::localized(kAutoDeleteInfoTextKey), false,
              [self, seconds](PopupAlertViewController*, qint32 index) {
                if (!self || index != 0) return;
                self->model_->updateDeleteTime(seconds, [self] {
                  if (self) self->reloadTable();
                });
                // Rebuilds the rows at once with what the record holds now; the callback above
                // rebuilds them again when the model reports back.
                self->reloadTable();
              });
}

// The custom-time path: the value is stored without a further question.
void AnonymousChatroomSettingViewController::confirmedToUpdateDeleteTimer(qint64 seconds) {
  QPointer<AnonymousChatroomSettingViewController> self(this);
  model_->updateDeleteTime(seconds, [self] {
    if (self) self->reloadTable();
  });
  // Queued, so the option view is closed after this call has returned and not in the middle of it.
  platform::DispatchQueue::main()->async([self] {
    if (!self) return;
    self->reloadTable();
    self->closeSelectionOptionViewController();
  });
}
