#pragma once
// What the message cell's source files share: fonts, the avatar seam, the progress observers'
// shared state and status-line comparison.
#include <QFont>
#include <QPointer>
#include <QString>
#include <functional>
#include <mutex>

#include "ui/cells/IMTableCellView.h"
#include "ui/foundation/DefaultStyle.h"

// The fields the progress observers read on the posting thread, guarded by the mutex; the cell
// pointer is read on the GUI thread only.
struct IMTableCellView::ProgressShared {
  std::mutex mutex;
  QString fileKey;  // null: no transfer key
  bool alive = true;
  IMTableCellView* owner = nullptr;  // read under the mutex while alive
  QPointer<IMTableCellView> cell;    // GUI thread only
};

namespace cells {

inline QFont systemFont(int pixelSize) {
  QFont font;
  font.setPixelSize(pixelSize);
  return font;
}
inline QFont bodyFont14() {
  return DefaultStyle::bodyFont14(QFont::Normal, false);
}
inline QFont subFont13() {
  return DefaultStyle::subFont13(QFont::Normal, false);
}
inline QFont subFont12() {
  return DefaultStyle::subFont12(QFont::Normal, false);
}

IMTableCellView::AvatarImageProvider& avatarProvider();
// A photo key worth asking the provider for (not empty, "0" or a placeholder key).
bool usablePhotoKey(const QString& photoKey);

// On the posting thread: compares the object's `keyName` value with the cell's transfer key and,
// on a match, hands the progress to the cell on the GUI thread.
void forwardProgress(const std::weak_ptr<IMTableCellView::ProgressShared>& shared,
                     const platform::Notification& notification, const QString& keyName);

bool sameRichText(const RichText& a, const RichText& b);
bool sameStatusLine(const StatusLine& a, const StatusLine& b);

}  // namespace cells

namespace cells {
// Whether the transfer hub is downloading the key now; the hub's answer unless a test set one.
using FileDownloadCheck = std::function<bool(const QString& fileKey)>;
void setFileDownloadCheckForTesting(FileDownloadCheck check);
bool fileIsDownloading(const QString& fileKey);
}  // namespace cells
