/*
 * Builds the sub-group page, loads its three lists through the view model and shows them as one
 * flat column of row widgets. rows() derives that column from the lists and expandedSections, and
 * reloadData rebuilds the widgets from it, so code that changes the lists, the open sections, the
 * picks or the edit mode has to call reloadData afterwards. Clicks reach eventFilter, are queued
 * on the main queue and end in shouldSelectRow, which folds a section, toggles a pick or opens a
 * sub-group. Disbanding runs from the confirm dialog through the view model and, on success, loads
 * the lists again.
 */
#include "ui/groupmanage/subgroups/SubGroupListViewController.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

#include "core/api/calls/GroupCreationCalls.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/NotificationNames.h"
#include "core/foundation/TextKeys.h"
#include "core/groupmanage/GroupManagementBits.h"
#include "core/groupmanage/SubGroupListViewModel.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/Numbers.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StackedRows.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/ToastTipView.h"
#include "ui/foundation/WidgetColors.h"
#include "ui/groupmanage/rows/GroupTableCellView.h"
#include "ui/groupmanage/rows/GroupTableHeadView.h"
#include "ui/groupmanage/subgroups/SubGroupLater.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace {

// The index is the section number used all over the page: 0 main group, 1 joined, 2 public, 3
// private. The strings are lookup keys for the localized titles, so changing one breaks its
// lookup.
const char* const kSectionKeys[] = {"主群", "已加入", "公開", "私人"};
constexpr int kEditBarHeight = 50;

QIcon iconNamed(const char* name) {
  return QIcon(QPixmap::fromImage(StyleUtil::getImageByName(QLatin1String(name))));
}

// The button's picture, or its sign while the picture is not in the bundle.
void setButtonImage(CursorButton* button, const char* name, const QString& sign) {
  // A missing picture gives a null icon, and then the sign is shown. Otherwise the text is
  // emptied, which also removes a sign set by an earlier call.
  const QIcon icon = iconNamed(name);
  button->setIcon(icon);
  button->setText(icon.isNull() ? sign : QString());
}

// Matches by pointer or by id, because loading the list again can bring new objects for the same
// groups. Two different objects without an id do not match: the check on a->groupId stops two
// empty ids from counting as equal.
bool sameGroup(const GroupInfoPtr& a, const GroupInfoPtr& b) {
  return a && b && (a == b || (a->groupId && a->groupId == b->groupId));
}

}  // namespace

SubGroupListViewController::SubGroupListViewController(QWidget* parent)
    : DNMRAlertBaseViewController(parent), viewModel_(std::make_shared<SubGroupListViewModel>()) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 12, 0, 0);
  outer->setSpacing(8);

  auto* bar = new QHBoxLayout();
  bar->setContentsMargins(16, 0, 16, 0);
  searchContentView_ = new QWidget(this);
  searchContentView_->setObjectName(QStringLiteral("searchContent"));
  searchContentView_->setAttribute(Qt::WA_StyledBackground, true);
  // The selector is tied to the object name set above, so the border stays on this box and is not
  // inherited by the line edit inside it. Renaming one without the other loses the border.
  searchContentView_->setStyleSheet(
      QStringLiteral("#searchContent { border: 1px solid #" DNMR_HEX_FIELD_BORDER "; border-radius: 8px; }"));
  auto* searchLayout = new QHBoxLayout(searchContentView_);
  searchLayout->setContentsMargins(8, 2, 8, 2);
  searchTextField_ = new QLineEdit(searchContentView_);
  searchTextField_->setFrame(false);
  searchTextField_->setPlaceholderText(foundation::localized(QStringLiteral("search_holder")));
  searchLayout->addWidget(searchTextField_);
  bar->addWidget(searchContentView_, 1);
  editButton_ = new CursorButton(this);
  editButton_->setFlat(true);
  setButtonImage(editButton_, "icon_pen_to_square_primary_regular_20_light", QStringLiteral("\u270E"));
  editButton_->setFixedSize(24, 24);
  // Stays hidden until loadList finds a managing role for the account.
  editButton_->hide();
  // The filter swaps the picture on hover; clicks go through the connect calls below.
  editButton_->installEventFilter(this);
  bar->addWidget(editButton_);
  addButton_ = new CursorButton(this);
  addButton_->setFlat(true);
  setButtonImage(addButton_, "icon_plus_primary_regular_20_light", QStringLiteral("+"));
  addButton_->setFixedSize(24, 24);
  addButton_->installEventFilter(this);
  bar->addWidget(addButton_);
  outer->addLayout(bar);
  connect(addButton_, &QPushButton::clicked, this, &SubGroupListViewController::onAddButton);
  connect(editButton_, &QPushButton::clicked, this, &SubGroupListViewController::onEditButton);

  tableView_ = new QScrollArea(this);
  tableContent_ = new QWidget(tableView_);
  // The returned layout ends with an item that has to stay last; reloadData inserts the rows in
  // front of it.
  tableRows_ = stackedrows::install(tableView_, tableContent_);
  outer->addWidget(tableView_, 1);

  // Shares the place of the table, with the same stretch; applyLists shows one of the two and
  // hides the other.
  emptyView_ = new QWidget(this);
  auto* emptyLayout = new QVBoxLayout(emptyView_);
  emptyLayout->addStretch(1);
  emptyTextField_ = new QLabel(foundation::localized(QStringLiteral("subgroup_setting_nosubgoup")), emptyView_);
  emptyTextField_->setAlignment(Qt::AlignCenter);
  widgetcolors::setTextColor(emptyTextField_, palette::statusText());
  emptyLayout->addWidget(emptyTextField_);
  emptyCreateButton_ = new BVStyleButton(emptyView_);
  emptyCreateButton_->setupStyle(2, foundation::localized(QStringLiteral("subgroup_setting_btn_create")));
  emptyCreateButton_->setFixedSize(160, 36);
  emptyLayout->addWidget(emptyCreateButton_, 0, Qt::AlignHCenter);
  emptyLayout->addStretch(2);
  emptyView_->hide();
  outer->addWidget(emptyView_, 1);
  // Uses the same handler as the plus button, so the permission check there covers both.
  connect(emptyCreateButton_, &QPushButton::clicked, this, &SubGroupListViewController::onAddButton);

  editModeBottomView_ = new QWidget(this);
  widgetcolors::setBackground(editModeBottomView_, palette::windowBackground());
  editModeBottomView_->setFixedHeight(kEditBarHeight);
  auto* editLayout = new QHBoxLayout(editModeBottomView_);
  editLayout->setContentsMargins(16, 7, 16, 7);
  editLayout->addStretch(1);
  editCancelButton_ = new BVStyleButton(editModeBottomView_);
  editCancelButton_->setupStyle(1, foundation::localized(foundation::textkey::kCancel));
  editCancelButton_->setFixedSize(96, 36);
  editDeleteButton_ = new BVStyleButton(editModeBottomView_);
  editDeleteButton_->setupStyle(2, foundation::localized(QStringLiteral("Delete")));
  editDeleteButton_->setFixedSize(96, 36);
  editLayout->addWidget(editCancelButton_);
  editLayout->addWidget(editDeleteButton_);
  editModeBottomView_->hide();
  outer->addWidget(editModeBottomView_);
  connect(editCancelButton_, &QPushButton::clicked, this, &SubGroupListViewController::onEditCancelButton);
  connect(editDeleteButton_, &QPushButton::clicked, this, &SubGroupListViewController::onEditDeleteButton);
}

// The join-group window is not handed the page as its parent, so it would not go away with the
// page by itself. The QPointer is null if the window has already been destroyed.
SubGroupListViewController::~SubGroupListViewController() {
  if (windowController_) windowController_->close();
}

QString SubGroupListViewController::sectionTitle(int section) {
  return section >= 0 && section < 4 ? foundation::localized(QString::fromUtf8(kSectionKeys[section])) : QString();
}

void SubGroupListViewController::showEvent(QShowEvent* event) {
  DNMRAlertBaseViewController::showEvent(event);
  // Spontaneous show events come from the window system, for instance when a minimized window is
  // restored, and do not count as the first showing. The flag keeps later showings from loading
  // again.
  if (loaded_ || event->spontaneous()) return;
  loaded_ = true;
  // Draws the headers and the main group at once, since the lists arrive later.
  reloadData();
  loadList();
}

// ---- Loading ----

void SubGroupListViewController::loadList() {
  const QString account = LoginManager::instance().loginAccountName();
  // Without a main group, its id or a logged-in account nothing is requested, and the edit button
  // stays as it was.
  if (!mainGroupInfo || !mainGroupInfo->groupId || account.isEmpty()) return;
  const QString token = AccountPreferenceManager::instance().API_getV5BackendJWTTokenByAccountName(account);
  QPointer<SubGroupListViewController> self(this);
  // The reply handler holds its own reference to the model, so parsing can finish even if the page
  // is deleted while the request runs. The page itself is held by a QPointer, which is checked on
  // the main queue before use.
  const std::shared_ptr<SubGroupListViewModel> model = viewModel_;
  api::GroupCreationCalls::instance().getSubGroupListWithAccountName(
      account, token, *mainGroupInfo->groupId,
      [self, model](const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>&) {
        // Parsed here (it reads the favourite groups); shown on the GUI thread.
        model->parseSubGroupListReply(data.json,
                                      [self](const QList<GroupInfoPtr>& joined, const QList<GroupInfoPtr>& publicList,
                                             const QList<GroupInfoPtr>& privateList) {
                                        platform::DispatchQueue::main()->async([self, joined, publicList, privateList] {
                                          if (self) self->applyLists(joined, publicList, privateList);
                                        });
                                      });
      });
  // The edit button follows the account's role in the main group, before the reply.
  const QJsonValue position = mainGroupInfo->memberPositionWithUserName(account);
  // With no position for the account, the button and the trailing value keep their last state.
  if (!position.isUndefined() && !position.isNull()) {
    // A position that does not convert to an integer becomes 0, which is not a managing role. A
    // position of 10 shows the edit button and sets the trailing value to 36; a position of 5
    // hides it and sets 16.
    const qint64 role = platform::checkedInt64(position).value_or(0);
    const bool manager = role == 9 || role == 10 || role == 11;
    editButton_->setVisible(manager);
    addButtonTrailing_ = manager ? 36 : 16;
  }
}

// Replaces all three lists together, then rebuilds the rows. The open sections and the picks are
// left alone; picks find their new rows by id through sameGroup.
void SubGroupListViewController::applyLists(const QList<GroupInfoPtr>& joined, const QList<GroupInfoPtr>& publicList,
                                            const QList<GroupInfoPtr>& privateList) {
  joinedSubGroupList = joined;
  publicSubGroupList = publicList;
  privateSubGroupList = privateList;
  // The main group does not count here: a page with a main group and no sub-groups shows the empty
  // view instead of the table.
  const bool empty = joined.isEmpty() && publicList.isEmpty() && privateList.isEmpty();
  emptyView_->setVisible(empty);
  tableView_->setVisible(!empty);
  reloadData();
}

// ---- Table ----

const QList<GroupInfoPtr>& SubGroupListViewController::sectionList(int section) const {
  // Any section other than 1 and 2 yields the private list, so callers have to pass 1 to 3, as the
  // loop in rows() does.
  return section == 1 ? joinedSubGroupList : section == 2 ? publicSubGroupList : privateSubGroupList;
}

// Computes the column afresh on each call. With two joined, one public and no private sub-groups,
// all open, there are 8 rows: header 0, main group 1, joined header 2, its groups 3 and 4, public
// header 5, its group 6, private header 7. Closing the joined section leaves 6 rows and moves the
// public header from 5 to 3, so an index holds just until the state changes.
QVector<SubGroupListViewController::Row> SubGroupListViewController::rows() const {
  QVector<Row> out;
  out.append({Row::Header, 0, nullptr});
  if (mainGroupInfo) out.append({Row::MainGroup, 0, mainGroupInfo});
  for (int section = 1; section <= 3; ++section) {
    out.append({Row::Header, section, nullptr});
    // A closed section keeps its header, which is what the user clicks to open it again.
    if (!expandedSections.contains(section)) continue;
    for (const GroupInfoPtr& group : sectionList(section)) out.append({Row::SubGroup, section, group});
  }
  return out;
}

// Headers are 30 pixels high and group rows 64; an index outside the column gives 0.
int SubGroupListViewController::heightOfRow(int row) const {
  const QVector<Row> all = rows();
  if (row < 0 || row >= all.size()) return 0;
  return all.at(row).kind == Row::Header ? grouprows::GroupTableHeadView::kHeight
                                         : grouprows::GroupTableCellView::kHeight;
}

QWidget* SubGroupListViewController::rowView(int row) const {
  return row >= 0 && row < rowViews_.size() ? rowViews_.at(row) : nullptr;
}

void SubGroupListViewController::reloadData() {
  // Deletes the widgets at once, which also takes them out of the layout. It must therefore not
  // run while one of them is still handling an event; eventFilter queues its clicks for this
  // reason.
  for (QWidget* view : rowViews_) delete view;
  rowViews_.clear();
  const QVector<Row> all = rows();
  for (int i = 0; i < all.size(); ++i) {
    const Row& row = all.at(i);
    QWidget* view = nullptr;
    if (row.kind == Row::Header) {
      auto* header = new grouprows::GroupTableHeadView(tableContent_);
      header->headerLabel->setText(sectionTitle(row.section));
      // The main section is drawn open whatever expandedSections holds, matching rows(), which
      // adds the main group without looking at the set.
      header->setIsCollapsed(row.section != 0 && !expandedSections.contains(row.section));
      header->setUncollapsible(row.section == 0);
      view = header;
    } else {
      auto* cell = new grouprows::GroupTableCellView(tableContent_);
      const bool sub = row.kind == Row::SubGroup;
      // Has to come before setData: it merely stores the flag, and setData does the edit-mode
      // layout. The main group gets no check box, as it cannot be picked for disbanding.
      cell->setIsEditMode(sub && isEditMode);
      bool picked = false;
      if (sub)
        for (const GroupInfoPtr& chosen : editSelectedGroup) picked = picked || sameGroup(chosen, row.group);
      cell->setData(row.group, picked);
      view = cell;
    }
    view->setFixedHeight(heightOfRow(i));
    // eventFilter recognizes a row by this property and reads its index from it.
    view->setProperty("row", i);
    view->installEventFilter(this);
    rowViews_.append(view);
    // Inserting before the last item keeps the rows in order and the closing item at the end.
    tableRows_->insertWidget(tableRows_->count() - 1, view);
    // A child added to a parent that is already visible stays hidden until it is shown.
    view->show();
  }
}

// Applies a click to the row now at this index. A header folds or unfolds its section and answers
// false; the main group answers true and does nothing more; a sub-group is picked or unpicked in
// edit mode and opened otherwise.
bool SubGroupListViewController::shouldSelectRow(int row) {
  const QVector<Row> all = rows();
  // The click was queued, so the column may have become shorter in the meantime.
  if (row < 0 || row >= all.size()) return false;
  // Refers into the local copy made above, which keeps the group alive while reloadData replaces
  // the widgets.
  const Row& r = all.at(row);
  switch (r.kind) {
    case Row::Header:
      if (r.section == 0) return false;
      if (expandedSections.contains(r.section))
        expandedSections.remove(r.section);
      else
        expandedSections.insert(r.section);
      reloadData();
      return false;
    case Row::MainGroup:
      return true;
    case Row::SubGroup:
      if (isEditMode) {
        // Looks for an earlier pick of the same group: a second click removes it, so a group is
        // not listed twice.
        qsizetype found = -1;
        for (qsizetype i = 0; i < editSelectedGroup.size() && found < 0; ++i)
          if (sameGroup(editSelectedGroup.at(i), r.group)) found = i;
        if (found >= 0)
          editSelectedGroup.removeAt(found);
        else
          editSelectedGroup.append(r.group);
        reloadData();
      } else {
        openSubGroup(r.group);
      }
      return true;
  }
  return false;
}

bool SubGroupListViewController::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    auto* widget = qobject_cast<QWidget*>(watched);
    const QVariant row = watched->property("row");
    // Counts as a click if the left button is released inside the row; dragging off the row before
    // letting go cancels it.
    if (row.isValid() && widget && mouse->button() == Qt::LeftButton &&
        widget->rect().contains(mouse->position().toPoint())) {
      // The table may be rebuilt by the click: leave the event first.
      const int index = row.toInt();
      // The page may be deleted before the queued call runs.
      QPointer<SubGroupListViewController> self(this);
      platform::DispatchQueue::main()->async([self, index] {
        if (self) self->shouldSelectRow(index);
      });
      return true;
    }
  }
  // These two buttons carry no row property, so their mouse releases pass on to the normal button
  // handling. Enter and Leave also go on to the base class after the picture is changed.
  if (watched == addButton_ || watched == editButton_) {
    const bool add = watched == addButton_;
    auto* button = static_cast<CursorButton*>(watched);
    if (event->type() == QEvent::Enter)
      setButtonImage(
          button,
          add ? "icon_plus_primary_hover_regular_20_light" : "icon_pen_to_square_primary_hover_regular_20_light",
          add ? QStringLiteral("+") : QStringLiteral("\u270E"));
    else if (event->type() == QEvent::Leave)
      setButtonImage(button, add ? "icon_plus_primary_regular_20_light" : "icon_pen_to_square_primary_regular_20_light",
                     add ? QStringLiteral("+") : QStringLiteral("\u270E"));
  }
  return DNMRAlertBaseViewController::eventFilter(watched, event);
}

// Asks the registered hook for the content and puts it in the join-group window. That window is
// created on first use and reused while open, so clicking another sub-group replaces the content
// instead of opening a second window.
void SubGroupListViewController::openSubGroup(const GroupInfoPtr& group) {
  const auto& make = subgrouplater::later().groupJoinViewController;
  if (!make) {
    DLogDebug("sub-group list: no join-group window to open sub-group %lld", group ? group->groupId.value_or(0) : 0);
    return;
  }
  QWidget* content = make(group);
  if (!content) return;
  if (!windowController_) {
    windowController_ = new CustomTittleWindowController(foundation::localized(QStringLiteral("title_edit_group")));
    connect(windowController_, &CustomTittleWindowController::didCloseWindow, this,
            &SubGroupListViewController::didCloseWindow);
  }
  windowController_->setContentViewController(content);
  windowController_->show();
  windowController_->raise();
}

void SubGroupListViewController::didCloseWindow(CustomTittleWindowController* windowController) {
  // The first check matters when no window is open: a null argument would otherwise equal the null
  // pointer held here. Clearing the pointer makes the next click create a new window; other
  // windows are handled by the base class.
  if (windowController && windowController == windowController_) {
    windowController_ = nullptr;
    return;
  }
  DNMRAlertBaseViewController::didCloseWindow(windowController);
}

// ---- Creating and disbanding ----

void SubGroupListViewController::onAddButton() {
  if (!mainGroupInfo) return;
  const QString account = LoginManager::instance().loginAccountName();
  // Either being an admin of the main group or having the create bit in member_admin_level is
  // enough. Other bits may be set as well, hence the mask.
  const bool mayCreate =
      mainGroupInfo->isAdmin(account) || (mainGroupInfo->member_admin_level & groupmanage::kCanCreateSubGroup) != 0;
  if (!mayCreate) {
    showAlert(foundation::localized(QStringLiteral("subgroup_dialog_title_enable_creation_first")));
    return;
  }
  // The page just announces the request and adds no row itself. A receiver finds the values by
  // these exact keys, including the lower-case i in mainGroupinfo.
  platform::NotificationCenter::defaultCenter().post(
      foundation::kPopupCreateGroupNotification, {},
      {{QStringLiteral("type"), QStringLiteral("sub")},
       {QStringLiteral("mainGroupinfo"), QVariant::fromValue(mainGroupInfo)}});
}

// Shows or hides the bar and records the height it takes, 50 or 0, for scrollViewBottom().
void SubGroupListViewController::setEditBar(bool shown) {
  editModeBottomView_->setVisible(shown);
  scrollViewBottom_ = shown ? kEditBarHeight : 0;
}

void SubGroupListViewController::onEditButton() {
  // Set before reloadData, because the cells take the mode while they are being built.
  isEditMode = true;
  reloadData();
  setEditBar(true);
}

void SubGroupListViewController::onEditCancelButton() {
  isEditMode = false;
  reloadData();
  setEditBar(false);
}

void SubGroupListViewController::onEditDeleteButton() {
  QPointer<SubGroupListViewController> self(this);
  showConfirm(foundation::localized(QStringLiteral("general_dialog_title_deletion")), true,
              [self](PopupAlertViewController*, qint32 index) {
                // Index 0 is the answer that goes ahead; any other leaves the picks and the edit
                // mode as they are. The page may have been closed while the dialog was open.
                if (!self || index != 0) return;
                const QString account = LoginManager::instance().loginAccountName();
                if (!self->mainGroupInfo || !self->mainGroupInfo->groupId || account.isEmpty()) return;
                QList<qint64> ids;
                // Reads the picks when the user confirms, and leaves out groups without an id
                // since the call takes ids.
                for (const GroupInfoPtr& group : self->editSelectedGroup)
                  if (group && group->groupId) ids.append(*group->groupId);
                const QString token =
                    AccountPreferenceManager::instance().API_getV5BackendJWTTokenByAccountName(account);
                self->viewModel_->disbandSubGroups(*self->mainGroupInfo->groupId, account, token, ids, [self](bool ok) {
                  // On failure the picks and the edit mode stay, so the user can try again.
                  if (!ok) return;
                  platform::DispatchQueue::main()->async([self] {
                    if (!self) return;
                    // Starts the request without waiting: the reply is applied in a later turn of
                    // the main queue. Until then the old lists are still on screen, and the
                    // disbanded groups leave when applyLists runs.
                    self->loadList();
                    // Picks and mode are reset before reloadData so that the new cells are drawn
                    // unmarked and without check boxes.
                    self->editSelectedGroup.clear();
                    self->isEditMode = false;
                    self->setEditBar(false);
                    self->reloadData();
                    self->showToast(foundation::localized(QStringLiteral("subgroup_setting_toast_deleted")));
                  });
                });
              });
}

void SubGroupListViewController::showToast(const QString& text) {
  // Centres a 205 by 48 box on the page: at 405 by 648 its corner is at (100, 300). The place is
  // computed once and does not follow a later resize.
  auto* toast = new ToastTipView(QRect((width() - 205) / 2, (height() - 48) / 2, 205, 48), this);
  toast->setupUI(text, QString());
  toast->show();
  // Brings the toast above the table and the other children of the page.
  toast->raise();
  toast_ = toast;
}

// Uses isHidden, not isVisible, so the answer reflects the view's own state even while the page is
// not on screen. The two methods below do the same.
bool SubGroupListViewController::emptyViewShown() const {
  return !emptyView_->isHidden();
}

bool SubGroupListViewController::editBarShown() const {
  return !editModeBottomView_->isHidden();
}

bool SubGroupListViewController::editButtonShown() const {
  return !editButton_->isHidden();
}
