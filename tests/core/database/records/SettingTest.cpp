/*
 * Checks the key and value settings record: its writes, reads, log lines, dictionary form and
 * equality. The database tests run inside inDB blocks on an explicit connection, and a LogCapture
 * opened before a block collects what the writes report. The key identifies the row and decides
 * equality, while the value is free text that may be null. The plain TEST cases need no table, and
 * the last of them covers the forms that are given no handle.
 */
#include <gtest/gtest.h>

#include "RecordTestSupport.h"
#include "core/database/records/Setting.h"

using database::Connection;
using recordtest::LogCapture;

class SettingTest : public recordtest::RecordTest {};

TEST_F(SettingTest, ReadOrCreateWritesTheDefaultThenUpdatesIt) {
  inDB([](Connection& db) {
    EXPECT_EQ(Setting::loadBySettingKey(QString::fromLatin1(Setting::kLastDeletedMessageId), db), nullptr);

    // The sequence the delete synchronisation runs inside its block.
    SettingPtr setting = Setting::loadBySettingKey(QString::fromLatin1(Setting::kLastDeletedMessageId), db);
    // The read above has just returned nullptr, so this branch runs here. The insert happens in
    // the same block as the read, with no other block of the queue in between.
    if (!setting) {
      setting = std::make_shared<Setting>(QString::fromLatin1(Setting::kLastDeletedMessageId),
                                          QString::fromLatin1(Setting::kDefaultValue));
      ASSERT_TRUE(setting->createWithDB(db));
    }
    SettingPtr stored = Setting::loadBySettingKey(QString::fromLatin1(Setting::kLastDeletedMessageId), db);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->setting_value, QStringLiteral("0"));

    // The change goes through the record made in memory, not through the one read back, so an
    // update needs no earlier load. The number is kept as text.
    setting->setting_value = QStringLiteral("1234567890123");
    EXPECT_TRUE(setting->updateWithDB(db));
    EXPECT_EQ(Setting::loadBySettingKey(QString::fromLatin1(Setting::kLastDeletedMessageId), db)->setting_value,
              QStringLiteral("1234567890123"));
  });
  // One row shows that the update rewrote the entry instead of adding a second one.
  EXPECT_EQ(count(QStringLiteral("Setting")), 1);
}

TEST_F(SettingTest, DuplicateInsertFailsKeepsTheRowAndLogsFail) {
  LogCapture log;
  inDB([](Connection& db) {
    EXPECT_TRUE(Setting(QStringLiteral("k"), QStringLiteral("first")).createWithDB(db));
    // The key alone clashes, since the values differ, and the read below still returns "first".
    EXPECT_FALSE(Setting(QStringLiteral("k"), QStringLiteral("second")).createWithDB(db));
    EXPECT_EQ(Setting::loadBySettingKey(QStringLiteral("k"), db)->setting_value, QStringLiteral("first"));
  });
  // No filter is given, so the whole captured log is compared. The read between the writes must
  // therefore log nothing.
  const QStringList lines = log.lines();
  EXPECT_EQ(lines,
            (QStringList{QStringLiteral("#DB create Setting - sccess"), QStringLiteral("#DB create Setting - fail")}));
}

TEST_F(SettingTest, WritesLogTheirOutcome) {
  LogCapture log;
  inDB([](Connection& db) {
    Setting a(QStringLiteral("a"), QStringLiteral("1"));
    ASSERT_TRUE(a.createWithDB(db));
    a.setting_value = QStringLiteral("2");
    EXPECT_TRUE(a.updateWithDB(db));
    EXPECT_TRUE(a.deleteWithDB(db));
    EXPECT_EQ(Setting::loadBySettingKey(QStringLiteral("a"), db), nullptr);
    // The table is already empty here, and deleting everything still counts as a success.
    Setting::deleteAllWithDB(db);
  });
  EXPECT_EQ(
      log.lines(),
      (QStringList{QStringLiteral("#DB create Setting - sccess"), QStringLiteral("#DB update Setting - sccess"),
                   QStringLiteral("#DB delete Setting - sccess"), QStringLiteral("#DB delete All Setting - sccess")}));

  // A statement that cannot run (table gone) answers false and logs "fail".
  LogCapture failed;
  inDB([](Connection& db) {
    // With the table gone each later statement fails, which reaches the "fail" branch of all three
    // writes that follow.
    ASSERT_TRUE(db.executeUpdate(QStringLiteral("DROP TABLE Setting")));
    Setting b(QStringLiteral("b"), QStringLiteral("1"));
    EXPECT_FALSE(b.updateWithDB(db));
    EXPECT_FALSE(b.deleteWithDB(db));
    Setting::deleteAllWithDB(db);
    // Failed reads look just like reads that found nothing: an empty list and nullptr. A caller
    // cannot tell the two apart from the result.
    EXPECT_TRUE(Setting::listAllWithDB(db).isEmpty());
    EXPECT_EQ(Setting::loadBySettingKey(QStringLiteral("b"), db), nullptr);
  });
  // The filter limits the comparison to "#DB" lines; other output caused by the failing statements
  // is not checked.
  EXPECT_EQ(failed.lines(QStringLiteral("#DB")),
            (QStringList{QStringLiteral("#DB update Setting - fail"), QStringLiteral("#DB delete Setting - fail"),
                         QStringLiteral("#DB delete All Setting - fail")}));
}

TEST_F(SettingTest, ListAllOrdersByKeyTextAndDeleteAllEmptiesTheTable) {
  inDB([](Connection& db) {
    EXPECT_TRUE(Setting::listAllWithDB(db).isEmpty());
    ASSERT_TRUE(Setting(QString::fromLatin1(Setting::kLastDeletedMessageId), QStringLiteral("7")).createWithDB(db));
    // The chatroom key is inserted second but listed first, because the order follows the key text
    // and "C" sorts before "M".
    ASSERT_TRUE(Setting(QString::fromLatin1(Setting::kLastDeletedChatroomId), QStringLiteral("9")).createWithDB(db));
    const QList<SettingPtr> all = Setting::listAllWithDB(db);
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0]->setting_key, QStringLiteral("lastDeletedChatroomId"));
    EXPECT_EQ(all[0]->setting_value, QStringLiteral("9"));
    EXPECT_EQ(all[1]->setting_key, QStringLiteral("lastDeletedMessageId"));
    Setting::deleteAllWithDB(db);
    EXPECT_TRUE(Setting::listAllWithDB(db).isEmpty());
  });
}

TEST_F(SettingTest, NullValueIsStoredAsNullAndReadBackAsNull) {
  inDB([](Connection& db) {
    ASSERT_TRUE(Setting(QStringLiteral("k"), QString()).createWithDB(db));
    // The two rows differ only in null against empty text, and the difference has to survive the
    // round trip. Binding a null QString as "" would break the first expectation below.
    ASSERT_TRUE(Setting(QStringLiteral("e"), QStringLiteral("")).createWithDB(db));
    EXPECT_TRUE(Setting::loadBySettingKey(QStringLiteral("k"), db)->setting_value.isNull());
    const QString empty = Setting::loadBySettingKey(QStringLiteral("e"), db)->setting_value;
    EXPECT_FALSE(empty.isNull());
    EXPECT_TRUE(empty.isEmpty());
    // A record without a key cannot be stored: the key column is required.
    EXPECT_FALSE(Setting(QString(), QStringLiteral("v")).createWithDB(db));
  });
}

TEST(SettingRecord, DictionaryFormLeavesMissingValuesOutAndTemplateWins) {
  Setting noValue(QStringLiteral("k"), QString());
  // A null value leaves its key out of the map altogether, so a reader has to test for presence.
  EXPECT_EQ(noValue.toDictionary(), (QVariantMap{{QStringLiteral("setting_key"), QStringLiteral("k")}}));
  EXPECT_EQ(noValue.toDictionary(), noValue.toDictionaryWithTemplate({}));

  Setting full(QStringLiteral("k"), QStringLiteral("v"));
  // The three entries cover the merge rules: "t" replaces the record's "v", "extra" is added, and
  // "gone" is dropped because its QVariant is invalid.
  const QVariantMap merged = full.toDictionaryWithTemplate({{QStringLiteral("setting_value"), QStringLiteral("t")},
                                                            {QStringLiteral("extra"), 5},
                                                            {QStringLiteral("gone"), QVariant()}});
  EXPECT_EQ(merged, (QVariantMap{{QStringLiteral("setting_key"), QStringLiteral("k")},
                                 {QStringLiteral("setting_value"), QStringLiteral("t")},
                                 {QStringLiteral("extra"), 5}}));

  Setting fromDict;
  // The unknown "other" entry is ignored and the call still answers true, and the absent
  // setting_value stays null.
  EXPECT_TRUE(fromDict.initWithDictionary(
      {{QStringLiteral("setting_key"), QStringLiteral("x")}, {QStringLiteral("other"), 1}}));
  EXPECT_EQ(fromDict.setting_key, QStringLiteral("x"));
  EXPECT_TRUE(fromDict.setting_value.isNull());
}

TEST(SettingRecord, EqualityByKeyAndCopies) {
  Setting a(QStringLiteral("k"), QStringLiteral("1"));
  Setting b(QStringLiteral("k"), QStringLiteral("2"));
  Setting c(QStringLiteral("other"), QStringLiteral("1"));
  Setting nilKey1(QString(), QStringLiteral("1"));
  Setting nilKey2(QString(), QStringLiteral("1"));
  EXPECT_TRUE(a.isEqual(b));
  EXPECT_FALSE(a.isEqual(c));
  // A record without a key equals itself only; another one with the same contents does not count
  // as equal.
  EXPECT_TRUE(nilKey1.isEqual(nilKey1));
  EXPECT_FALSE(nilKey1.isEqual(nilKey2));
  EXPECT_FALSE(nilKey1.isEqual(a));

  // The copy is a separate object, so changing its value leaves the source at "1". The two remain
  // equal because the key is unchanged.
  SettingPtr copy = a.copy();
  copy->setting_value = QStringLiteral("changed");
  EXPECT_EQ(a.setting_value, QStringLiteral("1"));
  EXPECT_TRUE(copy->isEqual(a));
}

TEST(SettingRecord, FormsWithoutAHandleDoNothing) {
  Setting s(QStringLiteral("k"), QStringLiteral("v"));
  EXPECT_FALSE(s.create());
  EXPECT_FALSE(s.deleteRecord());
  // Both dictionary forms answer nullopt, not an empty list as the SequenceId form does for an
  // empty table.
  EXPECT_FALSE(Setting::allConvertToDictionary().has_value());
  EXPECT_FALSE(Setting::allConvertToDictionaryWithTemplate({{QStringLiteral("a"), 1}}).has_value());
}
