#pragma once
// The local halves of the tag changes that the service accepted: each runs in one transaction of
// the account's write queue and is rolled back whole when a statement fails. They block their
// caller: never call them on the GUI thread. announceTagChange() then tells the tag views.
#include <QList>
#include <QString>

#include "core/rooms/Tag.h"
#include "core/tags/TagMembers.h"

namespace tags {

// Every row written after a successful call carries sync mark 1. False when the account has no
// database or a statement failed (nothing changed then).
bool storeNewTag(const QString& account, int tagId, const QString& tagName, const QList<MemberKey>& members);
// Raises member_count by the number of members and adds their memberships (an existing
// membership stays as it is). The tag record is updated in memory too.
bool storeAddedMembers(const QString& account, const TagPtr& tag, const QList<MemberKey>& members);
// Lowers member_count by the number of targets (never below 0) and deletes their memberships.
bool storeRemovedMembers(const QString& account, const TagPtr& tag, const QList<MemberKey>& members);
bool storeTagName(const QString& account, const TagPtr& tag, const QString& newName);
// The tag row and all its memberships; its broadcast messages stay.
bool storeDeletedTag(const QString& account, int tagId);

// Sets the database manager's tag-data flag and posts "D_NOTIFICATION_TAG_NAME_UPDATEVIEW" on the
// main queue.
void announceTagChange();

}  // namespace tags
