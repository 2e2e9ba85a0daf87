#pragma once
// Notification names and reply keys of the contact tags.
#include <QString>

#include "core/foundation/NotificationNames.h"

namespace tags {

inline const QString& kRequestSyncNotification = foundation::kTagNameRequestSyncNotification;
inline const QString& kSyncFinishNotification = foundation::kTagNameSyncFinishNotification;

// The service's "status" for a tag that no longer exists.
constexpr qint64 kStatusTagNotFound = 800;

// Interface texts shared by the tag views.
inline const QString kTagNotFoundKey = QStringLiteral("This tag is no longer exist");
inline const QString kCreateNewTagKey = QStringLiteral("Create New Tag");
inline const QString kTagKey = QStringLiteral("Tag");
inline const QString kTagsKey = QStringLiteral("Tags");

namespace key {
inline const QString kStatus = QStringLiteral("status");
inline const QString kData = QStringLiteral("data");
inline const QString kTagId = QStringLiteral("tagId");
inline const QString kTagName = QStringLiteral("tagName");
inline const QString kTargets = QStringLiteral("targets");
inline const QString kId = QStringLiteral("id");
inline const QString kType = QStringLiteral("type");
inline const QString kUserName = QStringLiteral("userName");
inline const QString kUserId = QStringLiteral("userId");
}  // namespace key

}  // namespace tags
