#pragma once
#include "core/foundation/TextKeys.h"
// The gallery window's interface-text keys and its fixed numbers.
#include <QString>

namespace gallery {

extern const QString kPhotosTitleKey;
extern const QString kGoToChatroomKey;
extern const QString kExpiredNoteKey;
extern const QString kCancelCoverKey;
extern const QString kSetCoverKey;
extern const QString kFileExpiredTitleKey;
extern const QString kFileExpiredSubtitleKey;
inline const QString& kTimeoutKey = foundation::textkey::kTimeout;
extern const QString kSaveFailedKey;
extern const QString kBadNameKey;
extern const QString kNotForwardedKey;
extern const QString kForwardTitleKey;
extern const QString kZoomInKey;
extern const QString kZoomOutKey;
extern const QString kDownloadKey;
extern const QString kForwardKey;
extern const QString kReactKey;
extern const QString kEditPhotoKey;
extern const QString kPreviousKey;
extern const QString kNextKey;
extern const QString kThumbnailsKey;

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
