/*
 * Shows the two invite settings of a group: a switch for joining by link or QR code, and a row
 * that renews the link. setGroupInfo gives the page a model for the group, and the switch is drawn
 * from that model's state. Clicks ask the model for a change, after a question where the current
 * link would stop working. The switch is redrawn when the model calls updateAdminLevel, not at the
 * click.
 */
#include "ui/anongroup/link/AnonymousGroupMemberPermissionViewController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "core/anongroup/AnonymousGroupAddModel.h"
#include "core/foundation/BundleEx.h"
#include "core/groups/GroupInfo.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/WidgetColors.h"

namespace {

const QString kSwitchOn = QStringLiteral("icon_login_radiobutton_on");
const QString kSwitchOff = QStringLiteral("icon_sign_radiobutton_off");
const QString kLinkTitleKey = QStringLiteral("Invite by link or by QR code");
const QString kRefreshTitleKey = QStringLiteral("Update Invite Link");
const QString kCloseQuestionKey = QStringLiteral(
    "Are you sure you want to close? If you close the link, no one will be able to use the current link or QR code.");
const QString kRenewQuestionKey = QStringLiteral(
    "Are you sure you want to update the invite link? If you update the link, no one will be able to use the current "
    "link or QR code.");
constexpr int kRowHeight = 44;
constexpr int kSwitchSize = 20;

QLabel* rowLabel(QWidget* parent, const QString& key) {
  auto* label = new QLabel(foundation::localized(key), parent);
  QFont font = label->font();
  font.setPixelSize(16);
  label->setFont(font);
  widgetcolors::setTextColor(label, palette::mainText());
  return label;
}

// A row whose whole area is one transparent button laid over its content: the title, then
// whatever the row adds to its layout.
class CoveredRow : public QWidget {
 public:
  CoveredRow(QWidget* parent, const QString& titleKey) : QWidget(parent) {
    cover = new CursorButton(this);
    cover->setFlat(true);
    cover->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    setFixedHeight(kRowHeight);
    rowLayout = new QHBoxLayout(this);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    label = rowLabel(this, titleKey);
    rowLayout->addWidget(label, 1);
  }
  QPushButton* cover = nullptr;
  QHBoxLayout* rowLayout = nullptr;
  QLabel* label = nullptr;

 protected:
  // The cover is not in the layout, so it has to follow the row's size by hand. It was created
  // before the label and whatever the row adds later, which would lie above it; raising it lets
  // the whole row take the click.
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    cover->setGeometry(rect());
    cover->raise();
  }
};

}  // namespace

AnonymousGroupMemberPermissionViewController::AnonymousGroupMemberPermissionViewController(QWidget* parent)
    : DNMRAlertBaseViewController(parent) {
  customUI();
}

AnonymousGroupMemberPermissionViewController::~AnonymousGroupMemberPermissionViewController() = default;

void AnonymousGroupMemberPermissionViewController::customUI() {
  widgetcolors::setBackground(this, palette::windowBackground());
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 8, 16, 8);
  layout->setSpacing(0);

  auto* linkRow = new CoveredRow(this, kLinkTitleKey);
  linkContentView = linkRow;
  linkLabel = linkRow->label;
  linkCheckImageView = new QLabel(linkRow);
  linkCheckImageView->setFixedSize(kSwitchSize, kSwitchSize);
  linkRow->rowLayout->addWidget(linkCheckImageView);
  // The page connects to the row's cover button, so a click on the title or on the switch picture
  // counts as well.
  linkButton = linkRow->cover;
  layout->addWidget(linkRow);

  auto* refreshRow = new CoveredRow(this, kRefreshTitleKey);
  refreshContentView = refreshRow;
  refreshLabel = refreshRow->label;
  refreshButton = refreshRow->cover;
  layout->addWidget(refreshRow);
  layout->addStretch(1);

  connect(linkButton, &QPushButton::clicked, this, &AnonymousGroupMemberPermissionViewController::onLinkButton);
  connect(refreshButton, &QPushButton::clicked, this, &AnonymousGroupMemberPermissionViewController::onRefreshButton);
  // No model exists yet, so this first drawing shows the switch off.
  updateStatus();
}

// Every call makes a new model for the given group. The old one is a child of the page and would
// otherwise live as long as the page does; deleteLater removes it once control is back in the
// event loop.
void AnonymousGroupMemberPermissionViewController::setGroupInfo(const std::shared_ptr<GroupInfo>& group) {
  groupInfo_ = group;
  if (model_) model_->deleteLater();
  auto* model = new AnonymousGroupAddModel(this);
  // The group is set before updateStatus below asks the model for the invite state.
  model->groupInfo = group;
  QPointer<AnonymousGroupMemberPermissionViewController> self(this);
  model->setErrorAlert([self](const QString& text) {
    if (self) self->showAlert(text);
  });
  // Redraws from whatever model_ is at that moment, so a late call from a replaced model still
  // shows the state of the current group.
  model->updateAdminLevel = [self] {
    if (self) self->updateStatus();
  };
  model_ = model;
  updateStatus();
}

// Before setGroupInfo, or once the model has gone, the link counts as closed.
bool AnonymousGroupMemberPermissionViewController::qrCodeInvite() const {
  return model_ && model_->qrCodeInvite();
}

void AnonymousGroupMemberPermissionViewController::updateStatus() {
  // The name is kept in a member, so the state drawn last can be told without comparing pictures.
  switchImageName_ = qrCodeInvite() ? kSwitchOn : kSwitchOff;
  const QImage image = StyleUtil::getImageByName(switchImageName_);
  linkCheckImageView->setPixmap(
      image.isNull()
          ? QPixmap()
          : QPixmap::fromImage(image).scaled(kSwitchSize, kSwitchSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// Works out the new level from the record's present one and leaves the sending to the model;
// neither the record nor the switch is changed here. Writing the link bit as L and the other bits
// as A, opening turns A into A|L and closing turns A|L back into A. Repeating either gives the
// same value.
void AnonymousGroupMemberPermissionViewController::writeLinkBit(bool open) {
  if (!model_ || !groupInfo_) return;
  // Only the link bit changes; every other permission bit goes back as it is.
  const qint64 bits = open ? (groupInfo_->member_admin_level | anongroup::kQRCodeInviteBit)
                           : (groupInfo_->member_admin_level & ~anongroup::kQRCodeInviteBit);
  model_->writeAdminLevel(bits);
}

// Opening takes nothing away from anyone and is written at once; closing makes the current link
// and QR code useless, so it is asked first. The direction comes from the model's state, not from
// the picture.
void AnonymousGroupMemberPermissionViewController::onLinkButton() {
  if (!qrCodeInvite()) {
    writeLinkBit(true);
    return;
  }
  QPointer<AnonymousGroupMemberPermissionViewController> self(this);
  showConfirm(foundation::localized(kCloseQuestionKey), false, [self](PopupAlertViewController*, qint32 index) {
    // Index 0 is the answer that goes ahead; any other leaves the link open. The page may have
    // gone by the time the question is answered, hence the weak pointer.
    if (self && index == 0) self->writeLinkBit(false);
  });
}

// Renewing also ends the use of the current link, so it too waits for answer 0.
void AnonymousGroupMemberPermissionViewController::onRefreshButton() {
  QPointer<AnonymousGroupMemberPermissionViewController> self(this);
  showConfirm(foundation::localized(kRenewQuestionKey), false, [self](PopupAlertViewController*, qint32 index) {
    // The model is looked up when the answer arrives, as it can be replaced or gone while the
    // question is open.
    if (self && index == 0 && self->model_) self->model_->doUpdateQRcodeLink();
  });
}
