#pragma once
// What the three files of the retained servicer's remote-control area share.
#include <QJsonObject>
#include <QString>
#include <optional>

#include "core/foundation/NotificationNames.h"
#include "core/retained/DNMRIMRetainMessageServicer.h"

namespace retained::remote {

using AnnouncePtr = DNMRIMRetainMessageServicer::AnnouncePtr;

// userInfo key of kCustomStickerUpdateNotification: the account whose stickers changed.
inline constexpr const char* kCustomStickerUserNameKey = foundation::kCustomStickerUpdateUserNameKey;
// userInfo key of kGroupKickNotification after a remote control removed a group: the GroupInfo.
extern const QString kGroupKickGroupKey;

// The record's "content" as a JSON object; empty when it is not one.
std::optional<QJsonObject> content(const AnnouncePtr& announce);

// An id the content names: a whole JSON number, or a text that is a whole decimal number and
// nothing else. Anything else is no id, so that a control naming none is seen as malformed
// rather than read as id 0.
std::optional<qint64> idIn(const QJsonObject& content, const QString& key);

}  // namespace retained::remote
