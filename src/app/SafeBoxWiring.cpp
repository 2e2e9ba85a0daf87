/*
 * Lets summary and chat messages be kept in the safe box, and asks for the sync password. Both
 * password routes build their sheet from the key-backup reply with one helper: the main window
 * takes the bare sheet as content, while the prompt puts it into a single shared window. Keeping a
 * message is handed to a background queue and reports nothing back.
 */
#include "app/SafeBoxWiring.h"

#include <QJsonObject>
#include <QPointer>

#include "core/database/records/MessageProtocol.h"
#include "core/safebox/SafeBoxKeep.h"
#include "core/safebox/SafeBoxKeyBackup.h"
#include "core/summary/SummaryModel.h"
#include "platform/DispatchQueue.h"
#include "ui/me/pages/SummaryViewController.h"
#include "ui/safebox/EnterSafeBoxPasswordViewController.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/DNMRAlertBaseViewController.h"
#include "ui/shell/WindowPresent.h"

namespace app {

namespace {

// A type-1 sheet for the backup reply.
EnterSafeBoxPasswordViewController* passwordSheet(const QJsonObject& reply, std::function<void()> success,
                                                  std::function<void(const QString&)> wrong) {
  const safeboxbackup::Backup backup = safeboxbackup::fromReply(reply);
  auto* sheet = new EnterSafeBoxPasswordViewController;
  sheet->type = EnterSafeBoxPasswordViewController::kTypePassword;
  sheet->encryptedKey = backup.encryptedKey;
  sheet->passwordHash = backup.passwordHash;
  sheet->lastCreateTime = backup.lastCreateTime;
  sheet->successCallback = std::move(success);
  sheet->wrongCallback = std::move(wrong);
  return sheet;
}

// The one password window of the summary and the chat views, reused with a new sheet each time.
QPointer<CustomTittleWindowController>& passwordWindow() {
  static QPointer<CustomTittleWindowController> window;
  return window;
}

}  // namespace

void showSafeBoxPasswordPrompt(QWidget* parent, const QJsonObject& reply, std::function<void()> success) {
  // The sheet can outlive the parent, so the wrong-password callback holds a guarded pointer; the
  // text is dropped when the parent is gone or is not an alert view.
  QPointer<QWidget> owner(parent);
  auto* sheet = passwordSheet(reply, std::move(success), [owner](const QString& text) {
    if (auto* alerts = qobject_cast<DNMRAlertBaseViewController*>(owner.data())) alerts->showAlert(text);
  });
  QPointer<CustomTittleWindowController>& window = passwordWindow();
  // Null on the first prompt, and again if the window was destroyed meanwhile, since the guarded
  // pointer clears itself.
  if (!window) {
    window = new CustomTittleWindowController(QString(""));
    // Closing must only hide the window, or there would be nothing to reuse at the next prompt.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setMinimumSize(EnterSafeBoxPasswordViewController::kMinWidth,
                           EnterSafeBoxPasswordViewController::kMinHeight);
    window->resize(EnterSafeBoxPasswordViewController::kMinWidth, EnterSafeBoxPasswordViewController::kMinHeight);
  }
  // Fetch the old sheet before the new one takes its place. It is deleted later, not at once, so
  // that a handler of it still on the call stack can finish.
  QWidget* previous = window->contentViewController();
  window->setContentViewController(sheet);
  if (previous && previous != sheet) previous->deleteLater();
  windowpresent::present(window, parent, windowpresent::Place::Centre);
}

// Returns before the message is kept. The job holds its own copies of the shared pointer and the
// account name, so the caller may let go of both.
void keepMessageInSafeBox(const std::shared_ptr<MessageProtocol>& message, const QString& accountName) {
  if (!message) return;
  // The store waits on the account's queue and the file check copies files: off the GUI thread.
  platform::DispatchQueue::global()->async([message, accountName] { safeboxkeep::keepMessage(message, accountName); });
}

void installSafeBox() {
  SummaryModel::setKeepStep(
      [](const SummaryModel::Item& item, const QString& accountName) { keepMessageInSafeBox(item, accountName); });
  SummaryViewController::setSafeBoxPasswordPrompt(&showSafeBoxPasswordPrompt);
}

void safeBoxWindows(MainViewController::FeatureWindows& features) {
  features.safeboxPasswordContent = [](MainViewController*, QWidget*,
                                       const mainview::FeatureRequest& request) -> QWidget* {
    // The request carries the reply as a variant map; turning it into JSON lets both routes share
    // the same parsing.
    return passwordSheet(QJsonObject::fromVariantMap(request.backupKey), request.success, request.wrong);
  };
}

}  // namespace app
