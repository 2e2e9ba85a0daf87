/*
 * Stores which contacts belong to which tag and answers the reverse question, which tags a contact
 * is in. A membership is identified by tag_id, user_id and contact_type together; the name and
 * status are just data on it. Rows take part in the same mark, rewrite and delete cycle as tags,
 * using Tag's status value. The reverse lookups share one joined query, whose repeated column
 * names need the search by position in lastColumn.
 */
#include "core/rooms/TagContact.h"

namespace {
const QString kTagId = QStringLiteral("tag_id");
const QString kUserName = QStringLiteral("user_name");
const QString kUserId = QStringLiteral("user_id");
const QString kContactType = QStringLiteral("contact_type");
const QString kStatus = QStringLiteral("status");
const QString kTagName = QStringLiteral("tag_name");
const QString kMemberCount = QStringLiteral("member_count");

// In the joined rows TagContact and Tag both have tag_id and status; Tag's columns come last,
// so a Tag column is the last one of its name.
int lastColumn(const database::ResultSet& rs, const QString& name) {
  // Searching from the end finds Tag's column first. With the columns tag_id, user_id, status,
  // tag_id, tag_name, status, the name "status" gives index 5 rather than 2, and "tag_id" gives 3
  // rather than 0.
  for (int i = rs.columnCount() - 1; i >= 0; --i) {
    if (rs.columnNameForIndex(i).compare(name, Qt::CaseInsensitive) == 0) return i;
  }
  return -1;
}

// Two empty values do not count as equal here, unlike with the == of std::optional, so a record
// with an incomplete key matches nothing but itself.
bool sameNumber(const std::optional<int>& a, const std::optional<int>& b) {
  return a && b && *a == *b;
}
}  // namespace

// Looks columns up by name, so it suits rows of TagContact alone. In a joined row tag_id and
// status would be ambiguous.
void TagContact::setDataWithDBResult(const database::ResultSet& rs) {
  tag_id = rs.intForColumn(kTagId);
  user_name = rs.stringForColumn(kUserName);
  user_id = rs.intForColumn(kUserId);
  contact_type = rs.intForColumn(kContactType);
  status = rs.intForColumn(kStatus);
}

// The contact type is part of the comparison because a user_id alone does not identify a member:
// id 12 with type 0 and id 12 with type 1 in one tag are two members.
bool TagContact::isEqual(const DNMRModelProtocol& other) const {
  if (this == &other) return true;
  const auto* member = dynamic_cast<const TagContact*>(&other);
  return member && sameNumber(tag_id, member->tag_id) && sameNumber(user_id, member->user_id) &&
         sameNumber(contact_type, member->contact_type);
}

bool TagContact::createWithDB(database::Connection& db) {
  const bool ok =
      db.executeUpdate(QString::fromLatin1(kInsertSQL),
                       {records::bindValue(tag_id), records::bindValue(user_name), records::bindValue(user_id),
                        records::bindValue(contact_type), records::bindValue(status)});
  DNMR_LOG_DB_WRITE(records::kCreateLog, kTableName, ok);
  return ok;
}

// The values to change are bound first and the three key values last, unlike in the insert. A
// member can't be moved to another tag this way, since tag_id serves to find the row.
bool TagContact::updateWithDB(database::Connection& db) {
  const bool ok =
      db.executeUpdate(QString::fromLatin1(kUpdateSQL),
                       {records::bindValue(user_name), records::bindValue(status), records::bindValue(tag_id),
                        records::bindValue(user_id), records::bindValue(contact_type)});
  DNMR_LOG_DB_WRITE(records::kUpdateLog, kTableName, ok);
  return ok;
}

bool TagContact::deleteWithDB(database::Connection& db) {
  const bool ok =
      db.executeUpdate(QString::fromLatin1(kDeleteSQL),
                       {records::bindValue(tag_id), records::bindValue(user_id), records::bindValue(contact_type)});
  DNMR_LOG_DB_WRITE(records::kDeleteLog, kTableName, ok);
  return ok;
}

// Takes only the tag id, so it covers the tag's members as a whole; the overload below addresses a
// single one.
bool TagContact::deleteWithTagID(int tagID, database::Connection& db) {
  const bool ok = db.executeUpdate(QString::fromLatin1(kDeleteByTagIdSQL), {tagID});
  DNMR_LOG_DB_WRITE(records::kDeleteLog, kTableName, ok);
  return ok;
}

// Runs the same statement as deleteWithDB, for callers that have the three key values but no
// record.
bool TagContact::deleteWithTagID(int tagID, int userID, int contactType, database::Connection& db) {
  const bool ok = db.executeUpdate(QString::fromLatin1(kDeleteSQL), {tagID, userID, contactType});
  DNMR_LOG_DB_WRITE(records::kDeleteLog, kTableName, ok);
  return ok;
}

void TagContact::deleteAllWithDB(database::Connection& db) {
  const bool ok = db.executeUpdate(QString::fromLatin1(kDeleteAllSQL));
  DNMR_LOG_DB_WRITE(records::kDeleteAllLog, kTableName, ok);
}

// Marks the memberships of all tags, not of one. Members written again before deleteUnsyncWithDB
// need a status other than Tag::kStatusUnsynced, or they are deleted with the stale ones.
bool TagContact::setAllUnsyncWithDB(database::Connection& db) {
  const bool ok = db.executeUpdate(QString::fromLatin1(kSetAllUnsyncSQL), {Tag::kStatusUnsynced});
  DNMR_LOG_DB_WRITE(records::kUpdateLog, kSetAllUnsyncSubject, ok);
  return ok;
}

bool TagContact::deleteUnsyncWithDB(database::Connection& db) {
  const bool ok = db.executeUpdate(QString::fromLatin1(kDeleteUnsyncSQL), {Tag::kStatusUnsynced});
  DNMR_LOG_DB_WRITE(records::kDeleteLog, kDeleteUnsyncSubject, ok);
  return ok;
}

TagContactPtr TagContact::loadWithTagID(int tagID, int userID, int contactType, database::Connection& db) {
  database::ResultSet rs = db.executeQuery(QString::fromLatin1(kLoadSQL), {tagID, userID, contactType});
  return records::readLast<TagContact>(rs);
}

QList<TagContactPtr> TagContact::loadContactsWithTagID(int tagID, database::Connection& db) {
  database::ResultSet rs = db.executeQuery(QString::fromLatin1(kLoadByTagIdSQL), {tagID});
  return records::readAll<TagContact>(rs);
}

// tag_name needs no search by position, because only Tag brings a column of that name into the
// joined row. A null name is skipped but an empty one is kept, so the list can be shorter than the
// one from loadTagsWithUserID.
QStringList TagContact::loadTagNamesWithUserID(int userID, int contactType, database::Connection& db) {
  database::ResultSet rs = db.executeQuery(QString::fromLatin1(kLoadTagsOfMemberSQL), {userID, contactType});
  QStringList names;
  while (rs.next()) {
    const QString name = rs.stringForColumn(kTagName);
    if (!name.isNull()) names.append(name);
  }
  rs.close();
  return names;
}

// Fills each Tag by hand instead of calling its setDataWithDBResult, which reads by name and could
// pick up the membership's columns. The room values of these tags, such as lastMessage, stay at
// their defaults.
QList<TagPtr> TagContact::loadTagsWithUserID(int userID, int contactType, database::Connection& db) {
  database::ResultSet rs = db.executeQuery(QString::fromLatin1(kLoadTagsOfMemberSQL), {userID, contactType});
  QList<TagPtr> tags;
  while (rs.next()) {
    auto tag = std::make_shared<Tag>();
    tag->tag_id = static_cast<int>(rs.longLongIntForColumn(lastColumn(rs, kTagId)));
    tag->tag_name = rs.stringForColumn(lastColumn(rs, kTagName));
    tag->member_count = static_cast<int>(rs.longLongIntForColumn(lastColumn(rs, kMemberCount)));
    // The membership and the tag each have a status of their own. If the member's is 0 and the
    // tag's is 1, the tag must get 1.
    tag->status = static_cast<int>(rs.longLongIntForColumn(lastColumn(rs, kStatus)));
    tags.append(std::move(tag));
  }
  rs.close();
  return tags;
}
