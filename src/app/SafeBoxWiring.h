#pragma once
// The safe box meets the rest of the program: the summary page keeps its messages as safe-box
// items, and the summary page and the main window ask for the sync password with the safe box's
// sheet. Registered once at start on the GUI thread.
#include <QString>
#include <memory>

#include "ui/main/MainViewController.h"

class MessageProtocol;

namespace app {

// The summary's keep step and password prompt.
void installSafeBox();
// The main window's password-sheet content.
void safeBoxWindows(MainViewController::FeatureWindows& features);
// The keep step (safeboxkeep::keepMessage) on the global queue.
void keepMessageInSafeBox(const std::shared_ptr<MessageProtocol>& message, const QString& accountName);

}  // namespace app
