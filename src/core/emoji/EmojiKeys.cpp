// The texts of EmojiKeys.h, defined once (docs/ARCHITECTURE.md, text constants).
#include "core/emoji/EmojiKeys.h"

namespace emoji {

[[gnu::init_priority(101)]] const QString kEmojiJSONInfoKey = QStringLiteral("EmojiJSONInfo");
[[gnu::init_priority(101)]] const QString kStoreRecentUsedEmojiKey = QStringLiteral("StoreRecentUsedEmoji");

}  // namespace emoji
