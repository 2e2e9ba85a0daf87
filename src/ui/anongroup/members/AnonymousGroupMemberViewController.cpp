#include "ui/anongroup/members/AnonymousGroupMemberViewController.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "core/anongroup/AnonymousGroupAddModel.h"
#include "core/engine/IMManagerKeys.h"
#include "core/filetransfer/AvatarLoader.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "core/foundation/TextKeys.h"
#include "core/groupmanage/GroupMemberInfoViewModel.h"
#include "core/groupmanage/GroupMemberList.h"
#include "core/groups/GroupContactsRead.h"
#include "platform/DispatchQueue.h"
#include "ui/foundation/AvatarStack.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/CircleImage.h"
#include "ui/foundation/NameAvatarView.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/shell/CustomTittleWindowController.h"

using namespace anongroupmembers;

namespace {

constexpr int kAvatarSide = 48;
constexpr int kRoomChangedType = 4;
constexpr int kTabBarHeight = 30;

QString hex(const char* value) {
  return StyleUtil::colorWithHex(QString::fromUtf8(value)).name(QColor::HexArgb);
}

QWidget* line(QWidget* parent) {
  auto* view = new QWidget(parent);
  view->setFixedHeight(1);
  view->setAttribute(Qt::WA_StyledBackground, true);
  view->setStyleSheet(QStringLiteral("background: %1;").arg(hex(DNMR_HEX_SELECTED_BACKGROUND)));
  return view;
}

QPixmap disc(const QImage& image) {
  return QPixmap::fromImage(circleimage::stretched(
      image.scaled(kAvatarSide, kAvatarSide, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation), kAvatarSide));
}

}  // namespace

AnonymousGroupMemberViewController::AnonymousGroupMemberViewController(QWidget* parent)
    : DNMRAlertBaseViewController(parent) {
  model_ = new AnonymousGroupAddModel(this);
  groupMemberInfoViewModel_ = new GroupMemberInfoViewModel(this);
  QPointer<AnonymousGroupMemberViewController> weakSelf(this);
  const auto alert = [weakSelf](const QString& text) {
    if (weakSelf) weakSelf->showAlert(text);
  };
  const auto loading = [weakSelf](bool show) {
    if (weakSelf) weakSelf->hudShow(show);
  };
  model_->setErrorAlert(alert);
  model_->setDataLoading(loading);
  groupMemberInfoViewModel_->setErrorAlert(alert);
  groupMemberInfoViewModel_->setDataLoading(loading);
  customUI();
  observers_ << platform::NotificationCenter::defaultCenter().addObserver(
      foundation::kMessageUpdatedImmediateNotification, QVariant(), platform::DispatchQueue::main(),
      [weakSelf](const platform::Notification& n) {
        if (weakSelf) weakSelf->roomChanged(n);
      });
}

AnonymousGroupMemberViewController::~AnonymousGroupMemberViewController() {
  for (const auto token : observers_) platform::NotificationCenter::defaultCenter().removeObserver(token);
}

void AnonymousGroupMemberViewController::customUI() {
  setObjectName(QStringLiteral("AnonymousGroupMemberViewController"));
  setAttribute(Qt::WA_StyledBackground, true);
  setStyleSheet(
      QStringLiteral("#AnonymousGroupMemberViewController { background: %1; }").arg(hex(DNMR_HEX_WINDOW_BACKGROUND)));
  resize(420, 600);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  auto* header = new QHBoxLayout;
  header->setContentsMargins(20, 16, 20, 12);
  header->setSpacing(12);
  const avatarstack::Parts avatar = avatarstack::make(this, kAvatarSide);
  avatarImageView_ = avatar.image;
  nameAvatarContentView_ = avatar.initials;
  nameAvatarContentView_->setViewBackgroundColor(StyleUtil::getAvatarBGColor(0));
  header->addWidget(avatar.host);
  nameLabel_ = new QLabel(this);
  // Chosen by the member: never read as markup.
  nameLabel_->setTextFormat(Qt::PlainText);
  QFont nameFont = nameLabel_->font();
  nameFont.setBold(true);
  nameFont.setPixelSize(12);
  nameLabel_->setFont(nameFont);
  nameLabel_->setStyleSheet(QStringLiteral("color: %1;").arg(hex(DNMR_HEX_MAIN_TEXT)));
  header->addWidget(nameLabel_, 1);
  layout->addLayout(header);
  layout->addWidget(line(this));

  // The tab bar: two labelled buttons, each over its underline.
  segmentContentView_ = new QWidget(this);
  segmentContentView_->setFixedHeight(kTabBarHeight);
  auto* tabs = new QHBoxLayout(segmentContentView_);
  tabs->setContentsMargins(0, 0, 0, 0);
  tabs->setSpacing(0);
  const auto tab = [this, tabs](const char* key, QWidget*& underline) {
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* button = new QPushButton(foundation::localized(QString::fromUtf8(key)), segmentContentView_);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    QFont font = button->font();
    font.setBold(true);
    font.setPixelSize(14);
    button->setFont(font);
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; background: transparent; }")
                              .arg(hex(DNMR_HEX_MAIN_TEXT)));
    underline = new QWidget(segmentContentView_);
    underline->setFixedHeight(2);
    underline->setAttribute(Qt::WA_StyledBackground, true);
    underline->setStyleSheet(QStringLiteral("background: %1;").arg(hex(DNMR_HEX_SELECTED_BACKGROUND)));
    underline->hide();
    column->addWidget(button, 1);
    column->addWidget(underline);
    tabs->addLayout(column, 1);
    return button;
  };
  adminButton_ = tab("Admin Settings", adminSelectLine_);
  memberButton_ = tab("Members", memberSelectLine_);
  connect(adminButton_, &QPushButton::clicked, this, [this] { onAdminButton(); });
  connect(memberButton_, &QPushButton::clicked, this, [this] { onMemberButton(); });
  layout->addWidget(segmentContentView_);

  tableView_ = new GroupMemberTable(this);
  tableView_->cellDelegate = this;
  tableView_->numberOfRows = [this] { return static_cast<int>(dataSource_.size()); };
  tableView_->viewForRow = [this](GroupMemberCellView& cell, int row) { configureRow(cell, row); };
  layout->addWidget(tableView_, 1);
  layout->addWidget(line(this));

  bottomButton_ = new BVStyleButton(this);
  bottomButton_->setupStyle(2, foundation::localized(foundation::textkey::kAdd));
  bottomButton_->setFixedHeight(40);
  connect(bottomButton_, &QPushButton::clicked, this, [this] { onBottomButton(); });
  auto* bottom = new QHBoxLayout;
  bottom->setContentsMargins(20, 12, 20, 16);
  bottom->addWidget(bottomButton_);
  layout->addLayout(bottom);
}

void AnonymousGroupMemberViewController::setGroupInfo(const GroupInfoPtr& group) {
  if (!group) return;
  groupInfo_ = group;
  model_->groupInfo = group;
}

void AnonymousGroupMemberViewController::showEvent(QShowEvent* event) {
  DNMRAlertBaseViewController::showEvent(event);
  getImageAndInfo();
}

QString AnonymousGroupMemberViewController::ownIdentity() const {
  return groupInfo_ ? anongroupmembers::ownIdentity(*groupInfo_) : QString();
}

int AnonymousGroupMemberViewController::positionOf(const ContactPtr& contact) const {
  return groupInfo_ && contact ? anongroupmembers::positionOf(*groupInfo_, contact->accountName) : 0;
}

bool AnonymousGroupMemberViewController::isBannedMember(const ContactPtr& contact) const {
  return groupInfo_ && contact && groupmembers::isBannedMember(*groupInfo_, contact->accountName);
}

ContactPtr AnonymousGroupMemberViewController::contactAt(int row) const {
  return row >= 0 && row < dataSource_.size() ? dataSource_.at(row) : nullptr;
}

void AnonymousGroupMemberViewController::getImageAndInfo() {
  if (!groupInfo_) return;
  const qint64 groupId = groupInfo_->groupId.value_or(0);
  const QString name = groupInfo_->groupName;
  nameAvatarContentView_->setViewBackgroundColor(StyleUtil::getAvatarBGColor(groupId));
  nameAvatarContentView_->nameLabel->setText(headerInitials(name));
  nameAvatarContentView_->show();
  avatarImageView_->clear();
  nameLabel_->setText(name);
  if (!filetransfer::AvatarLoader::isNoPhotoKey(groupInfo_->photoKey)) {
    QPointer<AnonymousGroupMemberViewController> weakSelf(this);
    const GroupInfoPtr group = groupInfo_;
    const QImage now = filetransfer::AvatarLoader::instance().getGroupImage(
        groupId, group->photoKey, QSize(kAvatarSide, kAvatarSide), name, [weakSelf, group](const QImage& image) {
          platform::DispatchQueue::main()->async([weakSelf, group, image] {
            if (!weakSelf || weakSelf->groupInfo_ != group || image.isNull()) return;
            weakSelf->avatarImageView_->setPixmap(disc(image));
            weakSelf->nameAvatarContentView_->hide();
          });
        });
    Q_UNUSED(now);
  }
  // Whether the group has administrators asks the member contacts, read off the GUI thread.
  QPointer<AnonymousGroupMemberViewController> weakSelf(this);
  const GroupInfoPtr group = groupInfo_;
  roleContacts_.wait(group, [weakSelf, group] {
    weakSelf->selfPosition_ = anongroupmembers::positionOf(*group, weakSelf->ownIdentity());
    weakSelf->haveAdmin_ = anongroupmembers::haveAdmin(*group, weakSelf->selfPosition_);
    weakSelf->reloadUI();
    weakSelf->tableView_->reloadData();
  });
}

void AnonymousGroupMemberViewController::reloadUI() {
  const bool roleHolder = groupmembers::isManagerPosition(selfPosition_);
  segmentContentView_->setVisible(roleHolder);
  segmentContentView_->setFixedHeight(roleHolder ? kTabBarHeight : 1);
  setSourceType(roleHolder ? kSourceAdmins : kSourceMembers);
}

void AnonymousGroupMemberViewController::setSourceType(int type) {
  if (type == sourceType_) return;
  sourceType_ = type;
  adminSelectLine_->hide();
  memberSelectLine_->hide();
  if (type == kSourceAdmins) {
    adminSelectLine_->show();
    bottomButton_->setupTitle(foundation::localized(foundation::textkey::kAdd));
    bottomButton_->show();
  } else if (type == kSourceMembers) {
    memberSelectLine_->show();
    bottomButton_->setupTitle(foundation::localized(QStringLiteral("btn_invite")));
    bottomButton_->setVisible(model_->qrCodeInvite());
  }
  reloadDataSource();
}

void AnonymousGroupMemberViewController::reloadDataSource() {
  if (!groupInfo_) {
    dataSource_.clear();
    tableView_->reloadData();
    return;
  }
  // The rows are the member contacts, read off the GUI thread.
  QPointer<AnonymousGroupMemberViewController> weakSelf(this);
  const GroupInfoPtr group = groupInfo_;
  rowContacts_.wait(group, [weakSelf, group] {
    weakSelf->dataSource_ = rowsForSource(*group, weakSelf->sourceType_);
    weakSelf->tableView_->reloadData();
  });
}

RowFacts AnonymousGroupMemberViewController::factsFor(const ContactPtr& contact) const {
  RowFacts facts;
  if (!contact) return facts;
  facts.ownRow = contact->accountName == ownIdentity();
  facts.bot = contact->isBotAccount();
  facts.selfPosition = selfPosition_;
  facts.haveAdmin = haveAdmin_;
  facts.position = positionOf(contact);
  facts.banned = isBannedMember(contact);
  return facts;
}

void AnonymousGroupMemberViewController::configureRow(GroupMemberCellView& cell, int row) {
  const ContactPtr contact = contactAt(row);
  if (!contact) return;
  cell.type = 1;
  cell.setData(contact, false);
  const RowFacts facts = factsFor(contact);
  cell.setPositionHidden(false);
  if (facts.position == groupmembers::kPositionAdmin) {
    cell.setPositionText(foundation::localized(QStringLiteral("Admin")));
  } else if (facts.position == groupmembers::kPositionOwner) {
    cell.setPositionText(foundation::localized(QStringLiteral("Owner")));
  } else if (facts.position == groupmembers::kPositionCreator) {
    cell.setPositionText(foundation::localized(QStringLiteral("Creator")));
  } else {
    cell.setPositionText(QString());
    cell.setPositionHidden(true);
  }
  cell.setDeleteBtnHidden(!rowShowsMenuButton(facts));
  cell.enableFakeButtonCursor(!facts.ownRow);
  cell.setDeleteBtnImage(GroupMemberCellView::kMenuImage);
}

QList<MenuItem> AnonymousGroupMemberViewController::rowMenuItems(int row) const {
  const ContactPtr contact = contactAt(row);
  if (!contact || !groupInfo_) return {};
  return anongroupmembers::rowMenuItems(factsFor(contact));
}

void AnonymousGroupMemberViewController::groupMemverCellDeleteBtnAction(GroupMemberCellView* cell) {
  if (!cell) return;
  const int row = cell->row;
  if (rowMenu_) rowMenu_->deleteLater();
  auto* menu = new QMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  QPointer<AnonymousGroupMemberViewController> weakSelf(this);
  for (const MenuItem& item : rowMenuItems(row)) {
    QAction* action = menu->addAction(foundation::localized(item.key));
    const Action what = item.action;
    connect(action, &QAction::triggered, this, [weakSelf, what, row] {
      if (weakSelf) weakSelf->performMenuAction(what, row);
    });
  }
  rowMenu_ = menu;
  menu->popup(QCursor::pos());
}

void AnonymousGroupMemberViewController::groupMemberCellViewAction(GroupMemberCellView*) {}

void AnonymousGroupMemberViewController::performMenuAction(Action action, int row) {
  const ContactPtr contact = contactAt(row);
  if (!contact) return;
  switch (action) {
    case Action::SetAdmin:
      return setPosition(row, groupmembers::kPositionAdmin);
    case Action::RemoveAdmin:
      return setPosition(row, groupmembers::kPositionMember);
    case Action::Ban:
      return doUpdateMember(contact, true);
    case Action::UnBan:
      return doUpdateMember(contact, false);
    case Action::RemoveMember:
      return removeMember(row);
    case Action::Leave:
      return leaveGroup();
    case Action::TransferRoot:
      return transferRoot(row);
  }
}

void AnonymousGroupMemberViewController::roomChanged(const platform::Notification& notification) {
  if (notification.userInfo.value(engine::hub::kTypeKey).toInt() != kRoomChangedType) return;
  const GroupInfoPtr changed = notification.userInfo.value(engine::hub::kChatKey).value<GroupInfoPtr>();
  if (!changed || !groupInfo_ || !changed->groupId || changed->groupId != groupInfo_->groupId) return;
  const auto refresh = [](AnonymousGroupMemberViewController& page) {
    const int before = page.sourceType_;
    page.getImageAndInfo();
    if (page.sourceType_ == before) page.reloadDataSource();
  };
  if (changed == groupInfo_) return refresh(*this);
  // Another copy of the row changed: this one is read again off the GUI thread; a newer
  // announcement's read takes the place of this one.
  QPointer<AnonymousGroupMemberViewController> weakSelf(this);
  const GroupInfoPtr group = groupInfo_;
  const quint64 generation = ++rowReadGeneration_;
  groupcontacts::reread(group, weakSelf, [weakSelf, group, generation, refresh] {
    if (weakSelf->groupInfo_ == group && weakSelf->rowReadGeneration_ == generation) refresh(*weakSelf);
  });
}

void AnonymousGroupMemberViewController::closeSelf() {
  if (QWidget* host = window(); host && host != this) host->close();
  if (closeWindowCompletion) closeWindowCompletion();
}

void AnonymousGroupMemberViewController::didCloseWindow(CustomTittleWindowController* windowController) {
  if (windowController && windowController == chooseForwardWindowController()) {
    setChooseForwardWindowController(nullptr);
    return;
  }
  DNMRAlertBaseViewController::didCloseWindow(windowController);
}
