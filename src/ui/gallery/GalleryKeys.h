#pragma once
#include "core/foundation/TextKeys.h"
// The gallery window's interface-text keys and its fixed numbers.
#include <QString>

namespace gallery {

inline const QString kPhotosTitleKey = QStringLiteral("Photos");
inline const QString kGoToChatroomKey = QStringLiteral("Go To Chatroom");
inline const QString kExpiredNoteKey = QStringLiteral("Storage period has expired, unable to read");
inline const QString kCancelCoverKey = QStringLiteral("Cancel the cover photo");
inline const QString kSetCoverKey = QStringLiteral("Set as cover photo ");
inline const QString kFileExpiredTitleKey = QStringLiteral("msg_file_expired_title");
inline const QString kFileExpiredSubtitleKey = QStringLiteral("msg_file_expired_subtitle");
inline const QString& kTimeoutKey = foundation::textkey::kTimeout;
inline const QString kSaveFailedKey = QStringLiteral("msg_save_file_failed");
inline const QString kBadNameKey = QStringLiteral("\"%@\" cannot be used as a file name.");
inline const QString kNotForwardedKey = QStringLiteral("Not forwarded: %@");
inline const QString kForwardTitleKey = QStringLiteral("forward_title");
inline const QString kZoomInKey = QStringLiteral("Zoom in");
inline const QString kZoomOutKey = QStringLiteral("Zoom out");
inline const QString kDownloadKey = QStringLiteral("Save to computer");
inline const QString kForwardKey = QStringLiteral("Forward");
inline const QString kReactKey = QStringLiteral("React");
inline const QString kEditPhotoKey = QStringLiteral("Edit picture");
inline const QString kPreviousKey = QStringLiteral("Previous");
inline const QString kNextKey = QStringLiteral("Next");
inline const QString kThumbnailsKey = QStringLiteral("Show or hide thumbnails");

// Files of messages live this many days.
inline constexpr int kFileAliveDays = 30;
// Magnification limits of the picture.
inline constexpr double kMinZoom = 1;
inline constexpr double kMaxZoom = 5;
// The thumbnail strip's height when shown, and its cells.
inline constexpr int kStripHeight = 93;
inline constexpr int kStripCell = 60;
inline constexpr int kStripSpacing = 12;
inline constexpr int kGridCell = 126;
inline constexpr int kGridSpacing = 6;
inline constexpr int kGridInset = 20;
inline constexpr int kCaptionMaxHeight = 200;
// The download service's network failures.
inline constexpr int kNetworkOffline = -1009;
inline constexpr int kNetworkCancelled = -999;
inline constexpr int kNetworkTimeout = -599;
// Reaction value that withdraws the user's reaction.
inline constexpr int kWithdrawReaction = 4;
inline constexpr int kReactionType = 1;

}  // namespace gallery
