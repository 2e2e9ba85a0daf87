/*
 * Draws a check box from an image with a transparent button over it, beside a description and
 * under a title. The state lives in sendRead_, and updateCheckImage must follow each change of it,
 * because checkBtn itself is not checkable. A click flips the state and reports it, while
 * setSendRead changes it silently.
 */
#include "ui/settings/rows/ChatroomSettingSendReadCellView.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/foundation/BundleEx.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/Palette.h"
#include "ui/settings/rows/SettingRowLabels.h"

ChatroomSettingSendReadCellView::ChatroomSettingSendReadCellView(QWidget* parent) : DefaultTableCellView(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 8, 24, 0);
  layout->setSpacing(6);
  titleLabel = settingrows::makeLabel(this, 14, DNMR_HEX_MAIN_TEXT);
  layout->addWidget(titleLabel);
  bottomView = new QWidget(this);
  auto* bottom = new QHBoxLayout(bottomView);
  bottom->setContentsMargins(0, 0, 0, 0);
  bottom->setSpacing(8);
  btnView = new QWidget(bottomView);
  btnView->setFixedSize(20, 20);
  btnImgView = new QLabel(btnView);
  btnImgView->setGeometry(0, 0, 20, 20);
  checkBtn = new CursorButton(btnView);
  checkBtn->setFlat(true);
  checkBtn->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
  // Covers the whole 20 by 20 image, so a click anywhere on the picture counts.
  checkBtn->setGeometry(0, 0, 20, 20);
  bottom->addWidget(btnView, 0, Qt::AlignTop);
  descLabel = settingrows::makeLabel(bottomView, 14, DNMR_HEX_SECONDARY_TEXT, true);
  bottom->addWidget(descLabel, 1);
  layout->addWidget(bottomView);
  // Default texts for the read-receipt kind; an owner that changes type has to set matching texts
  // too, since type does not affect them.
  setTitle(foundation::localized(QStringLiteral("item_send_read_receipts")));
  setDescript(foundation::localized(QStringLiteral("desc_send_read_receipts")));
  updateCheckImage();
  connect(checkBtn, &QPushButton::clicked, this, [this] { onCheckBtn(); });
}

void ChatroomSettingSendReadCellView::setTitle(const QString& title) {
  title_ = title;
  titleLabel->setText(title);
}

void ChatroomSettingSendReadCellView::setDescript(const QString& descript) {
  descript_ = descript;
  descLabel->setText(descript);
}

void ChatroomSettingSendReadCellView::setSendRead(bool on) {
  // No callback here, so the owner can load a stored state without being told of a change.
  sendRead_ = on;
  updateCheckImage();
}

void ChatroomSettingSendReadCellView::onCheckBtn() {
  sendRead_ = !sendRead_;
  updateCheckImage();
  // Runs last, so sendRead() already gives the new state inside the handler. With the default
  // type, clicking an empty box reports 1 and true.
  if (chatroomSettingSwitchDidChange) chatroomSettingSwitchDidChange(type, sendRead_);
}

void ChatroomSettingSendReadCellView::setContentBottom(int points) {
  // Starts from the current margins, so only the bottom one changes and the 24, 8, 24 set in the
  // constructor stay.
  QMargins margins = layout()->contentsMargins();
  margins.setBottom(points);
  layout()->setContentsMargins(margins);
}

void ChatroomSettingSendReadCellView::updateCheckImage() {
  settingrows::showImage(btnImgView, sendRead_ ? QStringLiteral("button_control_checkbox_on")
                                               : QStringLiteral("button_control_checkbox_off"));
}
