#pragma once
// The safe box meets the rest of the program: the summary page keeps its messages as safe-box
// items, and the summary page and the main window ask for the sync password with the safe box's
// sheet. Registered once at start on the GUI thread.
#include <QJsonObject>
#include <QString>
#include <functional>
#include <memory>

#include "ui/main/MainViewController.h"

class MessageProtocol;
class QWidget;

namespace app {

// The summary's keep step and password prompt.
void installSafeBox();
// The main window's password-sheet content.
void safeBoxWindows(MainViewController::FeatureWindows& features);
// The sync-password sheet (type 1) for the key-backup reply in the one password window, shown
// over `parent`; a wrong password is shown by `parent` when it is an alert view. The summary and
// the chat views share it.
void showSafeBoxPasswordPrompt(QWidget* parent, const QJsonObject& reply, std::function<void()> success);
// The keep step (safeboxkeep::keepMessage) on the global queue.
void keepMessageInSafeBox(const std::shared_ptr<MessageProtocol>& message, const QString& accountName);

}  // namespace app
