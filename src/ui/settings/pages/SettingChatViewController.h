#pragma once
// The chat page of the settings window: which key sends a message (Enter, or Ctrl and Enter) and
// whether links get a preview card. Both are installation-wide and stored as soon as they are
// clicked; the input reads the send key at every Enter and the chat views the preview switch at
// every text row. GUI thread.
#include <QWidget>

class QLabel;

namespace settingspages {
class ClickLabel;
class SettingCheckButton;
}  // namespace settingspages

class SettingChatViewController : public QWidget {
  Q_OBJECT

 public:
  explicit SettingChatViewController(QWidget* parent = nullptr);

  void enterAction();
  void commandEnterAction();
  void onPreviewLinkButton();
  // A click on the explanation line flips the switch.
  void onPreviewLinkLabel();
  // Marks the send-key option and shows the stored preview switch.
  void changeSendMessageType();

  bool bSendByEnter = true;
  QLabel* messageSentTextField = nullptr;
  settingspages::SettingCheckButton* enterButton = nullptr;
  settingspages::ClickLabel* enterLabel = nullptr;
  settingspages::SettingCheckButton* commandEnterButton = nullptr;
  settingspages::ClickLabel* commandEnterLabel = nullptr;
  QLabel* previewLinkLabel = nullptr;
  settingspages::ClickLabel* previewLinkSubLabel = nullptr;
  settingspages::SettingCheckButton* previewLinkCheckButton = nullptr;
};
