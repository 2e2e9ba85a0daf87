#pragma once
// Text keys of the global search.
#include <QString>

#include "core/foundation/NotificationNames.h"

namespace searchtexts {

inline const QString kSearchKey = QStringLiteral("btn_search");
inline const QString kSectionContact = QStringLiteral("section_contact");
inline const QString kSectionGroup = QStringLiteral("section_group");
inline const QString kSecretChat = QStringLiteral("Secret Chat");
inline const QString kTitleChat = QStringLiteral("title_chat");
inline const QString kSectionBot = QStringLiteral("section_bot");
inline const QString kNotYourFriend = QStringLiteral("Not your friend");
inline const QString kSearchIdRow = QStringLiteral("Search Brisvane ID: %@");
// The line of a text that found nothing (the chat list's own search says the same).
inline const QString kNoResults = QStringLiteral("No Search Results");
inline const QString& kAddContactNotification = foundation::kPopupAddContactNotification;

}  // namespace searchtexts
