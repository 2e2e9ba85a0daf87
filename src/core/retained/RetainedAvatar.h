#pragma once
// A person's avatar by account name: the display name through the signed-in account's
// retained-message servicer (else the stored contact's shown name), then the shared avatar loader.
#include <QImage>
#include <QSize>
#include <QString>
#include <functional>

namespace retained {

// Reads the name off the GUI thread; the completion runs on the GUI thread.
void loadUserAvatar(const QString& accountName, const QString& photoKey, const QSize& viewSize,
                    std::function<void(const QImage& image)> completion);

}  // namespace retained
