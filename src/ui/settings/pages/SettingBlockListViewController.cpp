/*
 * Lists the account's blocked contacts and blocked groups under two tabs, with a notice in place
 * of the table when there is nothing to show or the group list could not be had. loadData fetches
 * contacts off the GUI thread and groups from the service; each half fills its own list and then
 * has the rows rebuilt, so either may land first. A tab press only rebuilds from the lists already
 * held. The edit menu works on the record kept in selData_, and a successful unblock or delete is
 * stored first, then both lists are loaded again.
 */
#include "ui/settings/pages/SettingBlockListViewController.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/api/AccountSysAPI.h"
#include "core/contacts/ContactTarget.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/DNMRBaseModel.h"
#include "core/foundation/NotificationNames.h"
#include "core/foundation/TextKeys.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/Numbers.h"
#include "ui/foundation/BVGradientView.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/OffGuiThread.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StackedRows.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/WidgetColors.h"

namespace {

// The text of a failed call: the transport's error, or the status of a refusal; null on success.
QString failureText(const api::ReplyData& data, const std::optional<platform::Error>& error) {
  // A transport error wins over the reply's status. Callers test isNull() for success, so an error
  // that has no message must still come back as a non-null string, or it would pass for success.
  if (error) {
    const QString text = DNMRBaseModel::getErrorMsgWithObj(*error);
    return text.isNull() ? QString(QLatin1String("")) : text;
  }
  const qint64 status = api::replyStatus(data.json);
  // Status 1 alone counts as success; every other status yields a non-null text.
  if (status == 1) return QString();
  const QString text = DNMRBaseModel::getErrorMsgWithObj(QVariant(status));
  return text.isNull() ? QString(QLatin1String("")) : text;
}

// One painted row; the edit button is hit-tested.
class BlockRow : public QWidget {
 public:
  BlockRow(const BlockTableCellView::Record& record, BlockTableCellViewDelegate* delegate, QWidget* parent)
      : QWidget(parent) {
    setFixedHeight(SettingBlockListViewController::kRowHeight);
    cell.delegate = delegate;
    cell.setData(record);
    // The avatar may arrive after reloadTableView has dropped this row, so the callback holds a
    // guarded pointer instead of a bare this.
    QPointer<BlockRow> self(this);
    cell.avatarArrived = [self](const QString&, bool applied) {
      if (self && applied) self->update();
    };
  }
  BlockTableCellView cell;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    cell.paint(&painter, rect());
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // The button is painted, not a widget, so its rectangle is worked out again from the row's
    // present size and title; a stored one would go stale when the row is resized.
    if (event->button() == Qt::LeftButton &&
        BlockTableCellView::editButtonRect(rect(), cell.editTitle()).contains(event->pos()))
      cell.onSettingButton();
  }
};

}  // namespace

// The tabs, the table and the notice must all exist before setTab and loadData at the end, which
// write to them. The table and the notice share one place in the layout, and reloadTableView shows
// one of the two.
SettingBlockListViewController::SettingBlockListViewController(QWidget* parent) : DNMRAlertBaseViewController(parent) {
  widgetcolors::setBackground(this, palette::windowBackground());
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 16, 24, 16);
  layout->setSpacing(8);

  auto* tabs = new QHBoxLayout;
  tabs->setSpacing(0);
  tabs->addWidget(makeTab(tabContactButton, tabContactLabel, tabContactUnderLineView, QStringLiteral("title_contact")));
  tabs->addWidget(makeTab(tabGroupButton, tabGroupLabel, tabGroupUnderLineView, QStringLiteral("title_group")));
  layout->addLayout(tabs);
  connect(tabContactButton, &QPushButton::clicked, this, [this] { onTabContactButton(); });
  connect(tabGroupButton, &QPushButton::clicked, this, [this] { onTabGroupButton(); });

  tableView = new QScrollArea(this);
  rows_ = new QWidget(tableView);
  widgetcolors::setBackground(rows_, palette::windowBackground());
  rowsLayout_ = stackedrows::install(tableView, rows_);
  layout->addWidget(tableView, 1);

  emptyBlockWarningView = new QWidget(this);
  auto* notice = new QVBoxLayout(emptyBlockWarningView);
  emptyWarningMsgLabel =
      new QLabel(foundation::localized(QStringLiteral("setting_block_emptylist")), emptyBlockWarningView);
  emptyWarningMsgLabel->setAlignment(Qt::AlignCenter);
  emptyWarningMsgLabel->setWordWrap(true);
  widgetcolors::setTextColor(emptyWarningMsgLabel, palette::mutedText());
  // Spare height is split 1 to 2, so the text sits above the middle: with 300 pixels to spare, 100
  // go above it and 200 below.
  notice->addStretch(1);
  notice->addWidget(emptyWarningMsgLabel);
  notice->addStretch(2);
  emptyBlockWarningView->hide();
  layout->addWidget(emptyBlockWarningView, 1);

  setTab(true);
  loadData();
}

SettingBlockListViewController::~SettingBlockListViewController() = default;

// The button, label and underline come back through the reference parameters, which are the page's
// own members, so a tab's button can be connected only after this has run for it.
QWidget* SettingBlockListViewController::makeTab(CursorButton*& button, QLabel*& label, BVGradientView*& underline,
                                                 const QString& key) {
  auto* tab = new QWidget(this);
  auto* layout = new QVBoxLayout(tab);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  button = new CursorButton(tab);
  button->setFlat(true);
  button->setMinimumHeight(32);
  auto* inner = new QHBoxLayout(button);
  inner->setContentsMargins(0, 0, 0, 0);
  label = new QLabel(foundation::localized(key), button);
  label->setAlignment(Qt::AlignCenter);
  // The label covers the button; without this it would take the mouse events and the tab would not
  // react to a press on its text.
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  QFont font = label->font();
  font.setPixelSize(15);
  font.setBold(true);
  label->setFont(font);
  inner->addWidget(label);
  underline = new BVGradientView(tab);
  underline->setFixedHeight(2);
  underline->setLayerBackgroundColor(palette::softFill());
  layout->addWidget(button);
  layout->addWidget(underline);
  return tab;
}

// Changes the mode flag and the look of the tabs only. The rows still belong to the former tab
// until reloadTableView runs, which is why both tab handlers call it next.
void SettingBlockListViewController::setTab(bool contacts) {
  isContactMode_ = contacts;
  tabContactUnderLineView->setColorArray(contacts ? StyleUtil::getGradientColorArray() : QList<QColor>());
  tabGroupUnderLineView->setColorArray(contacts ? QList<QColor>() : StyleUtil::getGradientColorArray());
  tabContactUnderLineView->redrawView();
  tabGroupUnderLineView->redrawView();
  widgetcolors::setTextColor(tabContactLabel, contacts ? palette::black() : palette::secondaryText());
  widgetcolors::setTextColor(tabGroupLabel, contacts ? palette::secondaryText() : palette::black());
}

void SettingBlockListViewController::onTabContactButton() {
  setTab(true);
  reloadTableView();
}

void SettingBlockListViewController::onTabGroupButton() {
  setTab(false);
  reloadTableView();
}

// Each call takes a new generation, and answers carrying an older one are dropped. If a second
// load starts while the first is out, the first answer holds 1 against a current 2 and is ignored.
// The old lists stay in place until their replacements land; only the loaded flags are reset.
void SettingBlockListViewController::loadData() {
  const quint64 generation = ++generation_;
  contactsLoaded_ = false;
  groupsLoaded_ = false;
  QPointer<SettingBlockListViewController> self(this);
  foundation::runOffGuiThread([] { return Contact::loadBlockedWithoutDeleteContacts(); },
                              [self, generation](const QList<ContactPtr>& contacts) {
                                if (!self || self->generation_ != generation) return;
                                self->blockContactList_ = contacts;
                                self->contactsLoaded_ = true;
                                self->reloadTableView();
                              });
  LoginManager& login = LoginManager::instance();
  api::AccountSysAPI::instance().getBlockGroupList(
      login.loginAccountName(), login.token(),
      [self, generation](const api::ReplyData& data, const api::HttpResponse&,
                         const std::optional<platform::Error>& error) {
        // The reply is parsed into locals here; the page's members are touched only in the block
        // queued to the main queue, after the page and the generation have been checked.
        const QString failure = failureText(data, error);
        QList<GroupInfoPtr> groups;
        if (failure.isNull()) {
          for (const QJsonValue& value : data.object().value(QStringLiteral("chatrooms")).toArray()) {
            const QJsonObject room = value.toObject();
            auto group = std::make_shared<GroupInfo>();
            const QJsonValue id = room.value(QStringLiteral("chatroomId"));
            // The id is accepted as a number or as a string: 42 and "42" both give 42. Text that
            // is no number gives 0.
            if (id.isDouble()) group->groupId = platform::checkedInt64(id.toDouble());
            if (id.isString()) group->groupId = id.toString().toLongLong();
            group->groupName = room.value(QStringLiteral("title")).toString();
            if (room.value(QStringLiteral("memberCount")).isDouble())
              group->memberCount = room.value(QStringLiteral("memberCount")).toInteger();
            group->photoKey = room.value(QStringLiteral("photoKey")).toString();
            group->setSearchKey(group->groupName);
            groups.append(group);
          }
        }
        platform::DispatchQueue::main()->async([self, generation, groups, failure] {
          if (!self || self->generation_ != generation) return;
          // After a failure this list is empty, so groups from an earlier load go away and the
          // error text stands in for them.
          self->blockGroupList_ = groups;
          self->groupListError_ = failure;
          self->groupsLoaded_ = true;
          self->reloadTableView();
        });
      });
}

void SettingBlockListViewController::reloadTableView() {
  // Deletion is deferred, so a row still handling an event is not destroyed under it. The list is
  // cleared at once, so shownCells never returns a cell of a dropped row.
  for (QWidget* row : rowWidgets_) row->deleteLater();
  rowWidgets_.clear();
  // The error text may be left from an earlier load, so it counts only once the current group
  // answer is in.
  const bool failed = groupsLoaded_ && groupListFailed();
  const bool nothing = blockContactList_.isEmpty() && blockGroupList_.isEmpty();
  // A missing group list is no proof that nothing is blocked.
  const bool showNotice = (nothing && groupsLoaded_ && contactsLoaded_) || (failed && !isContactMode_);
  // The reason for a failed group list shows on the group tab, and on the contact tab only when
  // there are no contacts either. With three blocked contacts and a failed group call, the contact
  // tab still lists the three.
  if (failed && (!isContactMode_ || nothing)) {
    const QString reason =
        groupListError_.isEmpty() ? foundation::localized(foundation::textkey::kUnknownError) : groupListError_;
    emptyWarningMsgLabel->setText(reason);
  } else {
    emptyWarningMsgLabel->setText(foundation::localized(QStringLiteral("setting_block_emptylist")));
  }
  emptyBlockWarningView->setVisible(showNotice);
  tableView->setVisible(!showNotice);
  int index = 0;
  const auto add = [&](const BlockTableCellView::Record& record) {
    auto* row = new BlockRow(record, this, rows_);
    // Counting from 0 puts the new rows in order at the top, ahead of old rows that are still
    // waiting for deletion.
    rowsLayout_->insertWidget(index++, row);
    rowWidgets_.append(row);
  };
  if (isContactMode_) {
    for (const ContactPtr& contact : blockContactList_) add(contact);
  } else {
    for (const GroupInfoPtr& group : blockGroupList_) add(group);
  }
}

QList<BlockTableCellView*> SettingBlockListViewController::shownCells() const {
  QList<BlockTableCellView*> cells;
  // The cast holds because reloadTableView is the one place that fills rowWidgets_, and it adds
  // only BlockRow. The cells live inside the rows, so the pointers must not be kept across a
  // reload.
  for (QWidget* row : rowWidgets_) cells << &static_cast<BlockRow*>(row)->cell;
  return cells;
}

void SettingBlockListViewController::onBlockTableCellEditButton(BlockTableCellView* cell) {
  // popup() returns at once and a load may replace the rows while the menu is open, so the actions
  // use this record and not the cell.
  selData_ = cell->cellData();
  createMenuItems()->popup(QCursor::pos());
}

QMenu* SettingBlockListViewController::createMenuItems() {
  auto* menu = new QMenu(this);
  // A new menu is made for each press; without this, closed menus would pile up until the page is
  // destroyed.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  // Delete is offered for contacts only, as onDeleteBlockButton has no path for a group.
  if (std::holds_alternative<ContactPtr>(selData_)) {
    connect(menu->addAction(foundation::localized(QStringLiteral("Delete"))), &QAction::triggered, this,
            [this] { onDeleteBlockButton(); });
  }
  connect(menu->addAction(foundation::localized(QStringLiteral("unblock"))), &QAction::triggered, this,
          [this] { onUnBlockButton(); });
  return menu;
}

void SettingBlockListViewController::showFailure(const QString& text) {
  showAlert(text.isEmpty() ? foundation::localized(foundation::textkey::kUnknownError) : text);
}

// A contact is sent as kind 2 with its user id, a group as kind 1 with its group id. A record with
// a null pointer sends nothing.
void SettingBlockListViewController::onUnBlockButton() {
  ContactTarget target;
  ContactPtr contact;
  if (const auto* c = std::get_if<ContactPtr>(&selData_); c && *c) {
    contact = *c;
    target = ContactTarget(2, contact->userId);
  } else if (const auto* g = std::get_if<GroupInfoPtr>(&selData_); g && *g) {
    target = ContactTarget(1, (*g)->groupId);
  } else {
    return;
  }
  LoginManager& login = LoginManager::instance();
  // For a group the pointer is null and nothing is stored here; its row goes once loadData has
  // fetched the group list anew.
  const auto storeUnblocked = [contact] {
    if (!contact) return;
    contact->isBlock = false;
    contact->updateBlock();
  };
  const auto tellLists = [] {
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    center.post(foundation::kContactDataUpdateNotification);
    center.post(foundation::kChatlistDataUpdateNotification);
  };
  api::AccountSysAPI::instance().unBlockContacts({target.toDictionary()}, login.user_id(), login.token(),
                                                 changeAnswer(storeUnblocked, tellLists));
}

void SettingBlockListViewController::onDeleteBlockButton() {
  const auto* c = std::get_if<ContactPtr>(&selData_);
  if (!c || !*c) return;
  const ContactPtr contact = *c;
  LoginManager& login = LoginManager::instance();
  // Deleting lifts the block as well as the friendship; both flags must be set before the one
  // update call that writes them.
  const auto storeDeleted = [contact] {
    contact->isBlock = false;
    contact->isFriend = false;
    contact->updateFirendAndNewFriendAndConfirmDateAndStatusAndBlock();
  };
  api::AccountSysAPI::instance().deleteContact(QString::number(login.user_id()), contact->accountName,
                                               contact->isBotAccount() ? 0 : 1, login.token(),
                                               changeAnswer(storeDeleted));
}

// Builds the answer handler shared by unblock and delete. On success store must be callable, since
// it is called unchecked, while reloaded may be empty.
api::DataCompletion SettingBlockListViewController::changeAnswer(std::function<void()> store,
                                                                 std::function<void()> reloaded) {
  QPointer<SettingBlockListViewController> self(this);
  return [self, store = std::move(store), reloaded = std::move(reloaded)](
             const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>& error) {
    const QString failure = failureText(data, error);
    // Storing comes before the hop to the main queue, so the reload there starts after it. It also
    // runs when the page is already closed, so store must not use the page.
    if (failure.isNull()) store();
    platform::DispatchQueue::main()->async([self, failure, reloaded] {
      // With the page gone there is no alert, no reload and no call of reloaded.
      if (!self) return;
      if (!failure.isNull()) {
        self->showFailure(failure);
        return;
      }
      self->loadData();
      if (reloaded) reloaded();
    });
  };
}
