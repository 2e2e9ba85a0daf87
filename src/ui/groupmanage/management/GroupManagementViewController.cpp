/*
 * Builds a group's settings as a stack of widgets, one per row index, and turns clicks on them
 * into requests. Two fixed layouts say which kind of row sits at which index, and a row is drawn
 * from the state fields (flags, times, wallpaper) at the moment it is made. State must therefore
 * be written before a row is reloaded. With a group set, changes go to the model, whose callbacks,
 * hooked up in the constructor, write the fields and redraw. Without one, choices such as the
 * frequency or the wallpaper are kept here and handed to the delegate.
 */
#include "ui/groupmanage/management/GroupManagementViewController.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QScrollArea>
#include <QShowEvent>
#include <QTimeZone>
#include <QVBoxLayout>

#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/foundation/NotificationNames.h"
#include "core/foundation/TextKeys.h"
#include "core/groupmanage/GroupManagementModel.h"
#include "core/groups/GroupInfo.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/ImageExtensions.h"
#include "ui/foundation/StackedRows.h"
#include "ui/groupmanage/rows/CheckListItemView.h"
#include "ui/groupmanage/rows/GroupManagementRows.h"
#include "ui/settings/rows/ChatroomSettingAppearanceCellView.h"
#include "ui/settings/rows/ChatroomSettingKeepChatHistoryCellView.h"
#include "ui/settings/rows/ChatroomSettingTipCellView.h"

using namespace groupmanage;

namespace {

const QString kCloseLinkKey = QStringLiteral(
    "Are you sure you want to close? If you close the link, no one will be able to use the current link or QR code.");
const QString kUpdateLinkKey = QStringLiteral(
    "Are you sure you want to update the invite link? If you update the link, no one will be able to use the "
    "current link or QR code.");
const QString kDeleteWallpaperKey = QStringLiteral("Deleting is permanent and cannot be restored.");
constexpr int kDeleteTimerTag = 0;
constexpr int kFrequencyTag = 1;
// Not a length of time: selectDeleteTimer catches this entry first and opens the option dialog, so
// it is neither stored nor sent.
constexpr qint64 kCustomTimer = -1;

using Row = GroupManagementViewController::Row;

// Used for a lasting group and for one still being created. The delete timer, QR code, wallpaper
// and ban rows are addressed elsewhere by their numbers 1, 2, 3 and 5, so they must keep these
// places in both layouts. The closing empty row is reached only when numberOfRows() gives 11, for
// a temporary group being created.
const QList<Row>& layoutA() {
  static const QList<Row> rows{Row::Tip,           Row::DeleteTimer, Row::QrCode,        Row::Wallpaper,
                               Row::MemberTip,     Row::BanAll,      Row::BannedMembers, Row::Frequency,
                               Row::PermissionTip, Row::Permissions, Row::Empty};
  return rows;
}

// Used for an existing temporary group. The disband date at index 7 moves the frequency row from 7
// to 8, which frequencyRow() repeats by hand, so the two must change together.
const QList<Row>& layoutB() {
  static const QList<Row> rows{Row::Tip,       Row::DeleteTimer, Row::QrCode,        Row::Wallpaper,
                               Row::Empty,     Row::BanAll,      Row::BannedMembers, Row::DisbandDate,
                               Row::Frequency, Row::Empty,       Row::Permissions};
  return rows;
}

// A frequency of 0 is no limit: the row shows it as the never value ("Unlimited"), as the
// service's 0 is shown when the pane opens, never as "0 seconds".
qint64 shownFrequency(qint64 seconds) {
  return seconds == 0 ? kNeverDeleteSeconds : seconds;
}

// Judges by the name alone, from the part after the last dot: "Beach.JPG" passes as jpg,
// "beach.png.txt" fails as txt, and a name without a suffix fails too.
bool isSupportedWallpaper(const QString& path) {
  static const QStringList suffixes{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                    QStringLiteral("bmp"), QStringLiteral("tif"),  QStringLiteral("tiff")};
  return suffixes.contains(QFileInfo(path).suffix().toLower());
}

// The disband time (milliseconds) as the service keeps it: standard time GMT+8.
QString disbandDateText(qint64 milliseconds) {
  // The fixed offset of 28,800 seconds gives the same text whatever the computer's own time zone:
  // 20:00 UTC is written as 04:00 of the next day.
  return QDateTime::fromMSecsSinceEpoch(milliseconds, QTimeZone(8 * 3600)).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

}  // namespace

GroupManagementViewController::GroupManagementViewController(QWidget* parent)
    : DNMRAlertBaseViewController(parent), model_(std::make_unique<GroupManagementModel>()) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  scrollView_ = new QScrollArea(this);
  tableView_ = new QWidget(scrollView_);
  rows_ = stackedrows::install(scrollView_, tableView_);
  outer->addWidget(scrollView_);

  // The model's reports; the model lives no longer than this window.
  GroupManagementModel& m = *model_;
  m.setDataLoading([this](bool loading) { hudShow(loading); });
  m.setErrorAlert([this](const QString& text) { showAlert(text); });
  m.reloadTableView = [this] { reloadTable(); };
  m.dataChangeAdminLevel = [this](qint32 level) { applyAdminLevel(level); };
  // Each report stores its value before redrawing, as makeRow reads the fields; the other way
  // round the row would show the old time.
  m.dataChangeDeleteTimer = [this](qint64 seconds) {
    currentDeleteTime = seconds;
    reloadRow(1);
  };
  m.dataChangeSpeakFrequency = [this](qint64 seconds) {
    currentFrequency = shownFrequency(seconds);
    // The index is worked out at the time of the report, because the mode may have changed since
    // the constructor ran.
    reloadRow(frequencyRow());
  };
  m.didLoadWallpaper = [this](const QImage& image) { didLoadWallpaper(image); };
  reloadTable();
}

// Defined here, where GroupManagementModel is a complete type: the unique_ptr in the class cannot
// destroy a type that is only forward-declared.
GroupManagementViewController::~GroupManagementViewController() = default;

void GroupManagementViewController::setRoom(const std::shared_ptr<GroupInfo>& group) {
  room_ = group;
  model_->room = group;
  if (group && group->type.value_or(0) != 1 && group->disbandTimestamp.value_or(0) > 0) isTempGroup = true;
  reloadTable();
}

void GroupManagementViewController::setDelegate(GroupManagementViewControllerDelegate* delegate, QObject* guard) {
  delegate_ = delegate;
  delegateGuard_ = guard;
}

GroupManagementViewControllerDelegate* GroupManagementViewController::delegate() const {
  // A raw pointer cannot tell that its object has died, so the guard does: once it is destroyed,
  // or if none was given, this returns null and callers skip the report.
  return delegateGuard_ ? delegate_ : nullptr;
}

const QList<qint64>& GroupManagementViewController::deleteTimers() {
  // In seconds and in menu order: 43200 is 12 hours, 86400 one day, then 7, 15 and 30 days. The
  // first and last entries are special values.
  static const QList<qint64> timers{kNeverDeleteSeconds, 43200, 86400, 604800, 1296000, 2592000, kCustomTimer};
  return timers;
}

const QList<qint64>& GroupManagementViewController::frequencyTimers() {
  static const QList<qint64> timers{kNeverDeleteSeconds, 3, 5, 10, 30};
  return timers;
}

// Takes the base value from the model once that knows it, else from the group, else 0, and lays
// the flags over it. Starting from the held value keeps bits that have no flag here from being
// lost when the result is sent.
qint64 GroupManagementViewController::adminLevelValue() const {
  qint64 held = 0;
  if (model_->adminLevelKnown)
    held = model_->adminLevel;
  else if (room_)
    held = room_->member_admin_level;
  return flags.valueOver(held);
}

void GroupManagementViewController::applyAdminLevel(qint64 adminLevel) {
  flags = PermissionFlags::fromValue(adminLevel);
  reloadTable();
}

void GroupManagementViewController::showEvent(QShowEvent* event) {
  DNMRAlertBaseViewController::showEvent(event);
  // Spontaneous show events come from the window system, for instance when a minimized window is
  // restored. They must not reset the times or repeat the requests below.
  if (event->spontaneous()) return;
  if (room_) {
    // A missing or zero time means never: 0 becomes kNeverDeleteSeconds, while 86400 stays as it
    // is.
    currentDeleteTime = room_->sendToDeleteTime.value_or(0) == 0 ? kNeverDeleteSeconds : *room_->sendToDeleteTime;
    currentFrequency = shownFrequency(room_->speaking_frequency.value_or(0));
  }
  // The opener sets the mode and the group before showing: the rows follow them.
  reloadTable();
  model_->getAdminLevel();
  model_->loadWallpaper();
}

// ---- Table ----

int GroupManagementViewController::numberOfRows() const {
  // Must not exceed the length of either layout, 11 entries each, since rowKind indexes the lists
  // after checking only against this number.
  return isTempGroup ? 11 : 10;
}

GroupManagementViewController::Row GroupManagementViewController::rowKind(int row) const {
  const QList<Row>& rows = isTempGroup && !isCreatingGroup ? layoutB() : layoutA();
  if (row < 0 || row >= numberOfRows()) return Row::Empty;
  const Row kind = rows.at(row);
  // Blanked rather than removed, so later rows keep their indexes: while creating, Frequency stays
  // at 7 although 2 and 6 are empty.
  if (isCreatingGroup && (kind == Row::QrCode || kind == Row::BannedMembers)) return Row::Empty;
  return kind;
}

int GroupManagementViewController::frequencyRow() const {
  return isTempGroup && !isCreatingGroup ? 8 : 7;
}

QWidget* GroupManagementViewController::rowView(int row) const {
  return row >= 0 && row < rowViews_.size() ? rowViews_.at(row) : nullptr;
}

// Deleting a widget also takes it out of the layout, so the stack is cleared before it is
// refilled. rowViews_ gets an entry for each row, null for an empty one, so its indexes are row
// numbers and not layout positions.
void GroupManagementViewController::reloadTable() {
  for (QWidget* view : rowViews_) delete view;
  rowViews_.clear();
  for (int row = 0; row < numberOfRows(); ++row) {
    QWidget* view = makeRow(row);
    rowViews_.append(view);
    if (!view) continue;
    rows_->insertWidget(rows_->count() - 1, view);
    view->show();
  }
}

void GroupManagementViewController::reloadRow(int row) {
  if (row < 0 || row >= rowViews_.size()) return;
  QWidget* old = rowViews_.at(row);
  QWidget* view = makeRow(row);
  // Rows before this one that have a widget give its place in the layout.
  int index = 0;
  // In an existing temporary group the frequency row is 8, but row 4 is empty, so it lands at
  // layout position 7. While creating, rows 2 and 6 are empty and frequency row 7 lands at
  // position 5.
  for (int i = 0; i < row; ++i)
    if (rowViews_.at(i)) ++index;
  delete old;
  // Written even when the new view is null; otherwise the entry would still point at the widget
  // just deleted.
  rowViews_[row] = view;
  if (!view) return;
  rows_->insertWidget(index, view);
  view->show();
}

QWidget* GroupManagementViewController::makeRow(int row) {
  const auto tip = [this](const QString& key) {
    auto* cell = new ChatroomSettingTipCellView(tableView_);
    cell->setTip(foundation::localized(key));
    return cell;
  };
  // The two timer rows: the button's tag tells which menu it opens.
  const auto timer = [this](const QString& title, const QString& desc, int tag) {
    auto* cell = new ChatroomSettingKeepChatHistoryCellView(tableView_);
    cell->titleLabel->setText(foundation::localized(title));
    cell->descLabel->setText(foundation::localized(desc));
    cell->timeBtn->setProperty("tag", tag);
    cell->chatroomSettingTimeButtonDidClick = [this](CursorButton* sender) {
      showTimerMenu(sender->property("tag").toInt());
    };
    return cell;
  };
  switch (rowKind(row)) {
    case Row::Tip:
      return tip(QStringLiteral("These setting options are for group chat members."));
    case Row::MemberTip:
      return tip(QStringLiteral("text_member_message_permission"));
    case Row::PermissionTip:
      return tip(QStringLiteral("WHAT CAN GROUP MEMBERS DO?"));
    case Row::DeleteTimer: {
      auto* cell = timer(QStringLiteral("title_auto_delete_timer"), QStringLiteral("msg_auto_delete_info_group"),
                         kDeleteTimerTag);
      cell->updateTimeLabelWithInterval(currentDeleteTime);
      return cell;
    }
    case Row::Frequency: {
      auto* cell = timer(QStringLiteral("Limit Frequency of Send Messages"),
                         QStringLiteral("set period a person can send one message"), kFrequencyTag);
      cell->isSetFreqeuency = true;
      cell->isAnonymous = room_ && room_->type.value_or(0) == 1;
      cell->updateTimeLabelWithInterval(currentFrequency);
      return cell;
    }
    case Row::DisbandDate: {
      // Read-only: the disband date is the service's; the delete timer has its own row.
      auto* cell = new ChatroomSettingKeepChatHistoryCellView(tableView_);
      cell->titleLabel->setText(foundation::localized(QStringLiteral("Manage group disbandment dates")));
      cell->descLabel->setText(foundation::localized(QStringLiteral(
          "The system will automatically disband the group after standard time (GMT+8), including unread messages, "
          "is set")));
      cell->timeLabel->setText(room_ ? disbandDateText(room_->disbandTimestamp.value_or(0)) : QString());
      cell->timeBtn->setEnabled(false);
      cell->timeBtn->setCursor(Qt::ArrowCursor);
      cell->arrowImgView->hide();
      return cell;
    }
    case Row::QrCode: {
      auto* cell = new GroupManagementQrCodeCellView(tableView_);
      cell->qrCodeEnabled = flags.canInvite;
      cell->updateQrCodeState();
      cell->qrCodeCheckPressed = [this] { onQrCodeSwitch(); };
      cell->updateBtnPressed = [this] { onUpdateInviteLink(); };
      return cell;
    }
    case Row::Wallpaper: {
      auto* cell = new ChatroomSettingAppearanceCellView(tableView_);
      cell->titleLabel->setText(foundation::localized(QStringLiteral("Group Chat Wallpaper")));
      cell->wallPaperLabel->setText(
          foundation::localized(QStringLiteral("After setting, the wallpaper of members chat will be changed.")));
      if (!currentBgImage.isNull()) {
        cell->setupWallpaperImage(currentBgImage);
        cell->showCloseBtn = true;
        cell->closeBtn->show();
      }
      cell->closeBtnPressed = [this] { onDeleteWallpaper(); };
      // Only the index is kept: selectRow asks rowKind again at the click, so the action follows
      // the mode at that moment.
      cell->rowPressed = [this, row] { selectRow(row); };
      return cell;
    }
    case Row::BanAll: {
      auto* cell = new GroupBanAllMemberTableCellView(tableView_);
      // switchChat says that members may chat, the opposite of what this row shows, hence the
      // negation. With no group the mark starts clear.
      const bool bannedAll = room_ ? !room_->switchChat : false;
      cell->bannAllMemberEnabled = bannedAll;
      cell->bannAllMemberCheckItemView->isChecked = bannedAll;
      cell->bannAllMemberCheckItemView->updateCheckImage();
      cell->bannAllMemberCheckPressed = [this] { onBanAllPressed(); };
      return cell;
    }
    case Row::BannedMembers: {
      auto* cell = new ChatroomSettingAppearanceCellView(tableView_);
      cell->titleLabel->setText(foundation::localized(QStringLiteral("Banned Member")));
      cell->wallPaperLabel->setText(
          foundation::localized(QStringLiteral("Banned members will not be able to send messages.")));
      cell->rowPressed = [this, row] { selectRow(row); };
      return cell;
    }
    case Row::Permissions:
      return makePermissionCell();
    case Row::Empty:
      return nullptr;
  }
  return nullptr;
}

QWidget* GroupManagementViewController::makePermissionCell() {
  auto* cell = new GroupManagementPermissionCellView(tableView_);
  // A group with a main group above it is itself a sub-group, and gets no items for making further
  // ones.
  const bool subGroup = room_ && room_->mainGroupId.value_or(0) > 0;
  cell->createSubGroupItemView->setVisible(!subGroup);
  cell->createPrivateSubGroupItemView->setVisible(!subGroup);
  const auto mark = [](CheckListItemView* item, bool checked) {
    item->isChecked = checked;
    item->updateCheckImage();
  };
  mark(cell->editPhotoItemView, flags.canChangePhoto);
  mark(cell->editNameItemView, flags.canChangeName);
  mark(cell->addMemberItemView, flags.canAddMember);
  mark(cell->deleteMemberItemView, flags.canDeleteMember);
  // This item and the private chat item are drawn the other way round from their flags:
  // cantAddPost false gives a check mark, canPrivateChat true gives none. A click flips the stored
  // flag all the same, so the reversal matters only for drawing.
  mark(cell->createPostItemView, !flags.cantAddPost);
  // Checked while members may remind others (bit 8 set), as the group chat view reads it.
  mark(cell->allowRemindItemView, flags.canReminderOther);
  mark(cell->privateChatItemView, !flags.canPrivateChat);
  mark(cell->createSubGroupItemView, flags.canCreateSubGroup);
  mark(cell->createPrivateSubGroupItemView, flags.canCreatePrivateSubGroup);

  // Makes the click handler for one flag. It captures which field of PermissionFlags to flip, not
  // its value, so a click acts on the flags as they are then, even after applyAdminLevel has
  // replaced them all.
  const auto flip = [this](bool PermissionFlags::*flag) {
    return [this, flag] {
      flags.*flag = !(flags.*flag);
      sendAdminLevel();
    };
  };
  cell->editPhotoItemPressed = flip(&PermissionFlags::canChangePhoto);
  cell->editNameItemPressed = flip(&PermissionFlags::canChangeName);
  cell->addMemberItemPressed = flip(&PermissionFlags::canAddMember);
  cell->removeMemberItemPressed = flip(&PermissionFlags::canDeleteMember);
  cell->createPostItemPressed = flip(&PermissionFlags::cantAddPost);
  cell->allowRemindItemPressed = flip(&PermissionFlags::canReminderOther);
  cell->privateChatItemPressed = flip(&PermissionFlags::canPrivateChat);
  QPointer<GroupManagementPermissionCellView> weakCell(cell);
  cell->createSubGroupItemPressed = [this, weakCell, mark] {
    flags.canCreateSubGroup = !flags.canCreateSubGroup;
    // Turning sub-groups off takes private ones with it before anything is sent, so one value
    // carries both: on/on becomes off/off. Turning them on again leaves private ones off.
    if (!flags.canCreateSubGroup) {
      flags.canCreatePrivateSubGroup = false;
      if (weakCell) mark(weakCell->createPrivateSubGroupItemView, false);
    }
    sendAdminLevel();
  };
  cell->createPrivateSubGroupItemPressed = [this, weakCell, mark] {
    // Refused only when both flags are off. If private sub-groups are on while sub-groups are off,
    // the click goes through and turns the private flag off.
    if (!flags.canCreateSubGroup && !flags.canCreatePrivateSubGroup) {
      // Private sub-groups need sub-groups first.
      if (weakCell) mark(weakCell->createPrivateSubGroupItemView, false);
      return;
    }
    flags.canCreatePrivateSubGroup = !flags.canCreatePrivateSubGroup;
    sendAdminLevel();
  };
  return cell;
}

void GroupManagementViewController::sendAdminLevel() {
  if (room_) {
    model_->setAdminLevel(adminLevelValue());
  } else if (auto* d = delegate()) {
    d->adminLevelChange(adminLevelValue());
  }
}

void GroupManagementViewController::selectRow(int row) {
  switch (rowKind(row)) {
    case Row::Wallpaper:
      chooseWallpaper();
      break;
    case Row::BannedMembers:
      if (room_)
        platform::NotificationCenter::defaultCenter().post(kPopupGroupBanMemberNotification, {},
                                                           {{QStringLiteral("group"), QVariant::fromValue(room_)}});
      break;
    default:
      break;
  }
}

// ---- Timers ----

void GroupManagementViewController::showTimerMenu(int tag) {
  // The earlier menu is a child of this window and would otherwise stay until the window goes. The
  // QPointer is null when there is none, which delete accepts.
  delete timerMenu_;
  auto* menu = new QMenu(this);
  timerMenu_ = menu;
  const QString never = foundation::localized(QStringLiteral("msg_do_not_delete"));
  const QList<qint64>& timers = tag == kDeleteTimerTag ? deleteTimers() : frequencyTimers();
  for (qint64 seconds : timers) {
    QString title = MiscUtil::convertTimerStringByTimeInterval(static_cast<double>(seconds));
    qint64 value = seconds;
    // The never entry is recognised by its text, so this works only while
    // convertTimerStringByTimeInterval gives exactly the msg_do_not_delete wording for it. For the
    // frequency it becomes "Unlimited" with the value 0; in the delete menu it keeps
    // kNeverDeleteSeconds.
    if (tag == kFrequencyTag && title == never) {
      title = foundation::localized(QStringLiteral("Unlimited"));
      value = 0;
    }
    QAction* action = menu->addAction(title);
    action->setData(value);
    connect(action, &QAction::triggered, this, [this, tag, value] {
      if (tag == kDeleteTimerTag)
        selectDeleteTimer(value);
      else
        selectFrequencyTimer(value);
    });
  }
  menu->popup(QCursor::pos());
}

void GroupManagementViewController::selectDeleteTimer(qint64 seconds) {
  if (seconds == kCustomTimer) {
    showDeleteTimerOption();
    return;
  }
  const auto takeLocally = [this, seconds] {
    currentDeleteTime = seconds;
    reloadRow(1);
    if (auto* d = delegate()) d->deleteTimeChange(seconds);
  };
  // While creating, the choice is taken without asking. Otherwise the user confirms first, and
  // with a group only the request goes out: the row changes when the model reports through
  // dataChangeDeleteTimer.
  if (isCreatingGroup) {
    takeLocally();
    return;
  }
  QPointer<GroupManagementViewController> self(this);
  showConfirm(foundation::localized(kAutoDeleteInfoTextKey), false,
              [self, seconds, takeLocally](PopupAlertViewController*, qint32 index) {
                // Only index 0 carries out the change. The test of self must come before
                // takeLocally, which uses a plain this pointer.
                if (!self || index != 0) return;
                if (self->room_)
                  self->model_->updateDeleteTimer(seconds);
                else
                  takeLocally();
              });
}

void GroupManagementViewController::confirmedToUpdateDeleteTimer(qint64 seconds) {
  model_->updateDeleteTimer(seconds);
  if (auto* d = delegate()) d->deleteTimeChange(seconds);
  QPointer<GroupManagementViewController> self(this);
  // Put off to a later turn of the main queue, so that the option window is not closed while a
  // call made from it is still running.
  platform::DispatchQueue::main()->async([self] {
    if (!self) return;
    self->reloadTable();
    self->closeSelectionOptionViewController();
  });
}

void GroupManagementViewController::selectFrequencyTimer(qint64 seconds) {
  // With a group the row waits for dataChangeSpeakFrequency. Without one, a choice of 0 is shown
  // as the never value, while the delegate gets the plain 0.
  if (room_) {
    model_->setSpeakFrequency(seconds);
    return;
  }
  currentFrequency = shownFrequency(seconds);
  reloadRow(frequencyRow());
  if (auto* d = delegate()) d->speakFrequencyChange(seconds);
}

// ---- Wallpaper ----

void GroupManagementViewController::chooseWallpaper() {
  auto* dialog = new QFileDialog(this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setLabelText(QFileDialog::Accept, foundation::localized(foundation::textkey::kSend));
  dialog->setNameFilter(QStringLiteral("Images (*.jpg *.jpeg *.png *.bmp *.tif *.tiff)"));
  QPointer<GroupManagementViewController> self(this);
  connect(dialog, &QFileDialog::fileSelected, this, [self](const QString& path) {
    if (self) self->applyWallpaperFile(path);
  });
  // Returns at once; the choice arrives later through fileSelected. Cancelling sends no such
  // signal, so nothing changes.
  dialog->open();
}

void GroupManagementViewController::applyWallpaperFile(const QString& path) {
  if (!isSupportedWallpaper(path)) {
    platform::NotificationCenter::defaultCenter().post(
        foundation::kPopupNormalAlertNotification, {},
        {{QStringLiteral("msg"), foundation::localized(QStringLiteral("msg_not_support_file_tip_1"))}});
    return;
  }
  const QImage image = foundation::readPictureFile(path);
  if (image.isNull()) return;
  if (room_) {
    model_->uploadWallpaper(image);
    return;
  }
  if (auto* d = delegate()) d->groupWallpaperChange(image);
  currentBgImage = image;
  reloadRow(3);
}

void GroupManagementViewController::onDeleteWallpaper() {
  if (!room_) {
    if (auto* d = delegate()) d->groupWallpaperChange(QImage());
    currentBgImage = QImage();
    reloadRow(3);
    return;
  }
  QPointer<GroupManagementViewController> self(this);
  showConfirm(foundation::localized(kDeleteWallpaperKey), true, [self](PopupAlertViewController*, qint32 index) {
    if (self && index == 0) self->model_->deleteWallpaper();
  });
}

void GroupManagementViewController::didLoadWallpaper(const QImage& image) {
  currentBgImage = image;
  reloadRow(3);
}

// ---- Ban on all members, invitation ----

void GroupManagementViewController::onBanAllPressed() {
  if (room_) {
    // Members who may chat now get banned; banned members get the right back.
    model_->setBanAllMembers(room_->switchChat);
    return;
  }
  // With no group, no field here holds the choice, so it is read from the row's own check mark and
  // passed on.
  const auto* cell = qobject_cast<GroupBanAllMemberTableCellView*>(rowView(5));
  if (auto* d = delegate()) d->groupBanAllMemberChange(cell && cell->bannAllMemberCheckItemView->isChecked);
}

void GroupManagementViewController::onQrCodeSwitch() {
  // Opening the link needs no question. Closing it does, because the current link and QR code stop
  // working.
  if (!flags.canInvite) {
    toggleInvite();
    return;
  }
  QPointer<GroupManagementViewController> self(this);
  showConfirm(foundation::localized(kCloseLinkKey), false, [self](PopupAlertViewController*, qint32 index) {
    if (self && index == 0) self->toggleInvite();
  });
}

void GroupManagementViewController::toggleInvite() {
  // Flipped first, since both the value sent and the redrawn row are worked out from the flag.
  flags.canInvite = !flags.canInvite;
  model_->setAdminLevel(adminLevelValue());
  reloadRow(2);
}

void GroupManagementViewController::onUpdateInviteLink() {
  QPointer<GroupManagementViewController> self(this);
  showConfirm(foundation::localized(kUpdateLinkKey), false, [self](PopupAlertViewController*, qint32 index) {
    if (self && index == 0) self->model_->updateQRCodeToken();
  });
}
