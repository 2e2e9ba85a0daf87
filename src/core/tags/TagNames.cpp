// The texts of TagNames.h, defined once (docs/ARCHITECTURE.md, text constants).
#include "core/tags/TagNames.h"

namespace tags {

// Priority 101 constructs these strings before objects of default priority in other source files,
// whose initializers may then read them. Without it, the order between source files is
// unspecified.
[[gnu::init_priority(101)]] const QString kTagNotFoundKey = QStringLiteral("This tag is no longer exist");
[[gnu::init_priority(101)]] const QString kCreateNewTagKey = QStringLiteral("Create New Tag");
[[gnu::init_priority(101)]] const QString kTagKey = QStringLiteral("Tag");
[[gnu::init_priority(101)]] const QString kTagsKey = QStringLiteral("Tags");

}  // namespace tags

namespace tags::key {

// Field names as they stand in the service's JSON. Lookups are case-sensitive, so a changed letter
// makes a reply field read as missing and renames the field in outgoing targets.
[[gnu::init_priority(101)]] const QString kStatus = QStringLiteral("status");
[[gnu::init_priority(101)]] const QString kData = QStringLiteral("data");
[[gnu::init_priority(101)]] const QString kTagId = QStringLiteral("tagId");
[[gnu::init_priority(101)]] const QString kTagName = QStringLiteral("tagName");
[[gnu::init_priority(101)]] const QString kTargets = QStringLiteral("targets");
[[gnu::init_priority(101)]] const QString kId = QStringLiteral("id");
[[gnu::init_priority(101)]] const QString kType = QStringLiteral("type");
[[gnu::init_priority(101)]] const QString kUserName = QStringLiteral("userName");
[[gnu::init_priority(101)]] const QString kUserId = QStringLiteral("userId");

}  // namespace tags::key
