// The texts of SearchTexts.h, defined once (docs/ARCHITECTURE.md, text constants).
#include "ui/search/SearchTexts.h"

namespace searchtexts {

// Priority 101 constructs these strings ahead of static objects without a priority, so such
// objects can read them during start-up.
[[gnu::init_priority(101)]] const QString kSearchKey = QStringLiteral("btn_search");
// The localized text is itself the format; headerText fills in the count less the ID row.
[[gnu::init_priority(101)]] const QString kSectionContact = QStringLiteral("section_contact");
[[gnu::init_priority(101)]] const QString kSectionGroup = QStringLiteral("section_group");
// A bare title: headerText appends the count, as in "(3)".
[[gnu::init_priority(101)]] const QString kSecretChat = QStringLiteral("Secret Chat");
[[gnu::init_priority(101)]] const QString kTitleChat = QStringLiteral("title_chat");
[[gnu::init_priority(101)]] const QString kSectionBot = QStringLiteral("section_bot");
[[gnu::init_priority(101)]] const QString kNotYourFriend = QStringLiteral("Not your friend");
[[gnu::init_priority(101)]] const QString kSearchIdRow = QStringLiteral("Search Brisvane ID: %@");
[[gnu::init_priority(101)]] const QString kNoResults = QStringLiteral("No Search Results");

}  // namespace searchtexts
