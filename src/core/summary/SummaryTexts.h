#pragma once
// Fixed texts and kinds of the Me window's summary: the message kinds its lists read, the
// payload keys it looks at and its log lines.
#include <QList>

namespace summarytexts {

// Kinds a day list reads: text, image, video, file, voice, GIF, sticker, contact card,
// conference call, album.
inline const QList<int> kDayKinds = {0, 2, 6, 8, 3, 7, 33, 34, 130, 9};
// The single-chat list: the same without albums.
inline const QList<int> kSingleKinds = {0, 2, 6, 8, 3, 7, 33, 34, 130};
// A day list's share per chat.
inline constexpr int kDayCount = 10;

inline constexpr char kThumbPath[] = "thumb_path";
inline constexpr char kImagePath[] = "image_path";
inline constexpr char kVideoPath[] = "video_path";
inline constexpr char kOriPath[] = "ori_path";
inline constexpr char kExpiredImage[] = "image_expired_alert_message";
inline constexpr char kPersonalImage[] = "icon_contacts_personal";

inline constexpr char kRemoteNoKeyLog[] = "%s -- remote no key";
inline constexpr char kReadErrorLog[] = "%s - %@";
inline constexpr char kDownloadFailLog[] = "%s - download fail(%ld)";
inline constexpr char kKeepNotBuiltLog[] = "%s: the safe box is not available; nothing kept";

}  // namespace summarytexts
