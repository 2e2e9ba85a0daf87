/*
 * Shows a time length in a framed box and reports a click on that box to the owner. The frame
 * holds a label and an arrow, with a transparent button above them that takes the click.
 * updateTimeLabelWithInterval decides what the frame and the line below it say, and it depends on
 * isSetFreqeuency, so that flag has to be set before the call.
 */
#include "ui/settings/rows/ChatroomSettingKeepChatHistoryCellView.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/foundation/BundleEx.h"
#include "core/foundation/MiscUtil.h"
#include "ui/foundation/CursorButton.h"
#include "ui/settings/rows/SettingRowLabels.h"

ChatroomSettingKeepChatHistoryCellView::ChatroomSettingKeepChatHistoryCellView(QWidget* parent)
    : DefaultTableCellView(parent) {
  const settingrows::TextRow row = settingrows::makeTextRow(this, false);
  contentView = row.contentView;
  QHBoxLayout* layout = row.layout;
  titleLabel = row.title;
  descLabel = row.detail;

  auto* timeColumn = new QVBoxLayout();
  timeColumn->setSpacing(2);
  timeBtnView = new QWidget(contentView);
  // The name lets the style sheet select this widget alone, so the labels inside do not get a
  // frame of their own.
  timeBtnView->setObjectName(QStringLiteral("timeBtnView"));
  timeBtnView->setAttribute(Qt::WA_StyledBackground);
  timeBtnView->setStyleSheet(
      QStringLiteral("#timeBtnView { border: 1px solid #B4B8CC; border-radius: 8px; background: transparent; }"));
  timeBtnView->setFixedSize(150, 32);
  auto* box = new QHBoxLayout(timeBtnView);
  box->setContentsMargins(10, 0, 8, 0);
  timeLabel = settingrows::makeLabel(timeBtnView, 14, "03071a");
  box->addWidget(timeLabel, 1);
  arrowImgView = new QLabel(timeBtnView);
  arrowImgView->setFixedSize(16, 16);
  settingrows::showImage(arrowImgView, QStringLiteral("icon_sign_arrowdown"));
  box->addWidget(arrowImgView);
  // A transparent click area over the whole box.
  timeBtn = new CursorButton(timeBtnView);
  timeBtn->setFlat(true);
  timeBtn->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
  // The button is outside the box layout, so its size must be kept equal to the fixed size of
  // timeBtnView.
  timeBtn->setGeometry(0, 0, 150, 32);
  timeBtn->raise();
  timeColumn->addWidget(timeBtnView);
  customTimeLabel = settingrows::makeLabel(contentView, 12, "8D92A6");
  customTimeLabel->setAlignment(Qt::AlignCenter);
  timeColumn->addWidget(customTimeLabel);
  timeColumn->addStretch(1);
  layout->addLayout(timeColumn);
  connect(timeBtn, &QPushButton::clicked, this, [this] { onTimeBtn(); });
}

void ChatroomSettingKeepChatHistoryCellView::prepareForReuse() {
  // isAnonymous, the handler and the button's tag are not reset here.
  isSetFreqeuency = false;
  titleLabel->clear();
  descLabel->clear();
  customTimeLabel->clear();
  timeLabel->clear();
}

void ChatroomSettingKeepChatHistoryCellView::updateTimeLabelWithInterval(qint64 seconds) {
  const QString text = MiscUtil::convertTimerStringByTimeInterval(static_cast<double>(seconds));
  if (text.isEmpty()) return;
  if (isSetFreqeuency) {
    // The never value is recognized by its localized text, so this relies on the converter using
    // the same string.
    timeLabel->setText(text == foundation::localized(QStringLiteral("msg_do_not_delete"))
                           ? foundation::localized(QStringLiteral("Unlimited"))
                           : text);
    // The second line is left untouched for a frequency row; prepareForReuse is what empties it.
    return;
  }
  if (MiscUtil::isTimerNotCustom(static_cast<double>(seconds))) {
    timeLabel->setText(text);
    // Clears the exact length that an earlier custom value may have left.
    customTimeLabel->clear();
  } else {
    timeLabel->setText(foundation::localized(QStringLiteral("custom")));
    customTimeLabel->setText(text);
  }
}

void ChatroomSettingKeepChatHistoryCellView::onTimeBtn() {
  // Passing the button itself lets the handler read its tag.
  if (chatroomSettingTimeButtonDidClick) chatroomSettingTimeButtonDidClick(timeBtn);
}

void ChatroomSettingKeepChatHistoryCellView::setContentBottom(int points) {
  QMargins margins = layout()->contentsMargins();
  margins.setBottom(points);
  layout()->setContentsMargins(margins);
}
