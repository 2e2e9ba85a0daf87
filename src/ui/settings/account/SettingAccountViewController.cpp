#include "ui/settings/account/SettingAccountViewController.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>
#include <cmath>

#include "core/filetransfer/AvatarLoader.h"
#include "core/foundation/AvatarInitials.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "core/signin/IdleLogout.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"
#include "ui/foundation/AvatarStack.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/ImageExtensions.h"
#include "ui/foundation/NameAvatarView.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/ToastTipView.h"
#include "ui/foundation/WidgetColors.h"
#include "ui/settings/account/SettingAccountModel.h"
#include "ui/settings/crop/CropImageWindow.h"
#include "ui/settings/fields/SettingInputTextView.h"
#include "ui/settings/fields/SettingInputView.h"
#include "ui/settings/privacy/PrivacyCheckBox.h"

namespace {

constexpr int kAvatarSide = 80;
constexpr int kButtonRowOpen = 38;
const QList<int> kIdleChoices{-1, 300, 900, 1800, 3600, 10800};

QString loc(const char* key) {
  return foundation::localized(QString::fromUtf8(key));
}

QLabel* caption(QWidget* parent, const QString& text) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setPixelSize(14);
  label->setFont(font);
  label->setWordWrap(true);
  widgetcolors::setTextColor(label, palette::mainText());
  return label;
}

IMTableCellBottomLabel* value(QWidget* parent) {
  auto* label = new IMTableCellBottomLabel(parent);
  QFont font = label->font();
  font.setPixelSize(14);
  label->setFont(font);
  widgetcolors::setTextColor(label, palette::secondaryText());
  return label;
}

// Save (gradient "00D790") or Cancel ("B4B8CC"), white 12-point title, radius 8.
QPushButton* rowButton(QWidget* parent, const QString& title, bool save) {
  auto* button = new QPushButton(parent);
  button->setCursor(Qt::PointingHandCursor);
  button->setText(title);
  button->setFixedHeight(30);
  button->setMinimumWidth(72);
  QFont font = button->font();
  font.setPixelSize(12);
  button->setFont(font);
  const QList<QColor> gradient = StyleUtil::getGradientColorArray();
  const QString background = save && gradient.size() >= 2
                                 ? QStringLiteral("qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 %1, stop:1 %2)")
                                       .arg(gradient.first().name(), gradient.last().name())
                                 : QStringLiteral("#" DNMR_HEX_BUTTON_BORDER);
  button->setStyleSheet(
      QStringLiteral("QPushButton { color: #" DNMR_HEX_WHITE "; border: none; border-radius: 8px; background: %1; }")
          .arg(background));
  return button;
}

// A row of Cancel and Save that opens to 38 points and clips to 0 when closed.
QWidget* buttonRow(QWidget* parent, QPushButton** cancel, QPushButton** save) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 4, 0, 4);
  layout->addStretch(1);
  *cancel = rowButton(row, loc("btn_cancel"), false);
  *save = rowButton(row, loc("btn_save"), true);
  layout->addWidget(*cancel);
  layout->addWidget(*save);
  row->setFixedHeight(0);
  return row;
}

}  // namespace

SettingAccountViewController::SettingAccountViewController(QWidget* parent)
    : DNMRAlertBaseViewController(parent), model_(std::make_unique<SettingAccountModel>()) {
  QPointer<SettingAccountViewController> self(this);
  model_->setErrorAlert([self](const QString& text) {
    if (self) self->showAlert(text);
  });
  model_->setDataLoading([self](bool loading) {
    if (self) self->hudShow(loading);
  });
  customUI();
}

SettingAccountViewController::~SettingAccountViewController() = default;

void SettingAccountViewController::customUI() {
  widgetcolors::setBackground(this, palette::white());
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  outer->addWidget(scroll);
  auto* content = new QWidget(scroll);
  widgetcolors::setBackground(content, palette::white());
  scroll->setWidget(content);
  auto* layout = new QVBoxLayout(content);
  // Tight enough that the page shows whole in the settings window's default size in every
  // language, the tall Burmese and Thai lines too; a smaller window scrolls.
  layout->setContentsMargins(32, 12, 32, 12);
  layout->setSpacing(6);

  // Avatar with its camera badge.
  const avatarstack::Parts avatar = avatarstack::make(content, kAvatarSide);
  avatarImageView = avatar.image;
  nameAvatarContentView = avatar.initials;
  if (nameAvatarContentView->nameLabel) {
    QFont font = nameAvatarContentView->nameLabel->font();
    font.setPixelSize(26);
    nameAvatarContentView->nameLabel->setFont(font);
  }
  clearCaremaButton = new CursorButton(avatar.host);
  // The badge's square corner would stick out of the round avatar; it sits inside the circle.
  constexpr int kBadgeSide = 26;
  const int badgeAt = kAvatarSide / 2 + int((kAvatarSide - kBadgeSide) / 2 / std::sqrt(2.0)) - kBadgeSide / 2;
  clearCaremaButton->setGeometry(badgeAt, badgeAt, kBadgeSide, kBadgeSide);
  clearCaremaButton->setIcon(
      QIcon(QPixmap::fromImage(StyleUtil::getImageByName(QStringLiteral("icon_setting_changephoto")))));
  clearCaremaButton->setStyleSheet(
      QStringLiteral("QPushButton { border: none; border-radius: 13px; background: #" DNMR_HEX_WHITE "; }"));
  layout->addWidget(avatar.host, 0, Qt::AlignHCenter);

  nameLabel = caption(content, loc("setting_account_name_label"));
  layout->addWidget(nameLabel);
  nameInputView = new SettingInputView(content);
  nameInputView->setInputViewStyle(1);
  nameInputView->setCanEdit(true);
  nameInputView->setTitle(QString(), QString(), kNameLimit, QString());
  layout->addWidget(nameInputView);
  nameConfirmButtonContentView = buttonRow(content, &nameCancelButton, &nameConfirmButton);
  nameCancelButton->hide();
  nameConfirmButton->hide();
  layout->addWidget(nameConfirmButtonContentView);
  nameConfirmButtonContentView->hide();

  bioLabel = caption(content, loc("status message"));
  layout->addWidget(bioLabel);
  bioInputTextView = new SettingInputTextView(content);
  bioInputTextView->setInputViewStyle(1);
  bioInputTextView->setCanEdit(true);
  bioInputTextView->setTextViewMaxHeight(120);
  bioInputTextView->setTitle(QString(), QString(), kBioLimit, loc("not set"));
  layout->addWidget(bioInputTextView);
  bioConfirmButtonContentView = buttonRow(content, &bioCancelButton, &bioConfirmButton);
  layout->addWidget(bioConfirmButtonContentView);
  bioConfirmButtonContentView->hide();

  for (SettingInputView* field : {nameInputView, static_cast<SettingInputView*>(bioInputTextView)}) {
    field->delegate.inputViewTextChange = [this](const QString& text, SettingInputView* inputView) {
      const qint64 limit = inputView == nameInputView ? kNameLimit : kBioLimit;
      if (text.size() >= limit) showLimitToast();
    };
    field->delegate.inputViewStartEditing = [this](SettingInputView* inputView) {
      if (inputView == nameInputView)
        setNameButtonsOpen(true);
      else
        setBioButtonsOpen(true);
    };
    field->delegate.inputViewDidPressEnter = [](SettingInputView*) {};
  }

  auto* facts = new QGridLayout();
  facts->setHorizontalSpacing(16);
  facts->setVerticalSpacing(6);
  idTopLabel = caption(
      content, loc("%@ %@").isEmpty() ? QString() : QStringLiteral("%1 %2").arg(loc("app_name"), loc("app_custom_id")));
  idSubLabel = value(content);
  emailTopLabel = caption(content, loc("setting_account_email_label"));
  emailSubLabel = value(content);
  phoneTopLabel = caption(content, loc("title_phone_number"));
  phoneSubLabel = value(content);
  int row = 0;
  for (auto [top, sub] : {std::pair<QLabel*, IMTableCellBottomLabel*>{idTopLabel, idSubLabel},
                          {emailTopLabel, emailSubLabel},
                          {phoneTopLabel, phoneSubLabel}}) {
    facts->addWidget(top, row, 0);
    facts->addWidget(sub, row++, 1);
    sub->setClickDelegate(this, this);
    sub->setLabelCursor(Qt::PointingHandCursor);
  }
  facts->setColumnStretch(1, 1);
  layout->addLayout(facts);

  layout->addSpacing(6);
  loginLabel = caption(content, loc("btn_login"));
  layout->addWidget(loginLabel);
  auto* autoRow = new QHBoxLayout();
  loginAutoCheckBox = new PrivacyCheckBox(content);
  loginAutoCheckLabel = caption(content, loc("Log me in automatically"));
  loginAutoCheckLabel->setCursor(Qt::PointingHandCursor);
  loginAutoCheckLabel->installEventFilter(this);
  autoRow->addWidget(loginAutoCheckBox);
  autoRow->addWidget(loginAutoCheckLabel, 1);
  layout->addLayout(autoRow);

  layout->addSpacing(6);
  // The idle choice stands beside its title, the explanation below both.
  auto* autoLogoutRow = new QHBoxLayout();
  autoLogoutTopLabel = caption(content, loc("Auto Logout"));
  autoLogoutRow->addWidget(autoLogoutTopLabel, 1);
  layout->addLayout(autoLogoutRow);
  autoLogoutLabel = caption(
      content, loc("Brisvane will be automatically logged out after the computer has been idle for a period of time"));
  widgetcolors::setTextColor(autoLogoutLabel, palette::secondaryText());
  layout->addWidget(autoLogoutLabel);
  autoLogoutSettingContentView = new QPushButton(content);
  autoLogoutSettingContentView->setCursor(Qt::PointingHandCursor);
  autoLogoutSettingContentView->setFixedSize(180, 32);
  autoLogoutSettingContentView->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid #" DNMR_HEX_SECONDARY_TEXT
                                                             "; border-radius: 8px; background: transparent; }"));
  auto* idleBox = new QHBoxLayout(autoLogoutSettingContentView);
  idleBox->setContentsMargins(10, 0, 8, 0);
  autoLogoutSettingLabel = caption(autoLogoutSettingContentView, QString());
  autoLogoutSettingLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* arrow = new QLabel(autoLogoutSettingContentView);
  arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
  const QImage arrowImage = StyleUtil::getImageByName(QStringLiteral("icon_sign_arrowdown"), palette::mainText());
  if (!arrowImage.isNull())
    arrow->setPixmap(QPixmap::fromImage(arrowImage).scaled(14, 14, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  idleBox->addWidget(autoLogoutSettingLabel, 1);
  idleBox->addWidget(arrow);
  autoLogoutRow->addWidget(autoLogoutSettingContentView);

  layout->addSpacing(8);
  logoutButton = new CursorButton(content);
  // An account whose display name has not come yet is named by its account name.
  const QString displayName = LoginManager::instance().loginDisplayName();
  logoutButton->setText(loc("Logout from %@")
                            .replace(QStringLiteral("%@"), displayName.isEmpty()
                                                               ? LoginManager::instance().loginAccountName()
                                                               : displayName));
  QFont logoutFont = logoutButton->font();
  logoutFont.setPixelSize(14);
  logoutButton->setFont(logoutFont);
  logoutButton->setStyleSheet(QStringLiteral("QPushButton { color: #" DNMR_HEX_DANGER
                                             "; border: none; background: transparent; text-align: left; }"));
  layout->addWidget(logoutButton, 0, Qt::AlignLeft);
  layout->addStretch(1);

  connect(clearCaremaButton, &QPushButton::clicked, this, [this] { onCameraButton(); });
  connect(nameConfirmButton, &QPushButton::clicked, this, [this] { onNameConfirmButton(); });
  connect(nameCancelButton, &QPushButton::clicked, this, [this] { onNameCancelButton(); });
  connect(bioConfirmButton, &QPushButton::clicked, this, [this] { onBioConfirmButton(); });
  connect(bioCancelButton, &QPushButton::clicked, this, [this] { onBioCancelButton(); });
  connect(loginAutoCheckBox, &QPushButton::clicked, this, [this] { onLoginAutoCheckButton(); });
  connect(autoLogoutSettingContentView, &QPushButton::clicked, this, [this] { onAutoLoginButton(); });
  connect(logoutButton, &QPushButton::clicked, this, [this] { onLogoutButton(); });
}

void SettingAccountViewController::showEvent(QShowEvent* event) {
  DNMRAlertBaseViewController::showEvent(event);
  if (!event->spontaneous()) reloadInfo();
}

bool SettingAccountViewController::eventFilter(QObject* watched, QEvent* event) {
  if (watched == loginAutoCheckLabel && event->type() == QEvent::MouseButtonRelease) {
    loginAutoCheckBox->setChecked(!loginAutoCheckBox->isChecked());
    onLoginAutoCheckButton();
    return true;
  }
  return DNMRAlertBaseViewController::eventFilter(watched, event);
}

void SettingAccountViewController::reloadInfo() {
  LoginManager& login = LoginManager::instance();
  const QString account = login.loginAccountName();
  const QString name = login.loginDisplayName();
  nameAvatarContentView->setViewBackgroundColor(StyleUtil::getAvatarBGColorByAccountName(account));
  if (nameAvatarContentView->nameLabel) nameAvatarContentView->nameLabel->setText(foundation::personInitials(name));
  QPointer<SettingAccountViewController> self(this);
  filetransfer::AvatarLoader::instance().getLoginAvatarImage([self](const QImage& image) {
    platform::DispatchQueue::main()->async([self, image] {
      if (!self || image.isNull()) return;
      self->uploadImageSuccess(image);
    });
  });
  bioInputTextView->setContent(login.loginStatusMessage());
  nameInputView->setContent(name);

  AccountPreferenceManager& prefs = AccountPreferenceManager::instance();
  const QString customId = prefs.getCustomID(account);
  idSubLabel->setText(customId.isEmpty() ? account : customId);
  const QString email = login.loginAccountEmail();
  emailSubLabel->setText(email.isEmpty() ? loc("not set") : email);
  const QString phone = prefs.getPhoneByAccountName(account);
  phoneSubLabel->setText(phone.isEmpty() || phone == QLatin1String("0") ? loc("not set") : phone);
  loginAutoCheckBox->setChecked(login.getAutoLoginEnable());
  autoLogoutSettingLabel->setText(IdleLogout::idelCheck_getCurrentIdleCheckTimeString());
}

int SettingAccountViewController::nameConfirmButtonContentH() const {
  return nameConfirmButtonContentView->maximumHeight();
}

int SettingAccountViewController::bioConfirmButtonContentH() const {
  return bioConfirmButtonContentView->maximumHeight();
}

void SettingAccountViewController::setNameButtonsOpen(bool open) {
  nameCancelButton->setVisible(open);
  nameConfirmButton->setVisible(open);
  nameConfirmButtonContentView->setFixedHeight(open ? kButtonRowOpen : 0);
  // A closed row takes no room, not even the layout's spacing around it.
  nameConfirmButtonContentView->setVisible(open);
}

void SettingAccountViewController::setBioButtonsOpen(bool open) {
  bioConfirmButtonContentView->setFixedHeight(open ? kButtonRowOpen : 0);
  bioConfirmButtonContentView->setVisible(open);
}

void SettingAccountViewController::onNameConfirmButton() {
  const QString text = nameInputView->getContent();
  if (text == LoginManager::instance().loginDisplayName()) {
    setNameButtonsOpen(false);
    nameInputView->endEditing();
    return;
  }
  if (text.isEmpty()) return;
  QPointer<SettingAccountViewController> self(this);
  model_->doSetName(text, [self] {
    if (!self) return;
    self->setNameButtonsOpen(false);
    self->reloadInfo();
    self->nameInputView->endEditing();
  });
}

void SettingAccountViewController::onNameCancelButton() {
  nameInputView->endEditing();
  setNameButtonsOpen(false);
  reloadInfo();
}

void SettingAccountViewController::onBioConfirmButton() {
  const QString text = bioInputTextView->getContent();
  if (text == LoginManager::instance().loginStatusMessage()) {
    setBioButtonsOpen(false);
    bioInputTextView->endEditing();
    return;
  }
  QPointer<SettingAccountViewController> self(this);
  model_->doSetBio(text, [self] {
    if (!self) return;
    self->setBioButtonsOpen(false);
    self->bioInputTextView->endEditing();
    self->reloadInfo();
  });
}

void SettingAccountViewController::onBioCancelButton() {
  bioInputTextView->endEditing();
  setBioButtonsOpen(false);
  reloadInfo();
}

void SettingAccountViewController::onLoginAutoCheckButton() {
  LoginManager::instance().setAutoLoginEnable(loginAutoCheckBox->isChecked());
}

QMenu* SettingAccountViewController::onAutoLoginButton() {
  auto* menu = new QMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  for (int seconds : kIdleChoices) {
    QAction* action = menu->addAction(IdleLogout::idelCheck_getIdleCheckTimeString(seconds));
    action->setData(seconds);
    connect(action, &QAction::triggered, this, [this, seconds] { onIdleMenu(seconds); });
  }
  menu->popup(QCursor::pos());
  return menu;
}

void SettingAccountViewController::onIdleMenu(int seconds) {
  IdleLogout::idleCheck_setIdeleCheckTime(seconds);
  reloadInfo();
}

void SettingAccountViewController::onCameraButton() {
  auto* dialog = new QFileDialog(this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setLabelText(QFileDialog::Accept, loc("btn_select"));
  dialog->setNameFilter(QStringLiteral("Images (*.jpg *.jpeg *.png *.bmp *.tif *.tiff)"));
  QPointer<SettingAccountViewController> self(this);
  connect(dialog, &QFileDialog::fileSelected, this, [self](const QString& path) {
    if (!self) return;
    const QImage image = foundation::readPictureFile(path);
    if (!image.isNull()) self->openCropImageWindow(image);
  });
  dialog->open();
}

void SettingAccountViewController::openCropImageWindow(const QImage& image) {
  QPointer<SettingAccountViewController> self(this);
  cropimagewindow::open(this, image, 0, [self](const QImage& cropped) {
    if (self) self->uploadImageSuccess(cropped);
  });
}

void SettingAccountViewController::uploadImageSuccess(const QImage& image) {
  const QImage round = StyleUtil::getResizeImageScaleCenter(image, QSizeF(kAvatarSide, kAvatarSide));
  QPixmap shown(kAvatarSide, kAvatarSide);
  shown.fill(Qt::transparent);
  QPainter painter(&shown);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath circle;
  circle.addEllipse(QRectF(0, 0, kAvatarSide, kAvatarSide));
  painter.setClipPath(circle);
  painter.drawImage(QPointF((kAvatarSide - round.width()) / 2.0, (kAvatarSide - round.height()) / 2.0), round);
  painter.end();
  avatarImageView->setPixmap(shown);
  nameAvatarContentView->hide();
}

QMenu* SettingAccountViewController::showCopyIdMenu(IMTableCellBottomLabel* label) {
  if (!label || label->text().isEmpty() || label->text() == loc("not set")) return nullptr;
  auto* menu = new QMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  QAction* copy = menu->addAction(loc("item_msg_copy"));
  QPointer<IMTableCellBottomLabel> target(label);
  connect(copy, &QAction::triggered, this, [this, target] {
    if (target) onIdCopy(target);
  });
  menu->popup(QCursor::pos());
  return menu;
}

void SettingAccountViewController::onIdCopy(IMTableCellBottomLabel* label) {
  const QString account = LoginManager::instance().loginAccountName();
  QString text;
  if (label == idSubLabel) {
    const QString customId = AccountPreferenceManager::instance().getCustomID(account);
    text = customId.isEmpty() ? account : customId;
  } else if (label == emailSubLabel) {
    text = LoginManager::instance().loginAccountEmail();
  } else if (label == phoneSubLabel) {
    // The phone's Copy item puts the number there too, as the menu offers it.
    text = AccountPreferenceManager::instance().getPhoneByAccountName(account);
  }
  QApplication::clipboard()->clear();
  if (!text.isEmpty()) QApplication::clipboard()->setText(text);
}

void SettingAccountViewController::onLogoutButton() {
  platform::NotificationCenter::defaultCenter().post(foundation::kPopupLogoutNotification);
}

void SettingAccountViewController::showLimitToast() {
  auto* toast = new ToastTipView(QRect((width() - 205) / 2, (height() - 48) / 2, 205, 48), this);
  toast->setupUI(loc("The word limit has been reached"), ToastTipView::iconTypeInfo());
  toast->show();
  toast->raise();
}
