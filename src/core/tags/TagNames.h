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
extern const QString kTagNotFoundKey;
extern const QString kCreateNewTagKey;
extern const QString kTagKey;
extern const QString kTagsKey;

namespace key {
extern const QString kStatus;
extern const QString kData;
extern const QString kTagId;
extern const QString kTagName;
extern const QString kTargets;
extern const QString kId;
extern const QString kType;
extern const QString kUserName;
extern const QString kUserId;
}  // namespace key

}  // namespace tags
