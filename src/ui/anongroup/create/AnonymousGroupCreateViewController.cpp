#include "ui/anongroup/create/AnonymousGroupCreateViewController.h"

#include <QBuffer>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "core/anongroup/AnonymousGroupAddModel.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/NotificationNames.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/NotificationCenter.h"
#include "ui/anongroup/create/AnonymousGroupCreateLater.h"
#include "ui/anongroup/create/AnonymousGroupCreatePhotoView.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/ClickRow.h"
#include "ui/foundation/ImagePicker.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/groupmanage/management/CreatingGroupManagementWindow.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace {

QString L(const char* key) {
  return foundation::localized(QString::fromUtf8(key));
}

QString hex(const char* value) {
  return StyleUtil::colorWithHex(QString::fromUtf8(value)).name(QColor::HexArgb);
}

QLabel* titleLabel(const QString& text, QWidget* parent) {
  auto* view = new QLabel(text, parent);
  view->setStyleSheet(QStringLiteral("color: %1; font-size: 14px;").arg(hex("03071A")));
  return view;
}

// A framed input box as the settings inputs look.
QWidget* inputBox(QWidget* input, QWidget* parent) {
  auto* box = new QWidget(parent);
  box->setObjectName(QStringLiteral("inputBox"));
  box->setAttribute(Qt::WA_StyledBackground, true);
  box->setStyleSheet(QStringLiteral("#inputBox { background: %1; border-radius: 8px; }").arg(hex("F0F1F7")));
  auto* layout = new QHBoxLayout(box);
  layout->setContentsMargins(12, 6, 12, 6);
  layout->addWidget(input);
  input->setParent(box);
  return box;
}

QLineEdit* lineInput(int limit, const QString& placeholder) {
  auto* input = new QLineEdit;
  input->setFrame(false);
  input->setMaxLength(limit);
  input->setPlaceholderText(placeholder);
  input->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; font-size: 14px; }"));
  return input;
}

using foundation::ClickRow;

AnonymousGroupCreateViewController::ImageFileChooser& fileChooser() {
  static AnonymousGroupCreateViewController::ImageFileChooser chooser;
  return chooser;
}

}  // namespace

void AnonymousGroupCreateViewController::setImageFileChooserForTesting(ImageFileChooser chooser) {
  fileChooser() = std::move(chooser);
}

AnonymousGroupCreateViewController::AnonymousGroupCreateViewController(QWidget* parent)
    : DNMRAlertBaseViewController(parent) {
  setObjectName(QStringLiteral("AnonymousGroupCreateViewController"));
  messageDeleteTime_ = 0;
  model_ = new AnonymousGroupAddModel(this);
  QPointer<AnonymousGroupCreateViewController> weakSelf(this);
  model_->setErrorAlert([weakSelf](const QString& text) {
    if (weakSelf) weakSelf->didFail(text);
  });
  model_->createSuccess = [weakSelf] {
    if (weakSelf) weakSelf->didCreate();
  };

  resize(420, 560);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  buildFirstPage();
  buildSecondPage();
  layout->addWidget(firstPage_, 1);
  layout->addWidget(secondPage_, 1);
  buildButtons();
  setPageIndex(0);
}

AnonymousGroupCreateViewController::~AnonymousGroupCreateViewController() {
  if (groupManagementWindowController_) groupManagementWindowController_->closeWindow();
  delete groupManagementWindowController_.data();
}

void AnonymousGroupCreateViewController::buildFirstPage() {
  firstPage_ = new QWidget(this);
  auto* root = new QVBoxLayout(firstPage_);
  root->setContentsMargins(24, 24, 24, 12);
  root->setSpacing(10);
  groupAvatarView_ = new AnonymousGroupCreatePhotoView(firstPage_);
  connect(groupAvatarView_, &AnonymousGroupCreatePhotoView::cameraClicked, this,
          &AnonymousGroupCreateViewController::onGroupAvatarBtn);
  root->addWidget(groupAvatarView_, 0, Qt::AlignHCenter);

  root->addWidget(titleLabel(L("Secret Chat Name"), firstPage_));
  groupNameInput_ = lineInput(kNameLimit, QString());
  root->addWidget(inputBox(groupNameInput_, firstPage_));
  connect(groupNameInput_, &QLineEdit::textChanged, this, [this] { checkNextButton(); });
  // Enter in the name moves on to the description.
  connect(groupNameInput_, &QLineEdit::returnPressed, this, [this] {
    groupNameInput_->clearFocus();
    groupDescInput_->setFocus();
  });

  root->addWidget(titleLabel(L("Secret Chat Description"), firstPage_));
  groupDescInput_ = new QPlainTextEdit;
  groupDescInput_->setFrameShape(QFrame::NoFrame);
  groupDescInput_->setFixedHeight(96);
  groupDescInput_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; font-size: 14px; }"));
  connect(groupDescInput_, &QPlainTextEdit::textChanged, this, [this] {
    const QString text = groupDescInput_->toPlainText();
    if (text.size() <= kDescriptionLimit) return;
    const QSignalBlocker blocker(groupDescInput_);
    groupDescInput_->setPlainText(text.left(kDescriptionLimit));
    groupDescInput_->moveCursor(QTextCursor::End);
  });
  root->addWidget(inputBox(groupDescInput_, firstPage_));
  root->addStretch(1);
}

void AnonymousGroupCreateViewController::buildSecondPage() {
  secondPage_ = new QWidget(this);
  auto* root = new QVBoxLayout(secondPage_);
  root->setContentsMargins(24, 24, 24, 12);
  root->setSpacing(12);
  userAvatarView_ = new AnonymousGroupCreatePhotoView(secondPage_);
  connect(userAvatarView_, &AnonymousGroupCreatePhotoView::cameraClicked, this,
          &AnonymousGroupCreateViewController::onUserAvatarBtn);
  root->addWidget(userAvatarView_, 0, Qt::AlignHCenter);
  nickNameInput_ = lineInput(kNicknameLimit, L("Enter nickname"));
  root->addWidget(inputBox(nickNameInput_, secondPage_));
  connect(nickNameInput_, &QLineEdit::textChanged, this, [this] { checkNextButton(); });

  groupManagementButton_ = new ClickRow(secondPage_, [this] { onGroupManagementButton(); });
  groupManagementButton_->setObjectName(QStringLiteral("groupManagementContentView"));
  groupManagementButton_->setAttribute(Qt::WA_StyledBackground, true);
  groupManagementButton_->setStyleSheet(
      QStringLiteral("#groupManagementContentView { background: %1; border-radius: 8px; }").arg(hex("fafafa")));
  auto* row = new QHBoxLayout(groupManagementButton_);
  row->setContentsMargins(12, 10, 12, 10);
  groupManagementLabel_ = new QLabel(L("Group Management"), groupManagementButton_);
  QFont bold = groupManagementLabel_->font();
  bold.setBold(true);
  bold.setPixelSize(15);
  groupManagementLabel_->setFont(bold);
  auto* arrow = new QLabel(groupManagementButton_);
  arrow->setPixmap(QPixmap::fromImage(StyleUtil::getImageByName(QStringLiteral("icon_sign_arrowright"))));
  row->addWidget(groupManagementLabel_, 1);
  row->addWidget(arrow);
  root->addWidget(groupManagementButton_);
  root->addStretch(1);
}

void AnonymousGroupCreateViewController::buildButtons() {
  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(24, 8, 24, 20);
  bar->setSpacing(12);
  previousBtn_ = new BVStyleButton(this);
  previousBtn_->setupStyle(1);
  previousBtn_->setFixedHeight(40);
  nextBtn_ = new BVStyleButton(this);
  nextBtn_->setupStyle(2);
  nextBtn_->setFixedHeight(40);
  connect(previousBtn_, &QAbstractButton::clicked, this, &AnonymousGroupCreateViewController::onPreviousBtn);
  connect(nextBtn_, &QAbstractButton::clicked, this, &AnonymousGroupCreateViewController::onNextBtn);
  bar->addWidget(previousBtn_, 1);
  bar->addWidget(nextBtn_, 1);
  static_cast<QVBoxLayout*>(layout())->addLayout(bar);
}

void AnonymousGroupCreateViewController::setPageIndex(qint64 index) {
  pageIndex_ = index;
  updatePage();
}

void AnonymousGroupCreateViewController::updatePage() {
  const bool first = pageIndex_ == 0;
  firstPage_->setVisible(first);
  secondPage_->setVisible(!first);
  previousBtn_->setupTitle(first ? L("btn_cancel") : L("Previous Step"));
  nextBtn_->setupTitle(first ? L("Next Step") : L("btn_create"));
  checkNextButton();
}

void AnonymousGroupCreateViewController::checkNextButton() {
  const QLineEdit* field = pageIndex_ == 0 ? groupNameInput_ : nickNameInput_;
  // While a creation runs the create button waits for its answer.
  nextBtn_->setEnabled(!field->text().isEmpty() && !(pageIndex_ == 1 && creating_));
  nextBtn_->setupTitle(nextBtn_->text());
}

void AnonymousGroupCreateViewController::onNextBtn() {
  if (pageIndex_ == 0) {
    if (groupNameInput_->text().isEmpty()) return showAlert(QStringLiteral("Group name cannot be empty"));
    return setPageIndex(1);
  }
  if (nickNameInput_->text().isEmpty()) return showAlert(QStringLiteral("Nickname cannot be empty"));
  if (groupNameInput_->text().isEmpty() || creating_) return;
  createGroup();
}

void AnonymousGroupCreateViewController::createGroup() {
  creating_ = true;
  checkNextButton();
  model_->createGroup(groupNameInput_->text(), groupDescInput_->toPlainText(), messageDeleteTime_,
                      nickNameInput_->text(), userImgData_.value_or(QByteArray()), groupImgData_.value_or(QByteArray()),
                      backgroundData(), QVariant());
}

QByteArray AnonymousGroupCreateViewController::backgroundData() const {
  if (backgroundImage_.isNull()) return {};
  // The background goes as chosen: TIFF, unscaled.
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  if (!backgroundImage_.save(&buffer, "TIFF")) {
    DLogWarn("createAnonymousGroup: the background could not be encoded");
    return {};
  }
  return data;
}

void AnonymousGroupCreateViewController::didFail(const QString& text) {
  creating_ = false;
  checkNextButton();
  showAlert(text);
}

void AnonymousGroupCreateViewController::didCreate() {
  creating_ = false;
  // The settings go once the group exists; the window does not wait for them.
  anongroupcreate::applyToCreatedGroup(choices_, [](const QString& errors) {
    if (errors.isNull()) return;
    platform::NotificationCenter::defaultCenter().post(foundation::kPopupNormalAlertNotification, QVariant(),
                                                       {{QStringLiteral("msg"), errors}});
  });
  closeSelf();
}

void AnonymousGroupCreateViewController::onPreviousBtn() {
  if (pageIndex_ == 1) return setPageIndex(0);
  closeSelf();
}

void AnonymousGroupCreateViewController::closeSelf() {
  if (groupManagementWindowController_) groupManagementWindowController_->closeWindow();
  if (QWidget* host = window(); host && host != this) host->close();
  if (closeWindowCompletion) closeWindowCompletion();
}

void AnonymousGroupCreateViewController::groupBanAllMemberChange(bool banAll) {
  choices_.banAll = banAll;
  switchChat_ = !banAll;
}

// ---- Photos ----

void AnonymousGroupCreateViewController::onGroupAvatarBtn() {
  goSelectImage();
}

void AnonymousGroupCreateViewController::onUserAvatarBtn() {
  goSelectImage();
}

void AnonymousGroupCreateViewController::goSelectImage() {
  imagepicker::chooseAndCrop(*this, fileChooser(), anongroupcreatelater::later().cropImage, "createAnonymousGroup",
                             &AnonymousGroupCreateViewController::uploadImageSuccess);
}

void AnonymousGroupCreateViewController::uploadImageSuccess(const QImage& image) {
  if (image.isNull()) return;
  const std::optional<QByteArray> data = DNMRMediaFileManager::compressAndResizeImage(image, 2);
  if (!data) return;
  if (pageIndex_ == 0) {
    groupImgData_ = *data;
    groupAvatarView_->setImage(image);
  } else {
    userImgData_ = *data;
    userAvatarView_->setImage(image);
  }
}

// ---- Group-management pane ----

void AnonymousGroupCreateViewController::onGroupManagementButton() {
  creatinggroupmanagement::show(this, this, groupManagementWindowController_, groupManagementVC_, false,
                                kGroupManagementHeight);
}
