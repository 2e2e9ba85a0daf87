/*
 * Writes accepted tag changes through one transaction helper, whose block answers false at the
 * first failing statement so that the statements before it are undone too. Functions that change
 * an existing tag work on a copy and touch the caller's record only after success, so memory and
 * table still agree after a rollback. Telling the views is a separate step, announceTagChange(),
 * which the caller takes after the store call.
 */
#include "core/tags/TagLocalStore.h"

#include "core/database/DataBaseManager.h"
#include "core/foundation/Log.h"
#include "core/foundation/NotificationNames.h"
#include "core/rooms/TagContact.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"

namespace tags {
namespace {

// Runs the block in a transaction; the block answers false to roll back.
bool inTransaction(const QString& account, const char* what, const std::function<bool(database::Connection&)>& block) {
  const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(account);
  if (!queue) {
    DLogWarn("%s: no database for the account", what);
    return false;
  }
  // Starts as false, so a block that never ran counts as a failure. The result needs both the
  // queue's answer and the block's own.
  bool ok = false;
  const bool ran = queue->inTransaction([&](database::Connection& db, bool& rollback) {
    ok = block(db);
    rollback = !ok;
  });
  if (!ran || !ok) DLogError("%s: rolled back", what);
  return ran && ok;
}

// Looks for the row first, so a member already in the tag counts as success and gets no second
// row. The lookup takes the type as well as the id, since a person and a group may share a number.
bool insertMembership(int tagId, const MemberKey& member, database::Connection& db) {
  if (TagContact::loadWithTagID(tagId, static_cast<int>(member.id), member.type, db)) return true;
  TagContact row;
  row.tag_id = tagId;
  row.user_name = member.userName;
  row.user_id = static_cast<int>(member.id);
  row.contact_type = member.type;
  row.status = Tag::kStatusSynced;
  return row.createWithDB(db);
}

}  // namespace

bool storeNewTag(const QString& account, int tagId, const QString& tagName, const QList<MemberKey>& members) {
  return inTransaction(account, "storeNewTag", [&](database::Connection& db) {
    Tag tag;
    tag.tag_id = tagId;
    tag.tag_name = tagName;
    tag.member_count = static_cast<int>(members.size());
    tag.status = Tag::kStatusSynced;
    if (!tag.createWithDB(db)) return false;
    for (const MemberKey& member : members) {
      if (!insertMembership(tagId, member, db)) return false;
    }
    return true;
  });
}

bool storeAddedMembers(const QString& account, const TagPtr& tag, const QList<MemberKey>& members) {
  if (!tag || !tag->tag_id) return false;
  const TagPtr changed = tag->copy();
  // A missing count is taken as 0: none stored plus 3 members gives 3.
  changed->member_count = changed->member_count.value_or(0) + static_cast<int>(members.size());
  const bool ok = inTransaction(account, "storeAddedMembers", [&](database::Connection& db) {
    if (!changed->updateWithDB(db)) return false;
    for (const MemberKey& member : members) {
      if (!insertMembership(*tag->tag_id, member, db)) return false;
    }
    return true;
  });
  // Copied back only after the transaction succeeded; doing it earlier would leave the caller's
  // record ahead of the table when a statement fails.
  if (ok) tag->member_count = changed->member_count;
  return ok;
}

bool storeRemovedMembers(const QString& account, const TagPtr& tag, const QList<MemberKey>& members) {
  if (!tag || !tag->tag_id) return false;
  const TagPtr changed = tag->copy();
  const int count = changed->member_count.value_or(0);
  const int removed = static_cast<int>(members.size());
  // Stops at 0: a count of 2 with 3 removed gives 0, a count of 5 with 2 removed gives 3.
  changed->member_count = count < removed ? 0 : count - removed;
  const bool ok = inTransaction(account, "storeRemovedMembers", [&](database::Connection& db) {
    if (!changed->updateWithDB(db)) return false;
    for (const MemberKey& member : members) {
      if (!TagContact::deleteWithTagID(*tag->tag_id, static_cast<int>(member.id), member.type, db)) return false;
    }
    return true;
  });
  if (ok) tag->member_count = changed->member_count;
  return ok;
}

bool storeTagName(const QString& account, const TagPtr& tag, const QString& newName) {
  if (!tag || !tag->tag_id) return false;
  const TagPtr changed = tag->copy();
  changed->tag_name = newName;
  // Goes through the name-only update, unlike the member changes above, which call updateWithDB().
  const bool ok = inTransaction(account, "storeTagName",
                                [&](database::Connection& db) { return changed->updateTagNameWithDB(db); });
  if (ok) tag->tag_name = newName;
  return ok;
}

bool storeDeletedTag(const QString& account, int tagId) {
  return inTransaction(account, "storeDeletedTag", [&](database::Connection& db) {
    // A record holding just the id is enough to address the row, so the caller needs no loaded
    // tag. Should either delete fail, both are rolled back.
    Tag tag;
    tag.tag_id = tagId;
    return tag.deleteWithDB(db) && TagContact::deleteWithTagID(tagId, db);
  });
}

// Sets the flag at once on the calling thread and only queues the post, so observers run later and
// after the flag was set.
void announceTagChange() {
  DataBaseManager::instance().setTagDataUpdate(true);
  platform::DispatchQueue::main()->async(
      [] { platform::NotificationCenter::defaultCenter().post(foundation::kTagNameUpdateNotification); });
}

}  // namespace tags
