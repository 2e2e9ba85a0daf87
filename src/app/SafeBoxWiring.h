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
// The keep step itself, off the GUI thread: the item made from the message, stored, its files
// checked, then "D_NOTIFICATION_KEEP_NAME_ADD_UPLOAD" and "D_NOTIFICATION_KEEP_NAME_DOWNLOAD_FINISH"
// posted with the item and the account. Nothing is posted when the item was not stored.
void keepMessageInSafeBox(const std::shared_ptr<MessageProtocol>& message, const QString& accountName);

}  // namespace app
