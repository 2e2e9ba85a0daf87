#pragma once
// User-defaults keys of the emoji catalogue (application-wide, not per account).
#include <QString>

#include "core/api/RemoteSettingManager.h"

namespace emoji {
extern const QString kEmojiJSONInfoKey;
// Shared with the remote settings, which compare the announced "emoji_version" with it.
inline const QString& kEmojiJSONInfoVersionKey = api::kEmojiJSONInfoVersionKey;
extern const QString kStoreRecentUsedEmojiKey;
}  // namespace emoji
