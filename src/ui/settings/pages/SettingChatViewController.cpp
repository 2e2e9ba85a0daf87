/*
 * Builds two exclusive send-key options and one preview check box, and wires each control, with
 * the label beside it, to a handler that stores the choice at once. The handlers end in
 * changeSendMessageType(), which redraws all three controls: the options from bSendByEnter, the
 * preview box from the stored setting.
 */
#include "ui/settings/pages/SettingChatViewController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/foundation/BundleEx.h"
#include "core/settings/InAppSettingManager.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/WidgetColors.h"
#include "ui/settings/pages/SettingPageStyle.h"

using settingspages::ClickLabel;
using settingspages::SettingCheckButton;

SettingChatViewController::SettingChatViewController(QWidget* parent) : QWidget(parent) {
  widgetcolors::setBackground(this, palette::windowBackground());
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(32, 28, 32, 28);
  layout->setSpacing(6);

  messageSentTextField = new QLabel(foundation::localized(QStringLiteral("setting_chat_send_type")), this);
  settingspages::styleHeading(messageSentTextField);
  layout->addWidget(messageSentTextField);
  // Takes the member pointers by reference, so the widgets made here are the ones the connections
  // below and changeSendMessageType() work with.
  const auto option = [&](SettingCheckButton*& button, ClickLabel*& label, const QString& text) {
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    button = new SettingCheckButton(QString(), this);
    // SettingCheckButton makes itself checkable, and each toggle would redraw the image from its
    // own state. Uncheckable, it changes only through showImage(), so pressing the chosen option
    // again leaves it marked.
    button->setCheckable(false);
    label = new ClickLabel(text, this);
    settingspages::styleGrey(label);
    row->addWidget(button);
    row->addWidget(label, 1);
    layout->addLayout(row);
  };
  option(enterButton, enterLabel, QStringLiteral("Enter"));
  option(commandEnterButton, commandEnterLabel, QStringLiteral("Ctrl + Enter"));
  layout->addSpacing(18);

  previewLinkLabel = new QLabel(foundation::localized(QStringLiteral("Preview URL")), this);
  settingspages::styleHeading(previewLinkLabel);
  auto* previewRow = new QHBoxLayout;
  previewRow->setSpacing(6);
  previewLinkCheckButton = new SettingCheckButton(QString(), this);
  previewLinkSubLabel = new ClickLabel(
      foundation::localized(QStringLiteral("When sharing a link in the chatroom, a brief overview of the website "
                                           "will be displayed along with a thumbnail.")),
      this);
  settingspages::styleGrey(previewLinkSubLabel);
  previewRow->addWidget(previewLinkCheckButton, 0, Qt::AlignTop);
  previewRow->addWidget(previewLinkSubLabel, 1);
  layout->addWidget(previewLinkLabel);
  layout->addLayout(previewRow);
  layout->addStretch(1);

  connect(enterButton, &QPushButton::clicked, this, [this] { enterAction(); });
  connect(enterLabel, &ClickLabel::clicked, this, [this] { enterAction(); });
  connect(commandEnterButton, &QPushButton::clicked, this, [this] { commandEnterAction(); });
  connect(commandEnterLabel, &ClickLabel::clicked, this, [this] { commandEnterAction(); });
  connect(previewLinkCheckButton, &QPushButton::clicked, this, [this] { onPreviewLinkButton(); });
  connect(previewLinkSubLabel, &ClickLabel::clicked, this, [this] { onPreviewLinkLabel(); });

  // The flag must be loaded before the first redraw, which would otherwise mark Enter from the
  // member's default whatever is stored.
  bSendByEnter = InAppSettingManager::getEnterToSend();
  changeSendMessageType();
}

void SettingChatViewController::enterAction() {
  bSendByEnter = true;
  InAppSettingManager::setEnterToSend(true);
  changeSendMessageType();
}

void SettingChatViewController::commandEnterAction() {
  bSendByEnter = false;
  InAppSettingManager::setEnterToSend(false);
  changeSendMessageType();
}

// The box has already toggled when clicked arrives, so isChecked() is the new choice.
void SettingChatViewController::onPreviewLinkButton() {
  InAppSettingManager::setShowLinkPreview(previewLinkCheckButton->isChecked());
  changeSendMessageType();
}

void SettingChatViewController::onPreviewLinkLabel() {
  // setChecked() emits toggled but not clicked, so the storing step has to be called by hand. A
  // press while the box is ticked unticks it and stores false.
  previewLinkCheckButton->setChecked(!previewLinkCheckButton->isChecked());
  onPreviewLinkButton();
}

// One flag picks both images, so exactly one option is marked: with false, Enter gets kRadioOff
// and Ctrl + Enter kRadioOn.
void SettingChatViewController::changeSendMessageType() {
  enterButton->showImage(bSendByEnter ? settingspages::kRadioOn : settingspages::kRadioOff);
  commandEnterButton->showImage(bSendByEnter ? settingspages::kRadioOff : settingspages::kRadioOn);
  previewLinkCheckButton->setChecked(InAppSettingManager::getShowLinkPreview());
}
