/*
 * Turns the JSON action of a bot's button or picture into a sent message, a text dialog or an
 * opened link. The chat view's messageTextItem reaches onBotAction through botActions(), which
 * checks the peer and then picks a path by "type". The postback and dialog paths both end in
 * sendPostback; the dialog's callback keeps the action's data until a text is typed. inputTextWC
 * tracks the one open dialog window, and openInputText closes an earlier one first.
 */
#include "ui/im/IMViewBotActions.h"

#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/rooms/Contact.h"
#include "core/sending/PersistentIMManager.h"
#include "platform/Format.h"
#include "ui/cells/MessageLinks.h"
#include "ui/chat/InputTextViewController.h"
#include "ui/im/IMViewController.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace {

const QString kType = QStringLiteral("type");
const QString kLabel = QStringLiteral("label");
const QString kData = QStringLiteral("data");
// Serves both as a value of "type" and as the key that holds the address.
const QString kUri = QStringLiteral("uri");

// The address as shown: zero-width spaces after its separators and inside long runs, so that the
// alert wraps it instead of cutting it off. Display only; the address opened is the original.
QString breakableForDisplay(const QString& address) {
  // A separator restarts the count, so only unbroken stretches get extra breaks: 70 letters in a
  // row are broken after the 30th and the 60th.
  constexpr int kLongestRun = 30;
  QString out;
  int run = 0;
  for (const QChar c : address) {
    out.append(c);
    ++run;
    if (c == u'/' || c == u'?' || c == u'&' || c == u'=' || c == u'.' || run >= kLongestRun) {
      out.append(QChar(0x200B));
      run = 0;
    }
  }
  return out;
}

}  // namespace

IMViewBotActions::IMViewBotActions(IMViewController& vc) : vc_(vc) {}

// The window may have closed already, which leaves the pointer null. deleteLater lets calls still
// running in the window finish first.
IMViewBotActions::~IMViewBotActions() {
  if (inputTextWC) inputTextWC->deleteLater();
}

bool IMViewBotActions::honoursBotActions(const Contact* sender) {
  // An unset official flag counts as 0, so such a sender must be a bot to pass.
  return sender && (sender->isBotAccount() || sender->official.value_or(0) == 1);
}

void IMViewBotActions::onBotAction(const QJsonObject& action) {
  const std::shared_ptr<Contact> peer = vc_.peerContact();
  if (!honoursBotActions(peer.get())) {
    DLogWarn("a bot action in a chat with neither a bot nor an official account was dropped");
    return;
  }
  // Missing or non-string values read as empty strings, and an empty type matches no branch.
  const QString type = action.value(kType).toString();
  const QString label = action.value(kLabel).toString();
  if (type == QStringLiteral("postback")) {
    sendPostback(label, action.value(kData));
  } else if (type == QStringLiteral("open_text_input")) {
    openInputText(label, action.value(kData));
  } else if (type == kUri) {
    confirmAndOpen(action.value(kUri).toString());
  }
}

void IMViewBotActions::sendPostback(const QString& text, const QJsonValue& data) {
  const std::shared_ptr<Contact> peer = vc_.peerContact();
  if (!peer) return;
  // An action without "data" gives an undefined value, which QJsonObject does not store, so the
  // postback is then an empty object.
  PersistentIMManager::instance().sendMessagePostbackInfo(text, peer->accountName, QJsonObject{{kData, data}});
}

void IMViewBotActions::openInputText(const QString& title, const QJsonValue& data) {
  closeInputTextWC();
  auto* dialog = new InputTextViewController;
  dialog->setTopTitle(title);
  QPointer<IMViewBotActions> self(this);
  dialog->setSuccessCallback([self, data](const QString& text) {
    if (!self) return;
    // An empty text sends nothing but still closes the dialog.
    if (!text.isEmpty()) self->sendPostback(text, data);
    self->closeInputTextWC();
  });
  dialog->setGiveupCallback([self] {
    if (self) self->closeInputTextWC();
  });
  auto* window = new CustomTittleWindowController(QString(), &vc_);
  window->setObjectName(QStringLiteral("botInputTextWindow"));
  window->setMinimumSize(kInputTextWindowMinWidth, kInputTextWindowMinHeight);
  QObject::connect(window, &CustomTittleWindowController::didCloseWindow, window, [window] { window->deleteLater(); });
  // Set before the modal run starts, so that the dialog's callbacks find the window to close.
  inputTextWC = window;
  vc_.runModalForWindow(window, dialog, false);
}

void IMViewBotActions::closeInputTextWC() {
  if (!inputTextWC) return;
  CustomTittleWindowController* window = inputTextWC;
  // Cleared before the run is ended, so a nested call returns at the first check.
  inputTextWC = nullptr;
  vc_.runModalForWindow(window, nullptr, true);
}

void IMViewBotActions::confirmAndOpen(const QString& uri) {
  // Strict parsing makes a malformed address an invalid URL with an empty scheme, which the test
  // below refuses.
  const QUrl url(uri.trimmed(), QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  // Web pages only, and only what the link path would open.
  if ((scheme != QStringLiteral("http") && scheme != QStringLiteral("https")) ||
      links::checkLink(url) != links::LinkVerdict::Open) {
    DLogWarn("a bot link that is no web page was refused");
    return;
  }
  // User info is left out of the text, since a name placed before the host could pass for the host
  // itself.
  const QString message = platform::stringWithFormat(foundation::localized(kOpenLinkConfirmKey),
                                                     breakableForDisplay(url.toDisplayString(QUrl::RemoveUserInfo)));
  // Captures the checked URL, not the text with its added spaces; any answer other than index 0
  // opens nothing.
  vc_.showConfirm(message, [url](PopupAlertViewController*, qint32 index) {
    if (index == 0) links::openLink(url);
  });
}

// --- The chat view's side ---

IMViewBotActions& IMViewController::botActions() {
  // Created on first use, so a chat without bot actions does not build one.
  if (!botActions_) botActions_ = std::make_shared<IMViewBotActions>(*this);
  return *botActions_;
}

void IMViewController::messageTextItem(IMMessageTextItem*, const QJsonObject& action) {
  botActions().onBotAction(action);
}
