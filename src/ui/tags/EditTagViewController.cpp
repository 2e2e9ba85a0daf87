#include "ui/tags/EditTagViewController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/api/calls/TagCalls.h"
#include "core/database/DataBaseManager.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "core/tags/TagLocalStore.h"
#include "core/tags/TagMembershipRequest.h"
#include "core/tags/TagNames.h"
#include "core/tags/TagSession.h"
#include "platform/DispatchQueue.h"
#include "platform/Format.h"
#include "ui/contacts/profile/ContactProfileOpener.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/WindowChrome.h"
#include "ui/tags/CreateTagViewController.h"

namespace {

const QString kConfirmRemoveKey = QStringLiteral("confirm_remove_tag_contact");
const QString kAddMembersKey = QStringLiteral("Add Members");

bool matches(const tags::Member& member, const QString& text) {
  if (tags::memberSearchKey(member).contains(text, Qt::CaseInsensitive)) return true;
  if (const auto* contact = std::get_if<tags::ContactRef>(&member); contact && *contact)
    return (*contact)->accountName.contains(text, Qt::CaseInsensitive) ||
           (*contact)->customID.contains(text, Qt::CaseInsensitive);
  return false;
}

bool isOwnRow(const tags::Member& member) {
  const auto* contact = std::get_if<tags::ContactRef>(&member);
  return contact && *contact && (*contact)->accountName == LoginManager::instance().loginAccountName();
}

}  // namespace

EditTagViewController::EditTagViewController(QWidget* parent) : DNMRAlertBaseViewController(parent) {
  setObjectName(QStringLiteral("EditTagViewController"));
  setupUi();
}

EditTagViewController::~EditTagViewController() {
  stopObserving();
  if (inviteWindowController_) inviteWindowController_->close();
}

void EditTagViewController::setupUi() {
  setStyleSheet(QStringLiteral("#EditTagViewController { background: #fafafa; }"));
  auto* avatar = new QLabel(this);
  avatar->setPixmap(QPixmap::fromImage(StyleUtil::getImageByName(QStringLiteral("icon_contacts_tag"))));
  avatar->setFixedSize(48, 48);
  avatar->setScaledContents(true);
  groupNameLabel_ = new QLabel(this);
  groupNameLabel_->setObjectName(QStringLiteral("groupNameLabel"));
  groupNameLabel_->setFont(DefaultStyle::systemFont(16));
  editGroupNameBtn_ = new QPushButton(QStringLiteral("✎"), this);
  editGroupNameBtn_->setObjectName(QStringLiteral("editGroupNameBtn"));
  editGroupNameBtn_->setFlat(true);
  editGroupNameBtn_->setCursor(Qt::PointingHandCursor);
  connect(editGroupNameBtn_, &QPushButton::clicked, this, [this] { editGroupNameBtnAction(); });
  groupNameContentView_ = new QWidget(this);
  groupNameTextField_ = new QLineEdit(groupNameContentView_);
  groupNameTextField_->setObjectName(QStringLiteral("groupNameTextField"));
  groupNameTextField_->setMaxLength(kNameLimit);
  groupNameCountLabel_ = new QLabel(groupNameContentView_);
  const auto count = [this] {
    groupNameCountLabel_->setText(platform::stringWithFormat(QStringLiteral("%d/%d"),
                                                             static_cast<qint64>(groupNameTextField_->text().size()),
                                                             static_cast<qint64>(kNameLimit)));
  };
  connect(groupNameTextField_, &QLineEdit::textChanged, this, count);
  auto* confirm = new QPushButton(QStringLiteral("✓"), groupNameContentView_);
  confirm->setObjectName(QStringLiteral("editGroupNameConfirmBtn"));
  auto* cancel = new QPushButton(QStringLiteral("✕"), groupNameContentView_);
  cancel->setObjectName(QStringLiteral("editGroupNameCancelBtn"));
  connect(confirm, &QPushButton::clicked, this, [this] { editGroupNameConfirmBtnAction(); });
  connect(cancel, &QPushButton::clicked, this, [this] { editGroupNameCancelBtnAction(); });
  auto* editor = new QHBoxLayout(groupNameContentView_);
  editor->setContentsMargins(0, 0, 0, 0);
  editor->addWidget(groupNameTextField_, 1);
  editor->addWidget(groupNameCountLabel_);
  editor->addWidget(confirm);
  editor->addWidget(cancel);
  groupNameContentView_->hide();

  searchTextField_ = new QLineEdit(this);
  searchTextField_->setObjectName(QStringLiteral("searchTextField"));
  searchTextField_->setPlaceholderText(foundation::localized(QStringLiteral("search_holder")));
  connect(searchTextField_, &QLineEdit::textChanged, this, [this] { reloadTable(); });
  tableView_ = new QListWidget(this);
  tableView_->setObjectName(QStringLiteral("tableView"));
  tableView_->setFrameShape(QFrame::NoFrame);
  tableView_->setSelectionMode(QAbstractItemView::NoSelection);
  connect(tableView_, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { groupMemberCellViewAction(tableView_->row(item)); });
  addBtn_ = new BVStyleButton(this);
  addBtn_->setupStyle(2, foundation::localized(QStringLiteral("btn_add")));
  chatBtn_ = new BVStyleButton(this);
  chatBtn_->setupStyle(2, foundation::localized(QStringLiteral("btn_chat")));
  connect(addBtn_, &QPushButton::clicked, this, [this] { showInviteVC(); });
  connect(chatBtn_, &QPushButton::clicked, this, [this] { closeSelf(); });

  auto* nameRow = new QHBoxLayout;
  nameRow->addWidget(avatar);
  nameRow->addWidget(groupNameLabel_, 1);
  nameRow->addWidget(editGroupNameBtn_);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(addBtn_);
  buttons->addWidget(chatBtn_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 16, 16, 16);
  layout->addLayout(nameRow);
  layout->addWidget(groupNameContentView_);
  layout->addWidget(searchTextField_);
  layout->addWidget(tableView_, 1);
  layout->addLayout(buttons);
  resize(360, 520);
}

void EditTagViewController::setSelectTag(const TagPtr& tag) {
  if (!tag) return;
  selectTag_ = tag;
  reloadUI();
  if (inviteWindowController_) inviteWindowController_->close();
  inviteWindowController_ = nullptr;
}

void EditTagViewController::reloadUI() {
  if (!selectTag_) return;
  groupNameLabel_->setText(selectTag_->tag_name);
  groupNameTextField_->setText(selectTag_->tag_name);
  groupNameTextField_->setPlaceholderText(selectTag_->tag_name);
  if (!selectTag_->member_count || *selectTag_->member_count == 0 || !selectTag_->tag_id) return;
  QPointer<EditTagViewController> weak(this);
  const int tagId = *selectTag_->tag_id;
  const quint64 generation = ++loadGeneration_;
  platform::DispatchQueue::global()->async([weak, tagId, generation] {
    QList<tags::Member> members;
    if (const auto pool = DataBaseManager::instance().getReadOnlyDBPool())
      pool->inDatabase([&](database::Connection& db) { members = tags::loadMembers(tagId, db); });
    platform::DispatchQueue::main()->async([weak, members, generation] {
      if (!weak || generation != weak->loadGeneration_) return;
      weak->members_ = members;
      weak->reloadTable();
      if (weak->membersLoaded) weak->membersLoaded();
    });
  });
}

QList<tags::Member> EditTagViewController::shownMembers() const {
  const QString text = searchTextField_->text();
  if (text.isEmpty()) return members_;
  QList<tags::Member> found;
  for (const tags::Member& member : members_)
    if (matches(member, text)) found << member;
  return found;
}

void EditTagViewController::reloadTable() {
  tableView_->clear();
  const QList<tags::Member> shown = shownMembers();
  for (int i = 0; i < shown.size(); ++i) {
    auto* item = new QListWidgetItem(tableView_);
    item->setSizeHint(QSize(0, 60));
    auto* row = new QWidget;
    row->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    auto* name = new QLabel(tags::memberSearchKey(shown.at(i)), row);
    name->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(10, 0, 10, 0);
    h->addWidget(name, 1);
    if (!isOwnRow(shown.at(i))) {
      auto* remove = new QPushButton(QStringLiteral("✕"), row);
      remove->setObjectName(QStringLiteral("removeButton"));
      remove->setFlat(true);
      remove->setFixedSize(24, 24);
      connect(remove, &QPushButton::clicked, this, [this, i] { groupMemverCellDeleteBtnAction(i); });
      h->addWidget(remove);
    }
    tableView_->setItemWidget(item, row);
  }
}

void EditTagViewController::showEvent(QShowEvent* event) {
  DNMRAlertBaseViewController::showEvent(event);
  if (!observers_.isEmpty()) return;
  QPointer<EditTagViewController> weak(this);
  auto& center = platform::NotificationCenter::defaultCenter();
  observers_ << center.addObserver(foundation::kTagNameUpdateNotification, QVariant(), platform::DispatchQueue::main(),
                                   [weak](const platform::Notification&) {
                                     if (weak) weak->receiveNotifyTagUpdate();
                                   });
  observers_ << center.addObserver(QStringLiteral("userLogout"), QVariant(), platform::DispatchQueue::main(),
                                   [weak](const platform::Notification&) {
                                     if (!weak) return;
                                     if (weak->inviteWindowController_) weak->inviteWindowController_->close();
                                     weak->closeSelf();
                                   });
}

void EditTagViewController::hideEvent(QHideEvent* event) {
  DNMRAlertBaseViewController::hideEvent(event);
  stopObserving();
}

void EditTagViewController::stopObserving() {
  for (const auto token : observers_) platform::NotificationCenter::defaultCenter().removeObserver(token);
  observers_.clear();
}

void EditTagViewController::receiveNotifyTagUpdate() {
  if (!selectTag_ || !selectTag_->tag_id) return;
  QPointer<EditTagViewController> weak(this);
  const int tagId = *selectTag_->tag_id;
  platform::DispatchQueue::global()->async([weak, tagId] {
    TagPtr stored;
    if (const auto pool = DataBaseManager::instance().getReadOnlyDBPool())
      pool->inDatabase([&](database::Connection& db) { stored = Tag::loadWithTagID(tagId, db); });
    platform::DispatchQueue::main()->async([weak, stored] {
      // A tag deleted elsewhere stays shown with its last data.
      if (weak && stored) weak->setSelectTag(stored);
    });
  });
}

// ---- Renaming ----

void EditTagViewController::editGroupNameBtnAction() {
  groupNameContentView_->show();
  editGroupNameBtn_->hide();
  if (selectTag_) groupNameTextField_->setText(selectTag_->tag_name);
  groupNameTextField_->setFocus();
}

void EditTagViewController::editGroupNameCancelBtnAction() {
  groupNameContentView_->hide();
  editGroupNameBtn_->show();
}

void EditTagViewController::setBusy(bool busy) {
  addBtn_->setEnabled(!busy);
  chatBtn_->setEnabled(!busy);
  if (auto* host = qobject_cast<CustomTittleWindowController*>(window()); host && host->closeButton())
    host->closeButton()->setEnabled(!busy);
}

void EditTagViewController::editGroupNameConfirmBtnAction() {
  editGroupNameCancelBtnAction();
  const QString name = groupNameTextField_->text();
  if (!selectTag_ || !selectTag_->tag_id || name.isEmpty() || name == selectTag_->tag_name) return;
  setBusy(true);
  QPointer<EditTagViewController> weak(this);
  const TagPtr tag = selectTag_;
  platform::DispatchQueue::global()->async([weak, tag, name] {
    const tags::TagSession session = tags::TagSession::current();
    if (!session.signedIn()) {
      platform::DispatchQueue::main()->async([weak] {
        if (weak) weak->setBusy(false);
      });
      return;
    }
    api::TagCalls::instance().renameTagWithUserID(
        session.userIdText(), session.token, *tag->tag_id, name,
        [weak, tag, name, session](const api::ReplyData& data, const api::HttpResponse&,
                                   const std::optional<platform::Error>& error) {
          if (!session.stillCurrent()) return;
          const qint64 status = error ? 0 : tags::replyStatusOf(data);
          bool stored = false;
          if (status == 1) {
            stored = tags::storeTagName(session.account, tag, name);
            tags::announceTagChange();
          }
          const QString failure = status == 1 ? QString() : tags::failureText(data, error);
          platform::DispatchQueue::main()->async([weak, status, stored, failure, name] {
            if (!weak) return;
            weak->setBusy(false);
            if (status == 1) {
              weak->groupNameLabel_->setText(name);
              weak->groupNameTextField_->setPlaceholderText(name);
              if (!stored) weak->showAlert(LoginManager::getErrorMsgFromState(0));
              return;
            }
            if (status == tags::kStatusTagNotFound) {
              platform::NotificationCenter::defaultCenter().post(tags::kRequestSyncNotification);
              return weak->showAlert(foundation::localized(tags::kTagNotFoundKey));
            }
            weak->showAlert(failure);
          });
        });
  });
}

// ---- Members ----

void EditTagViewController::groupMemverCellDeleteBtnAction(int row) {
  if (contactKicking_) return;
  const QList<tags::Member> shown = shownMembers();
  if (row < 0 || row >= shown.size()) return;
  contactKicking_ = true;
  const tags::Member member = shown.at(row);
  QPointer<EditTagViewController> weak(this);
  showConfirm(platform::stringWithFormat(foundation::localized(kConfirmRemoveKey), tags::memberSearchKey(member)),
              false, [weak, member](PopupAlertViewController*, qint32 index) {
                if (!weak) return;
                if (index == 0) return weak->removeTarget(member);
                weak->contactKicking_ = false;
              });
}

void EditTagViewController::removeTarget(const tags::Member& member) {
  contactKicking_ = true;
  QPointer<EditTagViewController> weak(this);
  tags::removeMembers(selectTag_, {member}, [weak, member](const tags::MembershipOutcome& outcome) {
    if (!weak) return;
    weak->contactKicking_ = false;
    if (outcome.dropped || !outcome.sent) return;
    if (outcome.status == 1 && !outcome.transportError) {
      weak->members_.erase(std::remove_if(weak->members_.begin(), weak->members_.end(),
                                          [&](const tags::Member& m) { return tags::sameMember(m, member); }),
                           weak->members_.end());
      return weak->reloadTable();
    }
    if (outcome.status == tags::kStatusTagNotFound && !outcome.transportError) {
      platform::NotificationCenter::defaultCenter().post(tags::kRequestSyncNotification);
      return weak->showAlert(foundation::localized(tags::kTagNotFoundKey));
    }
    weak->showAlert(outcome.failureText);
  });
}

void EditTagViewController::groupMemberCellViewAction(int row) {
  const QList<tags::Member> shown = shownMembers();
  if (row < 0 || row >= shown.size()) return;
  const tags::Member& member = shown.at(row);
  if (const auto* group = std::get_if<tags::GroupRef>(&member)) {
    platform::NotificationCenter::defaultCenter().post(foundation::kPopupEditGroupNotification, QVariant(),
                                                       {{QStringLiteral("group"), QVariant::fromValue(*group)}});
    return;
  }
  if (isOwnRow(member)) return;
  contactprofile::open(this, std::get<tags::ContactRef>(member), 0);
}

void EditTagViewController::showInviteVC() {
  if (!inviteWindowController_) {
    auto* window = new CustomTittleWindowController(foundation::localized(kAddMembersKey), this);
    auto* content = new CreateTagViewController;
    content->setUsageType(CreateTagViewController::kAddMode);
    content->setSelectTag(selectTag_);
    content->setSelectTagMembers(members_);
    window->setContentViewController(content);
    QObject::connect(window, &CustomTittleWindowController::didCloseWindow, window, &QObject::deleteLater);
    inviteWindowController_ = window;
    if (QWidget* own = this->window()) window->move(own->geometry().right() + 5, own->geometry().top());
  }
  inviteWindowController_->show();
  inviteWindowController_->raise();
}

void EditTagViewController::closeSelf() {
  if (QWidget* host = window(); host && host != this) host->close();
  if (closeWindowCompletion) closeWindowCompletion();
}
