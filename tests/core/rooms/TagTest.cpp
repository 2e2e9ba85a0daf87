/*
 * Checks the Tag and TagContact records: their statements and log lines, keys, equality and
 * copies, and how they work together when a server list is synchronised. synchronise() is a model
 * of the intended use, built from the records' own calls. The later cases join memberships to tag
 * rows, ask a tag the questions of a chat room, and decide which of the sender's broadcast
 * messages count as expired. Database work runs inside inDB blocks, and LogCapture compares the
 * exact log texts.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include "RecordTestSupport.h"
#include "core/database/DataBaseManager.h"
#include "core/rooms/Tag.h"
#include "core/rooms/TagContact.h"

using database::Connection;
using recordtest::LogCapture;

namespace {
// The status defaults to synced, the state a row has after a completed synchronisation.
TagPtr makeTag(int id, const QString& name, int members = 0, int status = Tag::kStatusSynced) {
  auto tag = std::make_shared<Tag>();
  tag->tag_id = id;
  tag->tag_name = name;
  tag->member_count = members;
  tag->status = status;
  return tag;
}

// tagId, userId and type together form the key of a membership; name and status are plain data.
TagContactPtr makeMember(int tagId, int userId, int type, const QString& name, int status = Tag::kStatusSynced) {
  auto member = std::make_shared<TagContact>();
  member->tag_id = tagId;
  member->user_id = userId;
  member->contact_type = type;
  member->user_name = name;
  member->status = status;
  return member;
}

// The tag servicer's synchronisation against a server list, as the records are meant to be used:
// everything inside one block of the write queue.
void synchronise(Connection& db, const QJsonArray& serverTags) {
  // Mark and sweep: all rows are first marked unsynced, those found in the server list are set
  // back to synced, and whatever is still marked at the end is deleted. The marking must come
  // before the loop, or rows the server no longer lists would survive.
  Tag::setAllUnsyncWithDB(db);
  TagContact::setAllUnsyncWithDB(db);
  for (const auto& value : serverTags) {
    const QJsonObject server = value.toObject();
    const int tagId = server.value("tagId").toInt();
    const QJsonArray targets = server.value("targets").toArray();
    TagPtr tag = Tag::loadWithTagID(tagId, db);
    // Decides between update and insert, because creating a tag whose id is already stored fails.
    const bool existing = tag != nullptr;
    if (!existing) tag = makeTag(tagId, QString());
    tag->tag_name = server.value("tagName").toString();
    // The count is taken from the number of targets, as the list carries no count of its own.
    tag->member_count = static_cast<int>(targets.size());
    tag->status = Tag::kStatusSynced;
    EXPECT_TRUE(existing ? tag->updateWithDB(db) : tag->createWithDB(db));
    for (const auto& t : targets) {
      const QJsonObject target = t.toObject();
      const int id = target.value("id").toInt();
      const int type = target.value("type").toInt();
      // The type belongs to the lookup: the same id under another type is a different member.
      TagContactPtr member = TagContact::loadWithTagID(tagId, id, type, db);
      if (member) {
        // Only the status is renewed. The server's userName is used for new members alone, so a
        // known member keeps its stored name.
        member->status = Tag::kStatusSynced;
        EXPECT_TRUE(member->updateWithDB(db));
      } else {
        EXPECT_TRUE(makeMember(tagId, id, type, target.value("userName").toString())->createWithDB(db));
      }
    }
  }
  // Must come last, when every listed row is synced again. With an empty server list the loop
  // restores nothing, and both tables end up empty.
  Tag::deleteUnsyncWithDB(db);
  TagContact::deleteUnsyncWithDB(db);
}

// Builds one entry in the shape synchronise() reads; its targets come from target().
QJsonObject serverTag(int id, const QString& name, const QList<QJsonObject>& targets) {
  QJsonArray list;
  for (const auto& target : targets) list.append(target);
  return {{"tagId", id}, {"tagName", name}, {"targets", list}};
}
QJsonObject target(int id, int type, const QString& userName) {
  return {{"id", id}, {"type", type}, {"userName", userName}};
}

QStringList names(const QList<TagPtr>& tags) {
  QStringList result;
  for (const auto& tag : tags) result.append(tag->tag_name);
  return result;
}
// Dereferences user_id unchecked, so each member passed in must have one.
QList<int> memberIds(const QList<TagContactPtr>& members) {
  QList<int> result;
  for (const auto& member : members) result.append(*member->user_id);
  return result;
}
}  // namespace

class TagTest : public recordtest::RecordTest {};

TEST_F(TagTest, TagRowsAreWrittenReadAndLoggedByTheirStatements) {
  LogCapture log;
  inDB([&](Connection& db) {
    ASSERT_TRUE(makeTag(3, "beta", 2)->createWithDB(db));
    ASSERT_TRUE(makeTag(1, "Alpha", 5)->createWithDB(db));
    ASSERT_TRUE(makeTag(2, "gamma")->createWithDB(db));
    // Key 3 is taken by "beta"; the insert is refused and "again" never appears in the list below.
    EXPECT_FALSE(makeTag(3, "again")->createWithDB(db));  // same key

    // The rows were inserted as beta, Alpha, gamma with ids 3, 1, 2, so this order is neither by
    // insertion nor by id but by name.
    EXPECT_EQ(names(Tag::listAllWithDB(db)), (QStringList{"Alpha", "beta", "gamma"}));

    TagPtr tag = Tag::loadWithTagID(1, db);
    ASSERT_TRUE(tag);
    EXPECT_EQ(tag->tag_id, 1);
    EXPECT_EQ(tag->tag_name, "Alpha");
    EXPECT_EQ(tag->member_count, 5);
    EXPECT_EQ(tag->status, 1);
    // The test stores no memberships, so the 5 comes from the tag's own column and is not counted.
    EXPECT_EQ(tag->getMemberCount(), 5);

    // The object now holds 9 while the row keeps 5, because updateTagNameWithDB writes the name
    // alone. The full update further down then stores the 9.
    tag->tag_name = "Renamed";
    tag->member_count = 9;  // not written by the name update
    ASSERT_TRUE(tag->updateTagNameWithDB(db));
    TagPtr read = Tag::readByGroupID(1, db);
    EXPECT_EQ(read->tag_name, "Renamed");
    EXPECT_EQ(read->member_count, 5);

    tag->status = 0;
    ASSERT_TRUE(tag->updateWithDB(db));
    read = Tag::loadWithTagID(1, db);
    EXPECT_EQ(read->member_count, 9);
    EXPECT_EQ(read->status, 0);

    ASSERT_TRUE(tag->deleteWithDB(db));
    EXPECT_EQ(Tag::loadWithTagID(1, db), nullptr);
    Tag::deleteAllWithDB(db);
  });
  EXPECT_EQ(count("Tag"), 0);
  // The complete log in order: loads add no line, the refused insert adds a "fail" line, and the
  // name update logs the same text as the full update.
  EXPECT_EQ(log.lines(), (QStringList{"create Tag - sccess", "create Tag - sccess", "create Tag - sccess",
                                      "create Tag - fail", "update Tag - sccess", "update Tag - sccess",
                                      "delete Tag - sccess", "delete All Tag - sccess"}));
}

// Member 100 is stored three times, twice in tag 7 under different kinds and once in tag 8. Each
// update or delete must hit only the row whose three key parts match.
TEST_F(TagTest, MembershipsAreKeyedByTagMemberAndKind) {
  LogCapture log;
  inDB([&](Connection& db) {
    ASSERT_TRUE(makeMember(7, 100, TagContact::kTypeContact, "ann")->createWithDB(db));
    ASSERT_TRUE(makeMember(7, 100, TagContact::kTypeGroup, "")->createWithDB(db));  // same id, other kind
    ASSERT_TRUE(makeMember(7, 101, TagContact::kTypeBot, "bot")->createWithDB(db));
    ASSERT_TRUE(makeMember(8, 100, TagContact::kTypeContact, "ann")->createWithDB(db));

    TagContactPtr ann = TagContact::loadWithTagID(7, 100, TagContact::kTypeContact, db);
    ASSERT_TRUE(ann);
    EXPECT_EQ(ann->user_name, "ann");
    EXPECT_EQ(ann->status, 1);
    // The id exists in this tag, but not with this kind, so nothing is found.
    EXPECT_EQ(TagContact::loadWithTagID(7, 100, TagContact::kTypeBot, db), nullptr);
    EXPECT_EQ(TagContact::loadContactsWithTagID(7, db).size(), 3);

    ann->user_name = "ann2";
    ann->status = 0;
    ASSERT_TRUE(ann->updateWithDB(db));
    TagContactPtr read = TagContact::loadWithTagID(7, 100, TagContact::kTypeContact, db);
    EXPECT_EQ(read->user_name, "ann2");
    EXPECT_EQ(read->status, 0);
    // The group row with the same tag and id keeps status 1, so the update above used the kind as
    // well.
    EXPECT_EQ(TagContact::loadWithTagID(7, 100, TagContact::kTypeGroup, db)->status, 1);

    // With a user id and a kind one row is deleted; the form without them, used below, removes all
    // members of the tag.
    ASSERT_TRUE(TagContact::deleteWithTagID(7, 100, TagContact::kTypeGroup, db));
    EXPECT_EQ(memberIds(TagContact::loadContactsWithTagID(7, db)), (QList<int>{100, 101}));
    ASSERT_TRUE(read->deleteWithDB(db));
    EXPECT_EQ(memberIds(TagContact::loadContactsWithTagID(7, db)), (QList<int>{101}));
    ASSERT_TRUE(TagContact::deleteWithTagID(7, db));
    EXPECT_TRUE(TagContact::loadContactsWithTagID(7, db).isEmpty());
    EXPECT_EQ(TagContact::loadContactsWithTagID(8, db).size(), 1);  // other tags untouched
    TagContact::deleteAllWithDB(db);
  });
  EXPECT_EQ(count("TagContact"), 0);
  EXPECT_TRUE(log.contains("update TagContact - sccess"));
  EXPECT_TRUE(log.contains("delete All TagContact - sccess"));
  // Three lines: the delete by full key, the delete through the record, and the delete of the
  // whole tag's members. The line of deleteAllWithDB reads "delete All TagContact" and does not
  // match.
  EXPECT_EQ(log.lines("delete TagContact").size(), 3);
}

// The starting rows cover each outcome: tag 1 stays but loses a member, tag 2 is renamed and gains
// one, tag 3 disappears. Tag 4 exists only in the server list.
TEST_F(TagTest, SynchronisationKeepsExactlyTheServerList) {
  inDB([&](Connection& db) {
    EXPECT_TRUE(makeTag(1, "friends", 2)->createWithDB(db));
    EXPECT_TRUE(makeTag(2, "old name", 1)->createWithDB(db));
    EXPECT_TRUE(makeTag(3, "gone", 1)->createWithDB(db));
    EXPECT_TRUE(makeMember(1, 10, 1, "ann")->createWithDB(db));
    EXPECT_TRUE(makeMember(1, 11, 1, "bob")->createWithDB(db));
    EXPECT_TRUE(makeMember(2, 12, 2, "")->createWithDB(db));
    EXPECT_TRUE(makeMember(3, 10, 1, "ann")->createWithDB(db));
  });
  // Starts after the setup, so the first captured lines are those of the synchronisation.
  LogCapture log;
  inDB([&](Connection& db) {
    synchronise(db, {serverTag(1, "friends", {target(10, 1, "ann-server")}),                  // bob removed
                     serverTag(2, "new name", {target(12, 2, ""), target(13, 0, "helper")}),  // renamed, bot added
                     serverTag(4, "fresh", {target(11, 1, "bob")})});                         // new tag; tag 3 gone
  });
  inDB([&](Connection& db) {
    const QList<TagPtr> tags = Tag::listAllWithDB(db);
    EXPECT_EQ(names(tags), (QStringList{"fresh", "friends", "new name"}));
    for (const auto& tag : tags) EXPECT_EQ(tag->status, 1) << tag->tag_name.toStdString();
    // The counts follow the targets sent: tag 2 goes from 1 to 2, tag 1 from 2 to 1.
    EXPECT_EQ(Tag::loadWithTagID(2, db)->member_count, 2);
    EXPECT_EQ(Tag::loadWithTagID(1, db)->member_count, 1);
    EXPECT_EQ(Tag::loadWithTagID(3, db), nullptr);

    EXPECT_EQ(memberIds(TagContact::loadContactsWithTagID(1, db)), (QList<int>{10}));
    EXPECT_EQ(TagContact::loadWithTagID(1, 10, 1, db)->user_name, "ann");  // stored name stays
    EXPECT_EQ(memberIds(TagContact::loadContactsWithTagID(2, db)), (QList<int>{12, 13}));
    EXPECT_EQ(TagContact::loadWithTagID(2, 13, 0, db)->user_name, "helper");
    // User 10 loses the membership in tag 3 but keeps the one in tag 1, so stale rows are removed
    // per membership and not per user.
    EXPECT_TRUE(TagContact::loadContactsWithTagID(3, db).isEmpty());
    EXPECT_EQ(memberIds(TagContact::loadContactsWithTagID(4, db)), (QList<int>{11}));
  });
  // The four rows are users 10 in tag 1, 12 and 13 in tag 2, and 11 in tag 4.
  EXPECT_EQ(count("TagContact"), 4);
  const QStringList lines = log.lines();
  ASSERT_GE(lines.size(), 4);
  // Only the two marking lines at the start and the two deletions at the end are fixed; the lines
  // between them depend on the list.
  EXPECT_EQ(lines.mid(0, 2),
            (QStringList{"update Tag set all unsync - sccess", "update TagContact set all unsync - sccess"}));
  EXPECT_EQ(lines.mid(lines.size() - 2),
            (QStringList{"delete Tag delete unsync - sccess", "delete TagContact delete unsync - sccess"}));
}

TEST_F(TagTest, TagsOfAMemberComeFromTheJoinedTagRow) {
  inDB([&](Connection& db) {
    EXPECT_TRUE(makeTag(1, "friends", 3, 1)->createWithDB(db));
    EXPECT_TRUE(makeMember(1, 50, 1, "ann", 0)->createWithDB(db));  // membership status differs from the tag's
    EXPECT_TRUE(makeMember(9, 50, 1, "ann")->createWithDB(db));     // tag 9 has no row
    EXPECT_TRUE(makeMember(1, 50, 2, "")->createWithDB(db));        // same id as a group: not asked for

    // The names leave out the membership in tag 9, which has no tag row, whereas
    // loadTagsWithUserID below returns an entry for it too.
    EXPECT_EQ(TagContact::loadTagNamesWithUserID(50, 1, db), (QStringList{"friends"}));

    const QList<TagPtr> tags = TagContact::loadTagsWithUserID(50, 1, db);
    ASSERT_EQ(tags.size(), 2);
    // Tells the two entries apart by id, so the test does not depend on their order.
    const TagPtr known = tags[0]->tag_id == 1 ? tags[0] : tags[1];
    const TagPtr missing = tags[0]->tag_id == 1 ? tags[1] : tags[0];
    EXPECT_EQ(known->tag_name, "friends");
    EXPECT_EQ(known->member_count, 3);
    // The membership was stored with status 0 and the tag with 1, so the 1 comes from the tag row.
    EXPECT_EQ(known->status, 1);
    // Without a tag row the entry is blank: its id is 0, not the 9 of the membership, and its name
    // is null.
    EXPECT_EQ(missing->tag_id, 0);
    EXPECT_TRUE(missing->tag_name.isNull());

    EXPECT_TRUE(TagContact::loadTagNamesWithUserID(51, 1, db).isEmpty());
  });
}

TEST_F(TagTest, EqualityUsesTheKeysAndCopiesCarryTheColumns) {
  const TagPtr tag = makeTag(4, "x", 2, 1);
  tag->haveExpiredMessages = true;
  const TagPtr copy = tag->copy();
  EXPECT_NE(copy.get(), tag.get());
  EXPECT_EQ(copy->tag_name, "x");
  EXPECT_EQ(copy->member_count, 2);
  EXPECT_EQ(copy->status, 1);
  EXPECT_TRUE(tag->isEqual(*copy));
  // The id alone decides: another name with id 4 is equal, the same name with id 5 is not.
  EXPECT_TRUE(tag->isEqual(*makeTag(4, "other")));
  EXPECT_FALSE(tag->isEqual(*makeTag(5, "x")));
  // A tag without an id equals itself as the same object, but not another tag that also lacks one:
  // two missing ids do not count as a match.
  Tag noId;
  EXPECT_TRUE(noId.isEqual(noId));
  EXPECT_FALSE(noId.isEqual(Tag()));
  // The member has the same tag_id 4, but it is a record of another class and therefore never
  // equal.
  EXPECT_FALSE(tag->isEqual(*makeMember(4, 1, 1, "a")));

  const TagContactPtr member = makeMember(4, 1, 1, "a");
  const TagContactPtr memberCopy = member->copy();
  EXPECT_EQ(memberCopy->user_name, "a");
  EXPECT_EQ(memberCopy->status, 1);
  EXPECT_TRUE(member->isEqual(*memberCopy));
  // Name and status differ here and do not matter; a different kind or tag in the next two checks
  // does.
  EXPECT_TRUE(member->isEqual(*makeMember(4, 1, 1, "renamed", 0)));
  EXPECT_FALSE(member->isEqual(*makeMember(4, 1, 2, "a")));
  EXPECT_FALSE(member->isEqual(*makeMember(5, 1, 1, "a")));
  // With one key part unset, even an exact copy is unequal, as with the tag that has no id.
  TagContact partial = *member;
  partial.contact_type.reset();
  EXPECT_FALSE(partial.isEqual(TagContact(partial)));
  EXPECT_FALSE(member->isEqual(*tag));
}

// Most of the room questions get a fixed answer from a tag: setting it as favourite has no effect,
// it has no badge, and it stays out of the chat room list. Only its id and name show through, as
// groupId, groupName and searchKey.
TEST_F(TagTest, ATagAnswersAsABroadcastRoom) {
  const TagPtr tag = makeTag(6, "list", 4);
  tag->setFavorite(true);
  EXPECT_FALSE(tag->favorite());
  EXPECT_EQ(tag->badge(), 0);
  EXPECT_FALSE(tag->mute());
  EXPECT_FALSE(tag->showInChatroomList());
  EXPECT_EQ(tag->groupId(), 6);
  EXPECT_EQ(tag->groupName(), "list");
  EXPECT_EQ(tag->searchKey(), "list");
  EXPECT_EQ(tag->getLastUnreadMessageRowNum(), 0);
  EXPECT_TRUE(tag->loadInprogressMessages("me").isEmpty());
  // Without a handle, create and delete do nothing and report false.
  EXPECT_FALSE(tag->create());
  EXPECT_FALSE(tag->deleteRecord());

  // Lowered first, so the flag seen below was raised by updateLastMessageWithDB, which leaves the
  // Tag table empty.
  DataBaseManager::instance().setChatRoomDataUpdate(false);
  inDB([&](Connection& db) { tag->updateLastMessageWithDB(db); });
  EXPECT_TRUE(DataBaseManager::instance().chatRoomDataUpdate());
  EXPECT_EQ(count("Tag"), 0);  // nothing written
}

// Which status counts as finished depends on the kind: status 2 is done for a text but still
// expired for an image, which needs 3. A higher number does not always mean done either: a video
// is finished at 4 but expired at 404. A kind outside the table is never expired.
TEST_F(TagTest, ExpiredOwnBroadcastMessagesAreCountedByKindAndState) {
  struct Case {
    const char* what;
    int msgType;
    int status;
    int fromDevice;
    const char* owner;
    int show;
    int groupId;
    bool expired;
  };
  const Case cases[] = {
      {"pending text", 0, 1, 0, "me", 1, 6, true},
      {"sent text", 0, 2, 0, "me", 1, 6, false},
      {"pending text of this client", 0, 1, 1, "me", 1, 6, true},  // any device counts
      {"image uploading", 2, 2, 0, "me", 1, 6, true},
      {"image sent", 2, 3, 0, "me", 1, 6, false},
      {"voice", 3, 1, 0, "me", 1, 6, true},
      {"video uploading", 6, 3, 0, "me", 1, 6, true},
      {"video cancelled", 6, 404, 0, "me", 1, 6, true},
      {"video sent", 6, 4, 0, "me", 1, 6, false},
      {"file cancelled", 8, 404, 0, "me", 1, 6, true},
      {"file sent", 8, 2, 0, "me", 1, 6, false},
      {"gif failed", 7, -1, 0, "me", 1, 6, true},
      {"gif sent", 7, 0, 0, "me", 1, 6, false},
      {"sticker", 33, 0, 0, "me", 1, 6, true},
      {"contact card", 34, 0, 0, "me", 1, 6, true},
      {"contact card sent", 34, 1, 0, "me", 1, 6, false},
      {"other sender", 0, 1, 0, "you", 1, 6, false},
      {"hidden", 0, 1, 0, "me", 0, 6, false},
      {"other list", 0, 1, 0, "me", 1, 7, false},
      {"kind outside the table", 130, 1, 0, "me", 1, 6, false},
  };
  // Id 6 matches the groupId of the cases, apart from "other list" with 7. The tag itself is not
  // stored.
  const TagPtr tag = makeTag(6, "list");
  for (const Case& c : cases) {
    inDB([&](Connection& db) {
      // Each case inserts its row under id 1, so the previous one has to be gone; it could also
      // change the answer.
      db.executeUpdate("DELETE FROM BroadcastMessage");
      // Inserted with plain SQL, so the status and kind reach the table exactly as listed. The
      // values must keep the order of the placeholders: status, owner, group_id, msg_type, show,
      // from_device.
      ASSERT_TRUE(db.executeUpdate(
          "INSERT INTO BroadcastMessage (id, status, owner, group_id, msg_type, show, from_device, time) "
          "VALUES (1, ?, ?, ?, ?, ?, ?, 100)",
          {c.status, QString(c.owner), c.groupId, c.msgType, c.show, c.fromDevice}));
      EXPECT_EQ(tag->haveExpiredMessage("me", db), c.expired) << c.what;
    });
  }
}
