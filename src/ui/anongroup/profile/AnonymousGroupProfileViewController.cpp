#include "ui/anongroup/profile/AnonymousGroupProfileViewController.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "core/filetransfer/AvatarLoader.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/MiscUtil.h"
#include "core/foundation/TextKeys.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/CircleImage.h"
#include "ui/foundation/NameAvatarView.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/WidgetColors.h"

namespace {

constexpr int kPhotoSize = 72;
constexpr int kNameLimit = 60;
constexpr int kContactNameLimit = 30;
constexpr int kRemarkLimit = 500;
constexpr int kBorderedStyle = 1;
constexpr int kGradientStyle = 2;
const QString kTitleColor = QStringLiteral(DNMR_HEX_MAIN_TEXT);

QLabel* titleLabel(QWidget* parent, const QString& key) {
  auto* label = new QLabel(foundation::localized(key), parent);
  QFont font = label->font();
  font.setPixelSize(15);
  font.setBold(true);
  label->setFont(font);
  widgetcolors::setTextColor(label, StyleUtil::colorWithHex(kTitleColor));
  return label;
}

BVStyleButton* rowButton(QWidget* parent, int style, const QString& key) {
  auto* button = new BVStyleButton(parent);
  button->setupStyle(style, foundation::localized(key));
  button->setFixedSize(72, 28);
  button->hide();
  return button;
}

bool isManager(const QJsonValue& position) {
  const int value = position.toInt();
  return value == 9 || value == 10 || value == 11;
}

}  // namespace

AnonymousGroupProfileViewController::AnonymousGroupProfileViewController(QWidget* parent)
    : DNMRAlertBaseViewController(parent) {
  customUI();
}

AnonymousGroupProfileViewController::~AnonymousGroupProfileViewController() = default;

void AnonymousGroupProfileViewController::customUI() {
  widgetcolors::setBackground(this, palette::windowBackground());
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 20, 20, 20);
  layout->setSpacing(16);

  auto* photo = new QWidget(this);
  photo->setFixedSize(kPhotoSize, kPhotoSize);
  auto* stack = new QStackedLayout(photo);
  stack->setStackingMode(QStackedLayout::StackAll);
  avatarImgView = new QLabel(photo);
  avatarImgView->setFixedSize(kPhotoSize, kPhotoSize);
  nameAvatarContentView = new NameAvatarView(photo);
  nameAvatarContentView->setFixedSize(kPhotoSize, kPhotoSize);
  nameAvatarContentView->setViewBackgroundColor(StyleUtil::getAvatarBGColor(0));
  stack->addWidget(nameAvatarContentView);
  stack->addWidget(avatarImgView);
  smallCameraImageView = new QLabel(photo);
  smallCameraImageView->setPixmap(
      QPixmap::fromImage(StyleUtil::getImageByName(QStringLiteral("icon_setting_changephoto")))
          .scaled(20, 20, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  smallCameraImageView->setGeometry(kPhotoSize - 20, kPhotoSize - 20, 20, 20);
  avatarBtn = new QPushButton(photo);
  avatarBtn->setFlat(true);
  avatarBtn->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
  avatarBtn->setGeometry(0, 0, kPhotoSize, kPhotoSize);
  layout->addWidget(photo, 0, Qt::AlignHCenter);

  auto makeRow = [this, layout](QWidget** row, QLabel** title, const QString& titleKey, QLineEdit** field,
                                BVStyleButton** save, BVStyleButton** cancel) {
    *row = new QWidget(this);
    auto* rowLayout = new QVBoxLayout(*row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    *title = titleLabel(*row, titleKey);
    rowLayout->addWidget(*title);
    auto* line = new QHBoxLayout;
    *field = new QLineEdit(*row);
    (*field)->setMaxLength(kNameLimit);
    (*field)->installEventFilter(this);
    line->addWidget(*field, 1);
    *cancel = rowButton(*row, kBorderedStyle, foundation::textkey::kCancel);
    *save = rowButton(*row, kGradientStyle, foundation::textkey::kSave);
    line->addWidget(*cancel);
    line->addWidget(*save);
    rowLayout->addLayout(line);
    layout->addWidget(*row);
  };
  makeRow(&firstColumnView, &groupNameTitleLabel, QStringLiteral("Enter nickname"), &groupNameInputView, &saveButton,
          &cancelButton);
  makeRow(&secondColumnView, &remarkTitleLabel, QStringLiteral("Remark"), &remarkInputView, &secondSaveButton,
          &secondCancelButton);
  groupNameInputView->setPlaceholderText(foundation::localized(QStringLiteral("Enter nickname")));
  remarkInputView->setPlaceholderText(foundation::localized(QStringLiteral("Add note")));
  layout->addStretch(1);
  setMinimumSize(420, 300);

  connect(saveButton, &QPushButton::clicked, this, &AnonymousGroupProfileViewController::onSaveButton);
  connect(groupNameInputView, &QLineEdit::returnPressed, this, &AnonymousGroupProfileViewController::onSaveButton);
  connect(secondSaveButton, &QPushButton::clicked, this, &AnonymousGroupProfileViewController::onRemarkSaveButton);
  connect(cancelButton, &QPushButton::clicked, this, [this] { onCancelButton(cancelButton); });
  connect(secondCancelButton, &QPushButton::clicked, this, [this] { onCancelButton(secondCancelButton); });
  connect(avatarBtn, &QPushButton::clicked, this, &AnonymousGroupProfileViewController::onPhotoButton);
  connect(groupNameInputView, &QLineEdit::textEdited, this, &AnonymousGroupProfileViewController::inputViewTextChange);
  // Typing is editing too, whether or not the field got the focus by a click.
  for (QLineEdit* field : {groupNameInputView, remarkInputView})
    connect(field, &QLineEdit::textEdited, this, [this, field] {
      if (!field->isReadOnly()) startEditing(field);
    });
  setCanEdit(false);
}

bool AnonymousGroupProfileViewController::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn && (watched == groupNameInputView || watched == remarkInputView)) {
    auto* field = static_cast<QLineEdit*>(watched);
    if (!field->isReadOnly()) startEditing(field);
  }
  return DNMRAlertBaseViewController::eventFilter(watched, event);
}

void AnonymousGroupProfileViewController::showEvent(QShowEvent* event) {
  DNMRAlertBaseViewController::showEvent(event);
  getInfo();
}

void AnonymousGroupProfileViewController::startEditing(QLineEdit* field) {
  const bool first = field == groupNameInputView;
  (first ? saveButton : secondSaveButton)->show();
  (first ? cancelButton : secondCancelButton)->show();
}

void AnonymousGroupProfileViewController::endEditing(QLineEdit* field) {
  const bool first = field == groupNameInputView;
  (first ? saveButton : secondSaveButton)->hide();
  (first ? cancelButton : secondCancelButton)->hide();
  field->clearFocus();
}

void AnonymousGroupProfileViewController::setRoomInfo(const std::shared_ptr<GroupInfo>& group, int mode) {
  group_ = group;
  contact_.reset();
  mode_ = mode;
  makeModels();
}

void AnonymousGroupProfileViewController::setRoomInfo(const std::shared_ptr<Contact>& contact) {
  contact_ = contact;
  group_.reset();
  makeModels();
}

void AnonymousGroupProfileViewController::makeModels() {
  if (groupModel_) groupModel_->deleteLater();
  if (editContactModel_) editContactModel_->deleteLater();
  QPointer<AnonymousGroupProfileViewController> self(this);
  auto alert = [self](const QString& text) {
    if (self) self->showAlert(text);
  };
  if (group_) {
    groupModel_ = new AnonymousGroupAddModel(this);
    groupModel_->groupInfo = group_;
    groupModel_->setErrorAlert(alert);
  } else {
    editContactModel_ = new EditContactModel(this);
    editContactModel_->setErrorAlert(alert);
  }
}

bool AnonymousGroupProfileViewController::isAnonymous() const {
  return group_ && group_->type.value_or(0) == 1;
}

void AnonymousGroupProfileViewController::setCanEdit(bool canEdit) {
  canEdit_ = canEdit;
  if (contact_) {
    groupNameInputView->setReadOnly(!canEdit);
    remarkInputView->setReadOnly(!canEdit);
    return;
  }
  groupNameInputView->setReadOnly(!canEdit);
  smallCameraImageView->setVisible(canEdit);
  avatarBtn->setVisible(canEdit);
}

void AnonymousGroupProfileViewController::showPhoto(const QImage& image) {
  avatarImgView->setPixmap(QPixmap::fromImage(circleimage::centred(image, kPhotoSize)));
  nameAvatarContentView->hide();
}

void AnonymousGroupProfileViewController::inputViewTextChange(const QString& text) {
  const bool groupLetters = contact_ || mode_ == kGroupProfileMode;
  nameAvatarContentView->nameLabel->setText(MiscUtil::leadingCharacters(text, groupLetters ? 2 : 1));
}

void AnonymousGroupProfileViewController::getInfo() {
  QPointer<AnonymousGroupProfileViewController> self(this);
  auto loaded = [self](const QImage& image) {
    if (image.isNull()) return;
    platform::DispatchQueue::main()->async([self, image] {
      if (!self) return;
      self->image_ = image;
      self->showPhoto(image);
    });
  };
  avatarImgView->clear();
  nameAvatarContentView->show();
  secondColumnView->setVisible(static_cast<bool>(contact_));
  if (group_ && mode_ == kGroupProfileMode) {
    const QString key = isAnonymous() ? QStringLiteral("Secret Chat Name") : QStringLiteral("group_name_holder");
    groupNameTitleLabel->setText(foundation::localized(key));
    groupNameInputView->setPlaceholderText(foundation::localized(key));
    groupNameInputView->setMaxLength(kNameLimit);
    groupNameInputView->setText(group_->groupName);
    nameAvatarContentView->setViewBackgroundColor(StyleUtil::getAvatarBGColor(group_->groupId.value_or(0)));
    nameAvatarContentView->nameLabel->setText(MiscUtil::leadingCharacters(group_->groupName, 2));
    if (!filetransfer::AvatarLoader::isNoPhotoKey(group_->photoKey))
      filetransfer::AvatarLoader::instance().getLocalAvatarImageByPhotoKey(group_->photoKey, loaded);
    const QString me = isAnonymous() ? group_->anonymous_name : LoginManager::instance().loginAccountName();
    setCanEdit(isManager(group_->memberPositionWithUserName(me)));
  } else if (group_) {
    groupNameTitleLabel->setText(foundation::localized(QStringLiteral("Enter nickname")));
    groupNameInputView->setPlaceholderText(foundation::localized(QStringLiteral("Enter nickname")));
    groupNameInputView->setMaxLength(kNameLimit);
    selfContact_.reset();
    nameAvatarContentView->setViewBackgroundColor(StyleUtil::getAvatarBGColorByAccountName(group_->anonymous_name));
    // The own nickname and photo are the own member contact's, read off the GUI thread; the
    // field is not editable until it is in.
    setCanEdit(false);
    const GroupInfoPtr group = group_;
    memberContacts_.wait(group, [self, group, loaded] {
      self->setCanEdit(true);
      for (const ContactPtr& member : group->getMemberUsers())
        if (member && member->accountName == group->anonymous_name) {
          self->selfContact_ = member;
          break;
        }
      const ContactPtr own = self->selfContact_;
      const QString name = own ? own->displayName : QString();
      self->groupNameInputView->setText(name);
      self->nameAvatarContentView->nameLabel->setText(MiscUtil::leadingCharacters(name, 1));
      if (own && own->photoKey.size() >= 2)
        filetransfer::AvatarLoader::instance().getLocalAvatarImageByPhotoKey(own->photoKey, loaded);
    });
  } else if (contact_) {
    groupNameTitleLabel->setText(foundation::localized(QStringLiteral("setting_account_name_label")));
    groupNameInputView->setMaxLength(kContactNameLimit);
    groupNameInputView->setText(contact_->searchKey());
    groupNameInputView->setPlaceholderText(contact_->displayName);
    remarkInputView->setMaxLength(kRemarkLimit);
    remarkInputView->setText(contact_->remark);
    remarkInputView->setPlaceholderText(contact_->remark);
    nameAvatarContentView->setViewBackgroundColor(StyleUtil::getAvatarBGColorByAccountName(contact_->accountName));
    nameAvatarContentView->nameLabel->setText(MiscUtil::leadingCharacters(contact_->searchKey(), 1));
    setCanEdit(true);
    smallCameraImageView->hide();
    if (!filetransfer::AvatarLoader::isNoPhotoKey(contact_->photoKey))
      filetransfer::AvatarLoader::instance().getLocalAvatarImageByPhotoKey(contact_->photoKey, loaded);
  }
}
