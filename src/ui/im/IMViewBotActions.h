#pragma once
// What the one-to-one chat view does with a bot's action: a button under a bot's text message,
// or the tap action of a bot's full-display picture. Only the actions of a bot or an official
// account are honoured; those of anyone else are logged and dropped. By the action's "type":
// "postback" sends the button's "label" as the text with {"data": the action's "data"} as its
// postback; "open_text_input" asks for a text in a small dialog titled with the label and sends
// what was typed (nothing for an empty text) with the same postback; "uri" shows the address and
// opens it, once the user agrees, through the checked link path (web pages only). Other types do
// nothing.
//
// GUI thread only; sending and opening do not wait.
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>

class Contact;
class CustomTittleWindowController;
class IMViewController;

class IMViewBotActions : public QObject {
  Q_OBJECT

 public:
  static inline const QString kOpenLinkConfirmKey = QStringLiteral("bot_open_link_confirm");
  static constexpr int kInputTextWindowMinWidth = 500;
  static constexpr int kInputTextWindowMinHeight = 662;

  explicit IMViewBotActions(IMViewController& vc);
  ~IMViewBotActions() override;

  // Whether a sender's buttons and tap actions count: bots and official accounts only.
  static bool honoursBotActions(const Contact* sender);

  void onBotAction(const QJsonObject& action);
  // Closes the text dialog's window, which ends its modal run.
  void closeInputTextWC();
  // The text dialog's window while it is open.
  QPointer<CustomTittleWindowController> inputTextWC;

 private:
  void sendPostback(const QString& text, const QJsonValue& data);
  void openInputText(const QString& title, const QJsonValue& data);
  void confirmAndOpen(const QString& uri);

  IMViewController& vc_;
};
