#pragma once
// Text keys of the global search.
#include <QString>

#include "core/foundation/NotificationNames.h"

namespace searchtexts {

extern const QString kSearchKey;
extern const QString kSectionContact;
extern const QString kSectionGroup;
extern const QString kSecretChat;
extern const QString kTitleChat;
extern const QString kSectionBot;
extern const QString kNotYourFriend;
extern const QString kSearchIdRow;
// The line of a text that found nothing (the chat list's own search says the same).
extern const QString kNoResults;
inline const QString& kAddContactNotification = foundation::kPopupAddContactNotification;

}  // namespace searchtexts
