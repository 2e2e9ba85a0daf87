/*
 * Checks the wording Announce produces for people: timer durations, resolved display names, and
 * notices built from a type number plus content. The duration cases run without an account, while
 * the notice cases share a fixture that signs in, stores one contact and builds a group in memory.
 * Expected notices are assembled from the same text keys as the results, so those cases verify
 * which key and arguments were picked, not how the sentence reads. The display name source is
 * static and outlives a test, so the fixture clears it afterwards.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QHash>
#include <QJsonDocument>

#include "RecordTestSupport.h"
#include "core/database/DataBaseManager.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/MiscUtil.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/Announce.h"
#include "core/rooms/Contact.h"
#include "core/settings/AccountPreferenceManager.h"
#include "core/settings/InAppSettingManager.h"
#include "platform/Format.h"

using database::Connection;
using platform::stringWithFormat;

namespace {

QString tr(const char* key) {
  return foundation::localized(QString::fromUtf8(key));
}

// The English duration text of a count of one unit: the singular for exactly 1.
QString counted(int n, const char* unit) {
  // The unit words are spelled out in English here instead of being looked up, so the duration
  // cases match only while the English texts are in use. For 2 and msg_time_unit_min the result is
  // "2 minutes".
  const QHash<QString, QString> words = {{"msg_time_unit_sec", "second"},
                                         {"msg_time_unit_min", "minute"},
                                         {"msg_time_unit_hour", "hour"},
                                         {"msg_time_unit_day", "day"}};
  return QString::number(n) + QLatin1Char(' ') + words.value(QString::fromLatin1(unit)) +
         (n == 1 ? QString() : QStringLiteral("s"));
}
QString one(const char* unit) {
  return counted(1, unit);
}
QString many(int n, const char* unit) {
  return counted(n, unit);
}

}  // namespace

TEST(AnnounceDurationTest, UnitsAndLimits) {
  struct Case {
    double seconds;
    QString expected;
  };
  // The cases sit on both sides of each switch of unit and show that a started unit does not
  // count: 119 s is still 1 minute. Zero and negatives give the default text, but 0.5 is above
  // zero and so reads as 0 seconds. The upper limit is 14600 days of 86400 s, or 1261440000 s; one
  // second less is 14599 whole days. 5e12 lies beyond 32 bits, so narrowing the seconds to such an
  // integer could pick another text.
  const Case cases[] = {
      {0, tr("msg_default")},
      {-5, tr("msg_default")},
      {0.5, many(0, "msg_time_unit_sec")},
      {1, one("msg_time_unit_sec")},
      {1.5, one("msg_time_unit_sec")},  // one whole second
      {59, many(59, "msg_time_unit_sec")},
      {60, one("msg_time_unit_min")},
      {119, one("msg_time_unit_min")},
      {120, many(2, "msg_time_unit_min")},
      {3599, many(59, "msg_time_unit_min")},
      {3600, one("msg_time_unit_hour")},
      {7199, one("msg_time_unit_hour")},
      {7200, many(2, "msg_time_unit_hour")},
      {86399, many(23, "msg_time_unit_hour")},
      {86400, one("msg_time_unit_day")},
      {172799, one("msg_time_unit_day")},
      {172800, many(2, "msg_time_unit_day")},
      {1261439999, many(14599, "msg_time_unit_day")},
      {1261440000, tr("msg_do_not_delete")},
      {5e12, tr("msg_do_not_delete")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Announce::convertTimerStringByTimeInterval(c.seconds), c.expected) << c.seconds;
  }
  // The texts are real words, not keys.
  EXPECT_NE(tr("msg_default"), "msg_default");
}

// bob exists under two names, as a contact and as a group member, carol just in the group and dave
// in neither, so the name in a result tells which source supplied it.
class AnnounceNoticeTest : public recordtest::SignedInTest {
 protected:
  void SetUp() override {
    recordtest::SignedInTest::SetUp();
    AccountPreferenceManager::instance().setDisplayName(QStringLiteral("Me Myself"), accountName);
    inDB([](Connection& db) {
      auto bob = std::make_shared<Contact>();
      bob->accountName = QStringLiteral("bob");
      bob->displayName = QStringLiteral("Bob B");
      ASSERT_TRUE(bob->createWithDB(db));
    });
    group = std::make_shared<GroupInfo>();
    group->memberList = QStringLiteral(
        R"([{"userName":"carol","displayName":"Carol G"},{"userName":"bob","displayName":"Bob in group"}])");
  }
  void TearDown() override {
    // Clearing the source keeps a lambda set by one test from answering name lookups in the next.
    Announce::setRetainedDisplayNameSource(nullptr);
    recordtest::SignedInTest::TearDown();
  }
  QString notice(const QString& json, int type, const GroupInfoPtr& g) {
    return Announce::getGroupAnnounceString(json, type, accountName, g);
  }
  // Reads the group at call time, so a test may change its fields between two calls.
  QString notice(const QString& json, int type) { return notice(json, type, group); }

  GroupInfoPtr group;
};

TEST_F(AnnounceNoticeTest, DisplayNamesComeFromServicerOwnNameContactThenGroup) {
  const QString me = accountName;
  EXPECT_EQ(Announce::getDisplayName(me, me, group), "Me Myself");
  EXPECT_EQ(Announce::getDisplayName(QStringLiteral("bob"), me, group), "Bob B");  // contact before group
  EXPECT_EQ(Announce::getDisplayName(QStringLiteral("carol"), me, group), "Carol G");
  EXPECT_EQ(Announce::getDisplayName(QStringLiteral("carol"), me, nullptr), "carol");
  EXPECT_EQ(Announce::getDisplayName(QStringLiteral("dave"), me, group), "dave");
  // Comparing a null QString with an empty one gives true in Qt, so this accepts either.
  EXPECT_EQ(Announce::getDisplayName(QString(), me, group), QStringLiteral(""));

  // A running message engine answers first; the group still fills in what it left unresolved.
  Announce::setRetainedDisplayNameSource([me](const QString& account, const QString& name) -> std::optional<QString> {
    // nullopt means that no engine serves the account, which sends the lookup to the local data; a
    // name returned unchanged means the engine was asked but could not resolve it.
    if (account != me) return std::nullopt;
    return name == QStringLiteral("dave") ? QStringLiteral("Dave S") : name;
  });
  EXPECT_EQ(Announce::getDisplayName(QStringLiteral("dave"), me, group), "Dave S");
  // The source hands back "bob" unchanged, so the group entry is used and the stored contact "Bob
  // B" is passed over, unlike the lookup above without a source.
  EXPECT_EQ(Announce::getDisplayName(QStringLiteral("bob"), me, group), "Bob in group");

  // An engine running only for another account leaves this account's names to its own data.
  Announce::setRetainedDisplayNameSource([](const QString& account, const QString&) -> std::optional<QString> {
    return account == QStringLiteral("someone-else") ? std::optional<QString>(QStringLiteral("X")) : std::nullopt;
  });
  EXPECT_EQ(Announce::getDisplayName(QStringLiteral("bob"), me, group), "Bob B");
  EXPECT_EQ(Announce::getDisplayName(me, me, nullptr), "Me Myself");
}

TEST_F(AnnounceNoticeTest, GroupKindsFormatTheirKeysWithResolvedNames) {
  const QString me = accountName;
  struct Case {
    int type;
    // The unit of a duration depends on the kind: 29 counts milliseconds, so 86400000 becomes
    // 86400 s, while 500 and 501 count seconds. Zero differs too: 29 gives no text, 500 the
    // disabled text and 501 the default keep time. Kind 600 carries JSON inside a string, so its
    // message has to be parsed a second time to reach the total.
    QString json;
    QString expected;
  };
  // One target for each way to a name: carol comes from the group, zed is unknown locally and uses
  // the displayName sent along, bob comes from the contact.
  const QString targets =
      QStringLiteral(R"("targets":[{"userName":"carol"},{"userName":"zed","displayName":"Zed Z"},{"userName":"bob"}])");
  // Kind 12 uses the one-name text when actor and message are the same account and the two-name
  // text otherwise. Kind 23 names the content's account when the actor is "system", else the
  // actor. Kind 28 reads a missing state as disabled, 1 as enabled, and gives nothing for 2. Kinds
  // 13 and 94 insert the message as it stands, so "bob" is not turned into "Bob B".
  const Case cases[] = {
      // Kind 11: with targets the actor falls back to actorDisplayname; the list joins every target.
      {11, QStringLiteral(R"({"actor":"dave","actorDisplayname":"Dave D",%1})").arg(targets),
       stringWithFormat(tr("group_announce_11"), "Dave D", "Carol G, Zed Z, Bob B")},
      // Without targets: disp(actor) only, and the message split at commas.
      {11, QStringLiteral(R"({"actor":"dave","actorDisplayname":"Dave D","message":"carol,bob,x"})"),
       stringWithFormat(tr("group_announce_11"), "dave", "Carol G, Bob B, x")},
      {26, QStringLiteral(R"({"actor":"bob","message":"carol"})"),
       stringWithFormat(tr("%@ make %@ group admin"), "Bob B", "Carol G")},
      {12, QStringLiteral(R"({"actor":"bob","message":"bob"})"), stringWithFormat(tr("group_announce_12_2"), "Bob B")},
      {12, QStringLiteral(R"({"actor":"bob","message":"zed","targets":[{"userName":"zed","displayName":"Zed Z"}]})"),
       stringWithFormat(tr("group_announce_12_1"), "Bob B", "Zed Z")},
      {12, QStringLiteral(R"({"actor":"bob","message":"zed"})"),
       stringWithFormat(tr("group_announce_12_1"), "Bob B", "zed")},
      {13, QStringLiteral(R"({"actor":"%1","message":"New name"})").arg(me),
       stringWithFormat(tr("group_announce_13"), "Me Myself", "New name")},
      {94, QStringLiteral(R"({"actor":"carol","message":"bob"})"),
       stringWithFormat(tr("group_announce_13"), "Carol G", "bob")},
      {17, QStringLiteral(R"({"actor":"carol"})"), stringWithFormat(tr("group_announce_12_2"), "Carol G")},
      {93, QStringLiteral(R"({"actor":"dave"})"), stringWithFormat(tr("group_announce_12_2"), "dave")},
      {18, QStringLiteral(R"({"actor":"bob"})"), stringWithFormat(tr("group_announce_18"), "Bob B")},
      {96, QStringLiteral(R"({"actor":"dave","actorDisplayname":"Dave D"})"),
       stringWithFormat(tr("group_announce_18"), "Dave D")},
      {23, QStringLiteral(R"({"actor":"system","content":"carol"})"),
       stringWithFormat(tr("group_announce_12_2"), "Carol G")},
      {23, QStringLiteral(R"({"actor":"bob","content":"carol"})"),
       stringWithFormat(tr("group_announce_12_2"), "Bob B")},
      {27, QStringLiteral(R"({"actor":"bob","message":"carol"})"),
       stringWithFormat(tr("%@ dissmiss %@ as admin"), "Bob B", "Carol G")},
      {92, QStringLiteral(R"({"actor":"bob","message":"zed","targets":[{"userName":"zed","displayName":"Zed Z"}]})"),
       stringWithFormat(tr("group_announce_12_1"), "Bob B", "Zed Z")},
      {28, QStringLiteral(R"({"actor":"bob"})"),
       stringWithFormat(tr("%@ disabled joining this conversation by link"), "Bob B")},
      {28, QStringLiteral(R"({"actor":"system","userName":"carol","state":1})"),
       stringWithFormat(tr("%@ enabled joining this conversation by link"), "Carol G")},
      {28, QStringLiteral(R"({"actor":"bob","state":2})"), QStringLiteral("")},
      {37, QStringLiteral(R"({"actor":"bob"})"), stringWithFormat(tr("group_announce_14"), "Bob B")},
      {91, QStringLiteral(R"({"actor":"carol"})"), stringWithFormat(tr("group_announce_14"), "Carol G")},
      {70, QStringLiteral(R"({"message":"carol"})"), stringWithFormat(tr("%@ join the group by QR code"), "Carol G")},
      {700, QStringLiteral(R"({"actor":"bob"})"), stringWithFormat(tr("group_announce_12_3"), "Bob B")},
      {600, QStringLiteral(R"({"actor":"bob","message":"{\"total\":12}"})"),
       stringWithFormat(tr("subgroup_system_message_deletion_notification"), "Bob B", "12")},
      {29, QStringLiteral(R"({"message":86400000})"),
       stringWithFormat(tr("chat_history_keep_for"), MiscUtil::convertTimerStringByTimeInterval(86400))},
      {29, QStringLiteral(R"({"message":0})"), QStringLiteral("")},
      {29, QStringLiteral(R"({})"), QStringLiteral("")},
      {29, QStringLiteral(R"({"message":1e300})"), QStringLiteral("")},
      // A state beyond any whole number reads as a missing one.
      {28, QStringLiteral(R"({"actor":"bob","state":1e300})"),
       stringWithFormat(tr("%@ disabled joining this conversation by link"), "Bob B")},
      {500, QStringLiteral(R"({"value":3600})"),
       stringWithFormat(tr("msg_you_changed_your_disappearing_messages_to"), one("msg_time_unit_hour"))},
      {500, QStringLiteral(R"({"value":0})"), tr("msg_you_disabled_disappearing_messages")},
      {500, QStringLiteral(R"({})"), tr("msg_you_disabled_disappearing_messages")},
      {501, QStringLiteral(R"({"value":604800})"),
       stringWithFormat(tr("chat_history_keep_for_you"), MiscUtil::convertTimerStringByTimeInterval(604800))},
      {501, QStringLiteral(R"({"value":0})"),
       stringWithFormat(tr("chat_history_keep_for_you"), MiscUtil::convertTimerStringByTimeInterval(double(
                                                             InAppSettingManager::getDefaultDeleteMsgCountTime())))},
      {501, QStringLiteral(R"({})"), QStringLiteral("")},
      {80, QStringLiteral("plain words, not JSON"), QStringLiteral("plain words, not JSON")},
      {999, QStringLiteral(R"({"actor":"bob"})"), QStringLiteral("")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json.toStdString());
    EXPECT_EQ(notice(c.json, c.type), c.expected) << c.type;
  }
  // Every key has a text; an English sentence key is its own English text.
  for (const char* key :
       {"group_announce_11", "group_announce_12_1", "group_announce_13", "msg_default", "chat_history_keep_for_you"}) {
    // A lookup that merely echoed its key would do so on both sides of the table above and go
    // unnoticed there.
    EXPECT_NE(tr(key), QString::fromUtf8(key)) << key;
  }
  const QString missing = QStringLiteral("<no text>");
  // This key equals its English text, so comparing with the key proves nothing; a fallback unlike
  // any real text shows whether an entry was found.
  EXPECT_NE(BundleEx::localizedStringForKey(QStringLiteral("%@ make %@ group admin"), missing), missing);
}

TEST_F(AnnounceNoticeTest, DisbandNoticesNeedAGroupWithATimestamp) {
  group->disbandTimestamp = 0;
  EXPECT_EQ(notice(QStringLiteral("{}"), 57), QStringLiteral(""));
  EXPECT_EQ(notice(QStringLiteral("{}"), 58), QStringLiteral(""));
  EXPECT_EQ(notice(QStringLiteral("{}"), 57, nullptr), QStringLiteral(""));

  const qint64 ms = 1767225600999;  // 2026-01-01 00:00 UTC, as a local date
  group->disbandTimestamp = ms;
  // Integer division drops the 999 ms. The expected date is formatted in local time, so the case
  // also holds in time zones where this moment still falls on 2025/12/31.
  const QString date = QDateTime::fromSecsSinceEpoch(ms / 1000).toString(QStringLiteral("yyyy/MM/dd"));
  EXPECT_EQ(notice(QStringLiteral("{}"), 57), stringWithFormat(tr("The group will automatically disband at %@"), date));
  // Kind 58 shows no date, yet it depends on the timestamp: with 0 above it gave no text.
  EXPECT_EQ(notice(QStringLiteral("{}"), 58), tr("The group will automatically disband in 1 hour"));
}

TEST_F(AnnounceNoticeTest, OneToOneNoticesAndBrokenContentNeverFail) {
  // No group: names come from the account and its contacts only.
  EXPECT_EQ(notice(QStringLiteral(R"({"actor":"carol","actorDisplayname":"C from server"})"), 18, nullptr),
            stringWithFormat(tr("group_announce_18"), "C from server"));
  // Neither a server name, a group nor a contact knows carol here, which leaves the account name.
  EXPECT_EQ(notice(QStringLiteral(R"({"actor":"carol"})"), 18, nullptr),
            stringWithFormat(tr("group_announce_18"), "carol"));
  // Content that is not a JSON object leaves every value absent.
  EXPECT_EQ(notice(QStringLiteral("not json"), 18), stringWithFormat(tr("group_announce_18"), ""));
  // An array is valid JSON but has no "value", so kind 500 takes its path for a missing number.
  EXPECT_EQ(notice(QStringLiteral("[1,2]"), 500), tr("msg_you_disabled_disappearing_messages"));
  EXPECT_EQ(notice(QString(), 29), QStringLiteral(""));
}
