/*
 * Shows a group's members in a searchable table under a header with the group's photo and name,
 * and keeps both current. setSelectGroup picks the group and reloadUI redraws it; an announcement
 * reaches groupInfoUpdate, which has the group read again and then returns to reloadUI.
 * showMembers builds the ordered list in members_, a search narrows it into searchResult_, and the
 * table fetches its rows through configureRow, so the lists must be replaced before reloadData is
 * called. Photos and group reads that arrive late are checked against the present group or list
 * before use.
 */
#include "ui/groupmanage/members/EditGroupViewController.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>

#include "core/engine/IMManagerKeys.h"
#include "core/filetransfer/AvatarLoader.h"
#include "core/foundation/AvatarInitials.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "core/groupmanage/GroupMemberInfoViewModel.h"
#include "core/groupmanage/GroupMemberList.h"
#include "core/groups/GroupContactsRead.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "platform/Format.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/CircleImage.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/groupmanage/members/GroupMemberTexts.h"
#include "ui/shell/CustomTittleWindowController.h"

using namespace groupmembertexts;

namespace {

constexpr int kAvatarSide = 64;
// The type that groupInfoUpdate lets through; announcements of other types are ignored.
constexpr int kRoomChangedType = 4;

// The header's photo or initials as a disc.
QPixmap disc(const QImage& image) {
  return QPixmap::fromImage(circleimage::stretched(
      image.scaled(kAvatarSide, kAvatarSide, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation), kAvatarSide));
}

QString colorCss(const QString& hex) {
  // Gives #AARRGGBB, a form Qt style sheets accept, so a translucent colour keeps its alpha:
  // opaque red becomes #ffff0000.
  return StyleUtil::colorWithHex(hex).name(QColor::HexArgb);
}

// Esc clears the search; Return does nothing more; both are consumed.
class SearchKeys : public QObject {
 public:
  SearchKeys(EditGroupViewController* view) : QObject(view), view_(view) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Escape) {
      view_->cancelSearchAction();
      return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // With no text the search falls back to the full list, so Return acts as a reset. With text
      // there is nothing to do, as the list already follows each keystroke through textChanged.
      if (view_->searchTextField()->text().isEmpty()) view_->searchDataSourceAndUpdateTableView();
      return true;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  EditGroupViewController* view_;
};

}  // namespace

EditGroupViewController::EditGroupViewController(QWidget* parent) : DNMRAlertBaseViewController(parent) {
  groupMemberInfoViewModel_ = new GroupMemberInfoViewModel(this);
  // The callbacks and observers below hold the view weakly, so one that runs after the view is
  // gone does nothing.
  QPointer<EditGroupViewController> weakSelf(this);
  groupMemberInfoViewModel_->setErrorAlert([weakSelf](const QString& text) {
    if (weakSelf) weakSelf->showAlert(text);
  });
  groupMemberInfoViewModel_->setDataLoading([weakSelf](bool loading) {
    if (weakSelf) weakSelf->hudShow(loading);
  });
  // The widgets must exist before the observers are added, since an announcement leads to code
  // that uses them.
  cutsomUI();
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  const platform::DispatchQueue::Ptr main = platform::DispatchQueue::main();
  observers_ << center.addObserver(foundation::kUserLogoutNotification, QVariant(), main,
                                   [weakSelf](const platform::Notification&) {
                                     if (weakSelf) weakSelf->logout();
                                   });
  observers_ << center.addObserver(foundation::kMessageUpdatedImmediateNotification, QVariant(), main,
                                   [weakSelf](const platform::Notification& n) {
                                     if (weakSelf) weakSelf->groupInfoUpdate(n);
                                   });
}

EditGroupViewController::~EditGroupViewController() {
  for (const auto token : observers_) platform::NotificationCenter::defaultCenter().removeObserver(token);
  if (inviteWindowController_) inviteWindowController_->closeWindow();
  if (editContactWindowController_) editContactWindowController_->closeWindow();
  delete inviteWindowController_.data();
  delete editContactWindowController_.data();
}

void EditGroupViewController::cutsomUI() {
  setObjectName(QStringLiteral("EditGroupViewController"));
  // Without this attribute a QWidget subclass does not paint its style sheet background. The
  // selector by object name keeps the colour from spreading to child widgets.
  setAttribute(Qt::WA_StyledBackground, true);
  setStyleSheet(QStringLiteral("#EditGroupViewController { background: %1; }").arg(colorCss(kBackgroundColor)));
  resize(420, 640);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  topBackGroupView_ = new QWidget(this);
  auto* header = new QHBoxLayout(topBackGroupView_);
  header->setContentsMargins(20, 16, 20, 12);
  avatarImageView_ = new QLabel(topBackGroupView_);
  avatarImageView_->setFixedSize(kAvatarSide, kAvatarSide);
  avatarImageView_->setCursor(Qt::PointingHandCursor);
  avatarImageView_->installEventFilter(this);
  header->addWidget(avatarImageView_);
  auto* names = new QVBoxLayout;
  groupNameLabel_ = new QLabel(topBackGroupView_);
  // Chosen by the group's members: never read as markup.
  groupNameLabel_->setTextFormat(Qt::PlainText);
  groupNameLabel_->setStyleSheet(QStringLiteral("color: %1; font-size: 16px;").arg(colorCss(kGroupNameColor)));
  groupMemberTipLabel_ = new QLabel(topBackGroupView_);
  groupMemberTipLabel_->setStyleSheet(QStringLiteral("color: %1; font-size: 14px;").arg(colorCss(kMemberTipColor)));
  auto* nameLine = new QWidget(topBackGroupView_);
  nameLine->setFixedHeight(1);
  nameLine->setMaximumWidth(380);
  nameLine->setStyleSheet(QStringLiteral("background: %1;").arg(colorCss(kLineColor)));
  names->addStretch();
  names->addWidget(groupNameLabel_);
  names->addWidget(nameLine);
  names->addWidget(groupMemberTipLabel_);
  names->addStretch();
  header->addLayout(names, 1);
  photoBtn_ = new QPushButton(foundation::localized(kSelectKey), topBackGroupView_);
  photoBtn_->setCursor(Qt::PointingHandCursor);
  photoBtn_->setFlat(true);
  connect(photoBtn_, &QPushButton::clicked, this, [this] { photoBtnAction(); });
  header->addWidget(photoBtn_);
  layout->addWidget(topBackGroupView_);

  lineView_ = new QWidget(this);
  lineView_->setFixedHeight(1);
  lineView_->setStyleSheet(QStringLiteral("background: %1;").arg(colorCss(kLineColor)));
  layout->addWidget(lineView_);

  searchContentView_ = new QWidget(this);
  searchContentView_->setObjectName(QStringLiteral("searchContentView"));
  searchContentView_->setAttribute(Qt::WA_StyledBackground, true);
  searchContentView_->setStyleSheet(
      QStringLiteral("#searchContentView { background: %1; border-radius: 12px; }").arg(colorCss(kBackgroundColor)));
  auto* search = new QHBoxLayout(searchContentView_);
  search->setContentsMargins(12, 4, 8, 4);
  searchTextField_ = new QLineEdit(searchContentView_);
  searchTextField_->setFrame(false);
  searchTextField_->setPlaceholderText(foundation::localized(kSearchHolderKey));
  searchTextField_->setStyleSheet(
      QStringLiteral("color: %1; font-size: 16px; background: transparent;").arg(colorCss(kSearchTextColor)));
  searchTextField_->installEventFilter(new SearchKeys(this));
  // The handler uses cancelSearchBtn_, which is created only further down, so no text may be put
  // into the field before that button exists.
  connect(searchTextField_, &QLineEdit::textChanged, this, [this] {
    cancelSearchBtn_->setHidden(searchTextField_->text().isEmpty());
    searchDataSourceAndUpdateTableView();
  });
  search->addWidget(searchTextField_, 1);
  cancelSearchBtn_ = new QPushButton(searchContentView_);
  cancelSearchBtn_->setIcon(QIcon(QPixmap::fromImage(StyleUtil::getImageByName(QStringLiteral("icon_sign_close")))));
  cancelSearchBtn_->setFlat(true);
  cancelSearchBtn_->setCursor(Qt::PointingHandCursor);
  cancelSearchBtn_->hide();
  connect(cancelSearchBtn_, &QPushButton::clicked, this, [this] { cancelSearchAction(); });
  search->addWidget(cancelSearchBtn_);
  auto* searchRow = new QHBoxLayout;
  searchRow->setContentsMargins(20, 12, 20, 8);
  searchRow->addWidget(searchContentView_);
  layout->addLayout(searchRow);

  tableView_ = new GroupMemberTable(this);
  tableView_->cellDelegate = this;
  // The table asks through these functions and holds no list of its own from here, so a change to
  // members_ or searchResult_ needs a reloadData to show.
  tableView_->numberOfRows = [this] { return static_cast<int>(shownMembers().size()); };
  tableView_->viewForRow = [this](GroupMemberCellView& cell, int row) { configureRow(cell, row); };
  layout->addWidget(tableView_, 1);

  addBtn_ = new BVStyleButton(this);
  addBtn_->setupStyle(2, foundation::localized(kAddKey));
  addBtn_->setFixedHeight(40);
  connect(addBtn_, &QPushButton::clicked, this, [this] { addBtnAction(); });
  auto* bottom = new QHBoxLayout;
  bottom->setContentsMargins(20, 12, 20, 16);
  bottom->addWidget(addBtn_);
  layout->addLayout(bottom);
}

void EditGroupViewController::showEvent(QShowEvent* event) {
  DNMRAlertBaseViewController::showEvent(event);
  // The list comes back through groupInfoUpdate once the servicer announces the group.
  groupmembers::reloadMemberList(selectGroup_);
  reloadUI();
}

void EditGroupViewController::setSelectGroup(const GroupInfoPtr& group) {
  // Null is ignored and the previous group stays.
  if (!group) return;
  selectGroup_ = group;
  reloadUI();
  if (inviteWindowController_) {
    inviteWindowController_->closeWindow();
    inviteWindowController_->deleteLater();
    inviteWindowController_ = nullptr;
  }
  // Someone who has not joined sees only the search field and the list: the header, the line and
  // the add button are hidden.
  const bool joined = !group->isNotJoinGroup();
  topBackGroupView_->setVisible(joined);
  addBtn_->setVisible(joined);
  lineView_->setVisible(joined);
}

// In a group of type 1, an anonymous one, the user goes by anonymous_name instead of the login
// account. isAdmin and isOwnContact both compare with the name given here.
QString EditGroupViewController::ownIdentity() const {
  if (selectGroup_ && selectGroup_->type.value_or(0) == 1) return selectGroup_->anonymous_name;
  return LoginManager::instance().loginAccountName();
}

bool EditGroupViewController::isAdmin() const {
  if (!selectGroup_) return false;
  return groupmembers::isManagerPosition(selectGroup_->memberPositionWithUserName(ownIdentity()).toInt());
}

bool EditGroupViewController::isBannedMember(const ContactPtr& contact) const {
  return selectGroup_ && contact && groupmembers::isBannedMember(*selectGroup_, contact->accountName);
}

// Gives 0 for no group, no contact or a position that holds no number, so 0 means no special role.
int EditGroupViewController::positionOf(const ContactPtr& contact) const {
  if (!selectGroup_ || !contact) return 0;
  return selectGroup_->memberPositionWithUserName(contact->accountName).toInt();
}

bool EditGroupViewController::isOwnContact(const ContactPtr& contact) const {
  return contact && contact->accountName == ownIdentity();
}

// The row is an index into the list shown at this moment, so one kept across a reload or a search
// can name another member. Out of range gives null.
ContactPtr EditGroupViewController::contactAt(int row) const {
  const QList<ContactPtr>& shown = shownMembers();
  return row >= 0 && row < shown.size() ? shown.at(row) : nullptr;
}

void EditGroupViewController::reloadUI() {
  if (!selectGroup_) return;
  reloadHeader();
  // Must be set before the members are laid out, because showMembers and configureRow both read
  // it.
  selfPosition_ = selectGroup_->memberPositionWithUserName(LoginManager::instance().loginAccountName()).toInt();
  groupNameLabel_->setText(selectGroup_->groupName);
  // While the member list is empty, the table and the count stay as they were.
  if (!selectGroup_->memberList.isEmpty()) reloadNormalMemberUI();
}

// Draws the initials first unless this same group's photo is already up. Going from group 7 to 8
// shows the initials of 8 until its photo comes; a second announcement of 7 leaves the photo
// alone. If the photo was removed, the initials replace it and nothing is loaded.
void EditGroupViewController::reloadHeader() {
  const QSize size(kAvatarSide, kAvatarSide);
  const qint64 groupId = selectGroup_->groupId.value_or(0);
  const QString name = selectGroup_->groupName;
  headerInitials_ = foundation::groupInitials(name);
  const GroupInfoPtr group = selectGroup_;
  const bool hasPhoto = !filetransfer::AvatarLoader::isNoPhotoKey(group->photoKey);
  // The group's photo already shown stays while its picture is read again: every announcement of
  // the group (a member's change, the new photo's own) would flash the initials.
  if (!hasPhoto || !headerShowsPhoto_ || headerPhotoGroupId_ != groupId) showHeaderInitials();
  if (!hasPhoto) return;
  QPointer<EditGroupViewController> weakSelf(this);
  // A picture in memory comes back at once; a later one only when it could be had.
  const QImage now = filetransfer::AvatarLoader::instance().getGroupImage(
      groupId, group->photoKey, size, name, [weakSelf, group](const QImage& image) {
        platform::DispatchQueue::main()->async([weakSelf, group, image] {
          // The answer may come after another group was chosen; comparing with the group captured
          // at the request keeps a photo out of the wrong header. A null image leaves the header
          // as it is.
          if (!weakSelf || weakSelf->selectGroup_ != group || image.isNull()) return;
          weakSelf->showHeaderPhoto(image);
        });
      });
  if (!now.isNull()) showHeaderPhoto(now);
}

// Dropping the stored photo keeps headerShowsPhoto_ and headerPhoto_ in step.
void EditGroupViewController::showHeaderInitials() {
  headerShowsPhoto_ = false;
  headerPhoto_ = QImage();
  const qint64 groupId = selectGroup_ ? selectGroup_->groupId.value_or(0) : 0;
  QFont font = QWidget::font();
  font.setPixelSize(filetransfer::AvatarLoader::kGroupInitialsFontSize);
  avatarImageView_->setPixmap(disc(filetransfer::AvatarLoader::groupInitialsImage(
      QSize(kAvatarSide, kAvatarSide), selectGroup_ ? selectGroup_->groupName : QString(), groupId, font)));
}

void EditGroupViewController::showHeaderPhoto(const QImage& image) {
  headerShowsPhoto_ = true;
  headerPhoto_ = image;
  headerPhotoGroupId_ = selectGroup_ ? selectGroup_->groupId.value_or(0) : 0;
  avatarImageView_->setPixmap(disc(image));
}

void EditGroupViewController::reloadNormalMemberUI() {
  QPointer<EditGroupViewController> weakSelf(this);
  memberContacts_.wait(selectGroup_, [weakSelf] { weakSelf->showMembers(); });
}

// Orders the rows as the user, managers, other members, then bots. The user's entry is made from
// the login data rather than the member list, and is left out if the user has not joined.
void EditGroupViewController::showMembers() {
  LoginManager& login = LoginManager::instance();
  const QString account = login.loginAccountName();
  auto own = std::make_shared<Contact>();
  own->accountName = account;
  own->displayName = login.loginDisplayName();
  own->setSearchKey(login.loginDisplayName());
  own->isFriend = true;
  own->userId = login.user_id();
  QList<ContactPtr> admins;
  QList<ContactPtr> others;
  for (const ContactPtr& member : selectGroup_->getMemberUsers()) {
    // The user has an entry of their own already; taking this one too would list them twice.
    if (!member || member->accountName == account) continue;
    (groupmembers::isManagerPosition(positionOf(member)) ? admins : others) << member;
  }
  // Lower case puts "anna" before "Bob"; compared as written, B (66) would come before a (97). The
  // stable sort leaves members with equal names in the order they were delivered.
  const auto byName = [](const ContactPtr& a, const ContactPtr& b) {
    return a->searchKey().toLower() < b->searchKey().toLower();
  };
  std::stable_sort(admins.begin(), admins.end(), byName);
  std::stable_sort(others.begin(), others.end(), byName);
  // The loop skipped the user, so their own position has to be counted separately.
  haveAdmin_ = !admins.isEmpty() || selfPosition_ != 0;
  QList<ContactPtr> rows;
  if (!selectGroup_->isNotJoinGroup()) rows << own;
  rows << admins << others << selectGroup_->getBotUsers();
  members_ = rows;
  // searchResult_ still holds contacts from the former list; filtering again with the same text
  // brings it up to date.
  if (searching_) searchDataSourceAndUpdateTableView();
  QPointer<EditGroupViewController> weakSelf(this);
  filetransfer::AvatarLoader::instance().getLoginAvatarImage([weakSelf, own](const QImage& image) {
    platform::DispatchQueue::main()->async([weakSelf, own, image] {
      if (!weakSelf) return;
      // Each run makes a new own object, so comparing pointers tells whether the list is still the
      // one this request was made for. An image for an older list, or for one without the user's
      // row, is dropped.
      if (!image.isNull() && !weakSelf->members_.isEmpty() && weakSelf->members_.first() == own)
        weakSelf->ownAvatar_ = image;
      weakSelf->tableView_->reloadData();
    });
  });
  tableView_->reloadData();
  updateMemberCountLabel();
}

// Counts members_, so the number includes the user's row and the bots and does not fall during a
// search.
void EditGroupViewController::updateMemberCountLabel() {
  groupMemberTipLabel_->setText(platform::stringWithFormat(foundation::localizedPlural(kMembersTipKey, members_.size()),
                                                           static_cast<int>(members_.size())));
}

// A match in one of the three fields is enough: "ann" finds Ann and Joanna but not Bob. members_
// is left untouched and gives the results their order, so emptying the field brings everyone back.
void EditGroupViewController::searchDataSourceAndUpdateTableView() {
  const QString text = searchTextField_->text();
  if (text.isEmpty()) {
    searchResult_.clear();
    searching_ = false;
  } else {
    QList<ContactPtr> found;
    for (const ContactPtr& c : members_) {
      if (c->searchKey().contains(text, Qt::CaseInsensitive) || c->accountName.contains(text, Qt::CaseInsensitive) ||
          c->customID.contains(text, Qt::CaseInsensitive))
        found << c;
    }
    searchResult_ = found;
    searching_ = true;
  }
  tableView_->reloadData();
}

void EditGroupViewController::cancelSearchAction() {
  searchResult_.clear();
  searching_ = false;
  // clear() would emit textChanged and so run the search and reload the table a second time. With
  // signals blocked, the button has to be hidden here by hand.
  const QSignalBlocker blocker(searchTextField_);
  searchTextField_->clear();
  cancelSearchBtn_->hide();
  tableView_->reloadData();
}

void EditGroupViewController::configureRow(GroupMemberCellView& cell, int row) {
  const ContactPtr contact = contactAt(row);
  if (!contact || !selectGroup_) return;
  cell.type = 1;
  const bool notJoined = selectGroup_->isNotJoinGroup();
  const bool ownLogin = contact->accountName == LoginManager::instance().loginAccountName();
  cell.setData(contact, false, ownLogin ? ownAvatar_ : QImage());
  // The button is decided in steps and the last call wins: hidden if the user has no position or
  // has not joined, hidden for owners and creators, then shown on the user's own row whatever came
  // before. The order of these steps matters.
  cell.setDeleteBtnHidden(selfPosition_ == 0 || notJoined);
  const int position = positionOf(contact);
  QString badge;
  if (position == groupmembers::kPositionAdmin) {
    badge = foundation::localized(kAdminKey);
  } else if (position == groupmembers::kPositionOwner) {
    badge = foundation::localized(kOwnerKey);
    cell.setDeleteBtnHidden(true);
  } else if (position == groupmembers::kPositionCreator) {
    badge = foundation::localized(kCreatorKey);
    cell.setDeleteBtnHidden(true);
  }
  // A member banned from speaking is marked beside any role.
  if (isBannedMember(contact)) {
    // A banned admin gets both texts, joined by a dot; a banned member without a role gets this
    // one alone.
    const QString banned = foundation::localized(kBannedBadgeKey);
    badge = badge.isEmpty() ? banned : QStringLiteral("%1 · %2").arg(badge, banned);
  }
  cell.setPositionText(badge);
  cell.setPositionHidden(badge.isEmpty());
  if (isOwnContact(contact)) {
    // The own row always has its menu.
    cell.enableFakeButtonCursor(false);
    cell.setDeleteBtnHidden(false);
  } else {
    cell.enableFakeButtonCursor(true);
  }
  cell.setDeleteBtnImage(GroupMemberCellView::kMenuImage);
}

void EditGroupViewController::groupInfoUpdate(const platform::Notification& notification) {
  if (notification.userInfo.value(engine::hub::kTypeKey).toInt() != kRoomChangedType) return;
  const GroupInfoPtr changed = notification.userInfo.value(engine::hub::kChatKey).value<GroupInfoPtr>();
  // Two absent ids would compare equal, so the announced group must be seen to have one before the
  // comparison.
  if (!changed || !selectGroup_ || !changed->groupId || changed->groupId != selectGroup_->groupId) return;
  // The row is read again off the GUI thread; a newer announcement's read takes the place of this one.
  const GroupInfoPtr group = selectGroup_;
  // If two announcements take 5 and 6 while both reads are pending, the end of read 5 finds the
  // counter at 6 and does nothing; only read 6 redraws.
  const quint64 generation = ++rowReadGeneration_;
  QPointer<EditGroupViewController> weakSelf(this);
  groupcontacts::reread(group, weakSelf, [weakSelf, group, generation] {
    if (weakSelf && weakSelf->selectGroup_ == group && weakSelf->rowReadGeneration_ == generation) weakSelf->reloadUI();
  });
}

void EditGroupViewController::logout() {
  closeAlertWindow();
  if (inviteWindowController_) inviteWindowController_->closeWindow();
  closeSelf();
}

void EditGroupViewController::closeSelf() {
  // window() returns the view itself when no other window holds it. Then nothing is closed here,
  // but the completion still runs.
  if (QWidget* host = window(); host && host != this) host->close();
  if (closeWindowCompletion) closeWindowCompletion();
}

// A window opened by this view is only forgotten here, so that no later call reaches for it; one
// that matches neither member is left to the base class.
void EditGroupViewController::didCloseWindow(CustomTittleWindowController* windowController) {
  if (windowController == inviteWindowController_) {
    inviteWindowController_ = nullptr;
    return;
  }
  if (windowController == editContactWindowController_) {
    editContactWindowController_ = nullptr;
    return;
  }
  DNMRAlertBaseViewController::didCloseWindow(windowController);
}
