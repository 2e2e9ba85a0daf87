#pragma once
// Names the sticker area shares with its pages: notifications, user-defaults keys, file names
// and the fixed values of the records.
#include <QString>
#include <QtGlobal>

#include "core/foundation/NotificationNames.h"
#include "core/foundation/TextKeys.h"

namespace stickers {

// The servicer's notifications (their names live with every other notification name).
inline const QString& kStickerSetsUpdateNotification = foundation::kStickerSetsUpdateNotification;
inline const QString& kHistoryUpdateNotification = foundation::kStickerHistoryUpdateNotification;
inline const QString& kGiphyHistoryUpdateNotification = foundation::kGiphyHistoryUpdateNotification;
inline const QString& kSetDownloadUpdateNotification = foundation::kStickerSetDownloadUpdateNotification;
// The user-information key of kSetDownloadUpdateNotification: the set id.
inline constexpr const char* kSetDownloadSetIdKey = "productId";

// User defaults (application-wide).
inline constexpr const char* kStickerInfoUpdateTimeKey = "sticker_info_update_time";
inline constexpr const char* kDefaultStickerSetsFilledKey = "defaultStickerSetsFilled";

// Sticker picture addresses and files are made by StickerLocation alone.

// Sticker kinds by the sticker id's prefix.
inline constexpr const char* kLottiePrefix = "st2_";
inline constexpr const char* kCustomGifPrefix = "st3_";
inline constexpr qint32 kStickerTypePng = 1;
inline constexpr qint32 kStickerTypeLottie = 2;
inline constexpr qint32 kStickerTypeCustomGif = 3;

// Special sticker names inside a set.
inline constexpr const char* kMainStickerName = "main";
inline constexpr const char* kTabStickerName = "tab";

// A set of this status has been withdrawn from the shop.
inline constexpr qint32 kWithdrawnStatus = 2;
// The sticker history is kept as a set of this type.
inline constexpr qint32 kHistoryType = 50;
// Most entries the sticker and GIF histories keep.
inline constexpr int kHistoryLimit = 32;

// The queue every list of a servicer is assigned on.
inline constexpr const char* kServicerQueueLabel = "DNMR.Sticker.servicer";

// --- Keyword packages and custom stickers ---
// User defaults (application-wide): when the last keyword refresh started.
inline constexpr const char* kStickerKeywordUpdateTimeKey = "sticker_keyword_update_time";
// Keyword package languages, and the interface-language indexes that add a Chinese one.
inline constexpr const char* kKeywordLanguageEnglish = "en";
inline constexpr const char* kKeywordLanguageTraditionalChinese = "zht";
inline constexpr const char* kKeywordLanguageSimplifiedChinese = "zhs";
inline constexpr int kInterfaceLanguageTraditionalChinese = 1;
inline constexpr int kInterfaceLanguageSimplifiedChinese = 2;
// Texts of a failed custom-sticker save.
inline const QString& kNoNetworkTextKey = foundation::textkey::kNoNetwork;
inline const QString& kTimeoutTextKey = foundation::textkey::kTimeout;
inline const QString& kUnknownErrorTextKey = foundation::textkey::kUnknownError;
// The service's own time-out code, shown like the transport's.
inline constexpr qint64 kServiceTimeoutCode = -599;

}  // namespace stickers
