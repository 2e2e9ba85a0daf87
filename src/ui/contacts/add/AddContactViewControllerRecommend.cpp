// The recommendation tab: loading and filtering the recommended official accounts and groups, the
// list with its two collapsible sections, and what choosing a row opens.
#include <QAbstractTableModel>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>

#include "core/contacts/AddContactModel.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/shell/FeatureControl.h"
#include "platform/Format.h"
#include "ui/contacts/add/AddContactLater.h"
#include "ui/contacts/add/AddContactViewController.h"
#include "ui/contacts/add/OfficeAccountRecommendCell.h"
#include "ui/forward/ContactChooseCellView.h"
#include "ui/foundation/ContactNSTableRowView.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/ListTableSetup.h"
#include "ui/foundation/OffGuiThread.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/WindowPresent.h"

namespace {

// These numbers are the values kept in collapsedSections_; a section whose number is in the set
// shows its header alone.
constexpr int kAccountSection = 0;
constexpr int kGroupSection = 1;

QString L(const char* key) {
  return foundation::localized(QString::fromUtf8(key));
}

void presentOver(QWidget* window, QWidget* over) {
  windowpresent::present(window, over, windowpresent::Place::Centre);
}

}  // namespace

// The rows as the table knows them: the count is taken at each reload, so a list stored in
// between never makes the table ask for rows it was not told of.
class AddContactRecommendModel : public QAbstractTableModel {
 public:
  explicit AddContactRecommendModel(AddContactViewController* owner) : QAbstractTableModel(owner), owner_(owner) {}
  // The list is flat: a valid parent has no children, as Qt expects of a table model.
  int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : rows_; }
  int columnCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : 1; }
  // The model carries no content. The delegate takes the row number from the index and asks the
  // owner what belongs there.
  QVariant data(const QModelIndex&, int) const override { return {}; }
  void reload() {
    beginResetModel();
    // The count changes between the begin and end calls, so the view never sees a new count with
    // its old state.
    rows_ = owner_->numberOfRows();
    endResetModel();
  }
  void reloadRow(int row) {
    // A remembered row may lie past the end after a section was collapsed; such a row is skipped
    // without a signal.
    if (row >= 0 && row < rows_) Q_EMIT dataChanged(index(row, 0), index(row, 0));
  }

 private:
  AddContactViewController* owner_;
  int rows_ = 0;
};

// Paints each row: a fresh row view, then a section header or the refilled recommendation cell.
class AddContactRecommendDelegate : public QStyledItemDelegate {
 public:
  AddContactRecommendDelegate(AddContactViewController* owner, QTableView* view)
      : QStyledItemDelegate(owner), owner_(owner), view_(view) {
    // One cell is refilled for row after row, so an arriving avatar cannot be tied to a single row
    // and the whole viewport is repainted.
    cell_.avatarArrived = [this](const QString&) {
      if (view_) view_->viewport()->update();
    };
  }
  // The callback captures this object, so it is cleared before the members are destroyed.
  ~AddContactRecommendDelegate() override { cell_.avatarArrived = {}; }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    using Row = AddContactViewController::RecommendRow;
    const Row row = owner_->recommendRowAt(index.row());
    // The lists may have been replaced since the last reload, so a row the table still counts can
    // have nothing behind it. It is left unpainted.
    if (row.kind == Row::None) return;
    ContactNSTableRowView rowView;
    rowView.isHeader = row.kind == Row::AccountsHeader || row.kind == Row::GroupsHeader;
    rowView.setMouseInside(option.state.testFlag(QStyle::State_MouseOver));
    rowView.drawBackgroundInRect(painter, option.rect);
    // The selection is painted over the row background and below the content, so the order of
    // these calls matters.
    if (option.state.testFlag(QStyle::State_Selected)) rowView.drawSelectionInRect(painter, option.rect);
    if (rowView.isHeader) {
      GroupTableHeadView head;
      head.headerLabel = owner_->headerTextOfRow(index.row());
      head.isCollapsed =
          owner_->collapsedSections().contains(row.kind == Row::AccountsHeader ? kAccountSection : kGroupSection);
      head.paint(painter, option.rect);
      return;
    }
    // The shared cell still holds the previously painted row, so it is reset before it is filled
    // again.
    cell_.prepareForReuse();
    if (row.kind == Row::Account) {
      // The list pointer needs no test: recommendRowAt returns an Account row only if the list
      // exists and has that index.
      cell_.setAccount(owner_->recommendAccounts()->at(row.index));
    } else {
      cell_.setGroup(owner_->recommendGroups()->at(row.index));
    }
    cell_.paint(painter, option.rect);
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {option.rect.width(), owner_->heightOfRow(index.row())};
  }

 private:
  AddContactViewController* owner_;
  QPointer<QTableView> view_;
  // Mutable because Qt declares paint const, while painting a row refills the cell.
  mutable OfficeAccountRecommendCell cell_;
};

void AddContactViewController::setupRecommendList() {
  collapsedSections_.clear();
  // -1 means that no row has been chosen yet.
  lastSelectRow_ = -1;
  // The view takes ownership of neither the model nor the delegate; both are children of this
  // window and are deleted with it.
  recommendModel_ = new AddContactRecommendModel(this);
  recommendDelegate_ = new AddContactRecommendDelegate(this, tableView_);
  tableView_->setModel(recommendModel_);
  tableView_->setItemDelegate(recommendDelegate_);
  listtable::setUp(tableView_);
  tableView_->setAutoFillBackground(true);
  QPalette pal = tableView_->palette();
  pal.setColor(QPalette::Base, palette::windowBackground());
  pal.setColor(QPalette::Window, palette::windowBackground());
  tableView_->setPalette(pal);
  // A click acts also on the row already selected (a header opens and closes on each click).
  connect(tableView_, &QAbstractItemView::clicked, this,
          [this](const QModelIndex& index) { selectRecommendRow(index.row()); });
}

// ---- Loading ----

void AddContactViewController::loadRecommendOfficeAccount() {
  // With business accounts disabled no request is made, so the tab's button is not revealed from
  // here.
  if (FeatureControl::instance().disableBusinessAccount()) return;
  QPointer<AddContactViewController> weakSelf(this);
  // The user's own business accounts and groups are read off the GUI thread.
  model_->getRecommendAccount([weakSelf](const QList<ContactPtr>& accounts) {
    // An empty answer leaves the list from an earlier load in place.
    if (accounts.isEmpty()) return;
    // The first function computes away from the GUI thread and the second receives its result. The
    // list is captured by value because the callback's reference may be gone by then.
    foundation::runOffGuiThread(
        [accounts] {
          // The ids are gathered in a set so that each recommendation needs a single lookup. With
          // recommendations 7, 8 and 9 and an own account 8, the accounts 7 and 9 are kept.
          QSet<qint64> own;
          const auto split = Contact::listContactsAndBusinessAccounts();
          for (const ContactPtr& business : split.value(QString::fromLatin1(Contact::kBusinessAccountsKey))) {
            if (business && business->serverBusinessAccountID) own.insert(*business->serverBusinessAccountID);
          }
          QList<ContactPtr> kept;
          for (const ContactPtr& account : accounts) {
            // A recommendation without an id cannot be matched to an own account, so it is kept;
            // null entries are dropped.
            if (account && !(account->serverBusinessAccountID && own.contains(*account->serverBusinessAccountID)))
              kept.append(account);
          }
          return kept;
        },
        [weakSelf](const QList<ContactPtr>& kept) {
          // If the user already has every recommended account, an empty list is stored here and
          // replaces the former one.
          if (weakSelf) weakSelf->storeRecommendAccounts(kept);
        });
  });
  // The groups are requested independently of the accounts. Either answer may come first, and each
  // stores its own list and can reveal the tab's button.
  model_->getRecommendGroup([weakSelf](const QList<GroupInfoPtr>& groups) {
    if (groups.isEmpty()) return;
    foundation::runOffGuiThread(
        [groups] {
          QSet<qint64> joined;
          for (const GroupInfoPtr& group : GroupInfo::listGroups()) {
            if (group && group->groupId) joined.insert(*group->groupId);
          }
          QList<GroupInfoPtr> kept;
          for (const GroupInfoPtr& group : groups) {
            // The same rule as for accounts: joined groups and null entries go, groups without an
            // id stay.
            if (group && !(group->groupId && joined.contains(*group->groupId))) kept.append(group);
          }
          return kept;
        },
        [weakSelf](const QList<GroupInfoPtr>& kept) {
          if (weakSelf) weakSelf->storeRecommendGroups(kept);
        });
  });
}

void AddContactViewController::storeRecommendAccounts(const QList<ContactPtr>& accounts) {
  // The table is not told here. It keeps its old row count until reloadRecommendList runs, which
  // is why the row functions must cope with numbers that no longer fit.
  recommendAccounts_ = std::make_unique<QList<ContactPtr>>(accounts);
  if (!accounts.isEmpty()) officeAccountButton_->show();
}

void AddContactViewController::storeRecommendGroups(const QList<GroupInfoPtr>& groups) {
  recommendGroups_ = std::make_unique<QList<GroupInfoPtr>>(groups);
  if (!groups.isEmpty()) officeAccountButton_->show();
}

// ---- Rows ----

int AddContactViewController::numberOfRows() const {
  const int accounts = recommendAccounts_ ? static_cast<int>(recommendAccounts_->size()) : 0;
  const int groups = recommendGroups_ ? static_cast<int>(recommendGroups_->size()) : 0;
  // A collapsed section contributes no items, while its header is still counted from the full
  // size.
  const int a = collapsedSections_.contains(kAccountSection) ? 0 : accounts;
  const int g = collapsedSections_.contains(kGroupSection) ? 0 : groups;
  // With 3 accounts and 2 groups, both open, this gives 7 rows. With the accounts collapsed it
  // gives 0 + 2 + 1 + 1 = 4.
  return a + g + (accounts > 0 ? 1 : 0) + (groups > 0 ? 1 : 0);
}

// Turns a table row into a header or a list index by taking off one block after another, in the
// order numberOfRows counts them; the two must change together. With 3 accounts and 2 groups, row
// 5 becomes 4 after the accounts header, 1 after the accounts and 0 after the groups header, so it
// is group 0.
AddContactViewController::RecommendRow AddContactViewController::recommendRowAt(int row) const {
  const int accounts = recommendAccounts_ ? static_cast<int>(recommendAccounts_->size()) : 0;
  const int groups = recommendGroups_ ? static_cast<int>(recommendGroups_->size()) : 0;
  const int a = collapsedSections_.contains(kAccountSection) ? 0 : accounts;
  const int g = collapsedSections_.contains(kGroupSection) ? 0 : groups;
  if (row < 0) return {};
  int i = row;
  if (accounts > 0) {
    // Headers carry the index -1, since they stand for no list entry.
    if (i == 0) return {RecommendRow::AccountsHeader, -1};
    --i;
  }
  if (i < a) return {RecommendRow::Account, i};
  // For a collapsed section a is 0, so the groups header follows directly on the accounts header.
  i -= a;
  if (groups > 0) {
    if (i == 0) return {RecommendRow::GroupsHeader, -1};
    --i;
  }
  if (i < g) return {RecommendRow::Group, i};
  // Rows past the end come out as None, which painting, heights and clicks all tolerate.
  return {};
}

int AddContactViewController::heightOfRow(int row) const {
  switch (recommendRowAt(row).kind) {
    case RecommendRow::AccountsHeader:
    case RecommendRow::GroupsHeader:
      return kHeaderRowHeight;
    case RecommendRow::Account:
    case RecommendRow::Group:
      return kItemRowHeight;
    case RecommendRow::None:
      break;
  }
  // A row that no longer exists still needs some height until the next reload.
  return kStaleRowHeight;
}

QString AddContactViewController::headerTextOfRow(int row) const {
  // A header kind is returned only for a list with entries, so the list pointers are valid below.
  // The number shown is the full size, also while the section is collapsed.
  const RecommendRow::Kind kind = recommendRowAt(row).kind;
  if (kind == RecommendRow::AccountsHeader)
    return platform::stringWithFormat(L("section_bot"), static_cast<int>(recommendAccounts_->size()));
  if (kind == RecommendRow::GroupsHeader)
    return QStringLiteral("%1 (%2)").arg(L("Official Groups")).arg(recommendGroups_->size());
  return {};
}

void AddContactViewController::reloadRecommendList() {
  // The model is reset first, because the loop and the selection test below rely on the new count.
  recommendModel_->reload();
  for (int row = 0; row < recommendModel_->rowCount(); ++row) tableView_->setRowHeight(row, heightOfRow(row));
  // The table keeps its selected row.
  if (lastSelectRow_ >= 0 && lastSelectRow_ < recommendModel_->rowCount()) tableView_->selectRow(lastSelectRow_);
}

// ---- Choosing a row ----

void AddContactViewController::selectRecommendRow(int row) {
  // The row left behind is repainted along with the new one, so its old highlight does not linger.
  if (lastSelectRow_ != -1) recommendModel_->reloadRow(lastSelectRow_);
  lastSelectRow_ = row;
  recommendModel_->reloadRow(row);
  // The row is resolved before anything is toggled, since a toggle changes which item a row number
  // stands for.
  const RecommendRow chosen = recommendRowAt(row);
  const auto toggle = [this](int section) {
    // remove returns true if the section was collapsed, which opens it; otherwise it is inserted
    // and closes. The clicked header keeps its row number because only rows below it come or go,
    // so the reload selects the same header again.
    if (!collapsedSections_.remove(section)) collapsedSections_.insert(section);
    reloadRecommendList();
  };
  switch (chosen.kind) {
    case RecommendRow::AccountsHeader:
      toggle(kAccountSection);
      break;
    case RecommendRow::Account:
      editContact(recommendAccounts_->at(chosen.index));
      break;
    case RecommendRow::GroupsHeader:
      toggle(kGroupSection);
      break;
    case RecommendRow::Group:
      popupJoinGroup(recommendGroups_->at(chosen.index));
      break;
    case RecommendRow::None:
      break;
  }
}

void AddContactViewController::editContact(const ContactPtr& contact) {
  const addcontactlater::Later& hooks = addcontactlater::later();
  // While the profile window is open it is reused, and the next account is handed to its existing
  // content.
  if (!editContactWindow_) {
    if (!hooks.makeContactProfile) {
      DLogDebug("add contact: no profile window to open");
      return;
    }
    QWidget* profile = hooks.makeContactProfile(*this);
    // The window is created only after its content exists, so a refusal leaves editContactWindow_
    // null and the next click tries again.
    if (!profile) return;
    auto* window = new CustomTittleWindowController(L("item_contact_edit"));
    window->setContentViewController(profile);
    connect(window, &CustomTittleWindowController::didCloseWindow, this, &AddContactViewController::didCloseWindow);
    editContactWindow_ = window;
  }
  // This runs for a new and a reused window alike; without the hook the window is still presented.
  if (hooks.setSelectContact) {
    hooks.setSelectContact(editContactWindow_->contentViewController(), contact);
  } else {
    DLogDebug("add contact: the profile window cannot be given its account");
  }
  presentOver(editContactWindow_, this);
}

void AddContactViewController::popupJoinGroup(const GroupInfoPtr& group) {
  const addcontactlater::Later& hooks = addcontactlater::later();
  if (!hooks.makeGroupJoin) {
    DLogDebug("add contact: no join window to open");
    return;
  }
  // The content is made before the window is touched, so if none is delivered, a join window that
  // is already open keeps what it shows. A null group passes an empty token.
  QWidget* join = hooks.makeGroupJoin(*this, group, group ? group->qrCodeToken : QString());
  if (!join) return;
  if (!joinGroupWindow_) {
    joinGroupWindow_ = new CustomTittleWindowController(L("title_edit_group"));
    connect(joinGroupWindow_, &CustomTittleWindowController::didCloseWindow, this,
            &AddContactViewController::didCloseWindow);
  }
  // A fresh content for every group; the previous one goes.
  joinGroupWindow_->setContentViewController(join);
  presentOver(joinGroupWindow_, this);
}

void AddContactViewController::didCloseWindow(CustomTittleWindowController* windowController) {
  // The profile window lives while it is open; the join window is kept for the next group.
  if (windowController && windowController == editContactWindow_) {
    // Clearing the pointer makes the next editContact build a new window. Deletion is deferred
    // because this slot runs inside a signal of that very window, and the base class call below
    // still uses the pointer.
    editContactWindow_ = nullptr;
    windowController->deleteLater();
  }
  DNMRAlertBaseViewController::didCloseWindow(windowController);
}
