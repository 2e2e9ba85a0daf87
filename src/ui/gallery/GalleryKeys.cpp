// The texts of GalleryKeys.h, defined once (docs/ARCHITECTURE.md, text constants).
#include "ui/gallery/GalleryKeys.h"

namespace gallery {

// These strings are built at program start, and the order between source files is otherwise
// unspecified. Priority 101, the earliest open to programs, builds them before ordinary globals
// elsewhere, which may then read them while being built themselves. A new key needs the same
// attribute and an extern line in the header.
[[gnu::init_priority(101)]] const QString kPhotosTitleKey = QStringLiteral("Photos");
[[gnu::init_priority(101)]] const QString kGoToChatroomKey = QStringLiteral("Go To Chatroom");
[[gnu::init_priority(101)]] const QString kExpiredNoteKey =
    QStringLiteral("Storage period has expired, unable to read");
[[gnu::init_priority(101)]] const QString kCancelCoverKey = QStringLiteral("Cancel the cover photo");
// The space at the end belongs to the key; a lookup with trimmed text would ask for a different
// one.
[[gnu::init_priority(101)]] const QString kSetCoverKey = QStringLiteral("Set as cover photo ");
[[gnu::init_priority(101)]] const QString kFileExpiredTitleKey = QStringLiteral("msg_file_expired_title");
[[gnu::init_priority(101)]] const QString kFileExpiredSubtitleKey = QStringLiteral("msg_file_expired_subtitle");
[[gnu::init_priority(101)]] const QString kSaveFailedKey = QStringLiteral("msg_save_file_failed");
// QString::arg() does not fill "%@", as it looks for numbered markers such as %1; whoever uses
// this text has to replace the mark itself.
[[gnu::init_priority(101)]] const QString kBadNameKey = QStringLiteral("\"%@\" cannot be used as a file name.");
[[gnu::init_priority(101)]] const QString kNotForwardedKey = QStringLiteral("Not forwarded: %@");
[[gnu::init_priority(101)]] const QString kForwardTitleKey = QStringLiteral("forward_title");
[[gnu::init_priority(101)]] const QString kZoomInKey = QStringLiteral("Zoom in");
[[gnu::init_priority(101)]] const QString kZoomOutKey = QStringLiteral("Zoom out");
[[gnu::init_priority(101)]] const QString kDownloadKey = QStringLiteral("Save to computer");
[[gnu::init_priority(101)]] const QString kForwardKey = QStringLiteral("Forward");
[[gnu::init_priority(101)]] const QString kReactKey = QStringLiteral("React");
[[gnu::init_priority(101)]] const QString kEditPhotoKey = QStringLiteral("Edit picture");
[[gnu::init_priority(101)]] const QString kPreviousKey = QStringLiteral("Previous");
[[gnu::init_priority(101)]] const QString kNextKey = QStringLiteral("Next");
[[gnu::init_priority(101)]] const QString kThumbnailsKey = QStringLiteral("Show or hide thumbnails");

}  // namespace gallery
