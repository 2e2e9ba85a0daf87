// The account's kanban title cache file: round trip, atomic replacement and entries of wrong type.
#include <QDir>
#include <QFileInfo>
#include <QTimeZone>

#include "KanbanRecordsTestSupport.h"
#include "core/kanban/KanbanTitleCache.h"
#include "core/transfer/DNMRMediaFileManager.h"

namespace {

using kanbantest::KanbanRecordsTest;
using kanbantest::onWorker;

kanban::TitleCache read(const QString& account) {
  return onWorker([account] { return kanban::readTitleCache(account); });
}
bool write(const QString& account, const kanban::TitleCache& cache) {
  return onWorker([&] { return kanban::writeTitleCache(account, cache); });
}
void replaceFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(file.write(bytes), bytes.size());
}

TEST_F(KanbanRecordsTest, TitleCacheRoundTripsAndReplacesTheWholeFile) {
  EXPECT_TRUE(read(accountName).isEmpty()) << "no file yet";
  const QDateTime date = QDateTime::fromMSecsSinceEpoch(1700000000123, QTimeZone::utc());
  kanban::TitleCache cache{{QStringLiteral("12-34"), {QStringLiteral("Ünïcode ✓ board"), date}},
                           {QStringLiteral("501"), {QStringLiteral("Group board"), QDateTime()}}};
  ASSERT_TRUE(write(accountName, cache));
  kanban::TitleCache back = read(accountName);
  ASSERT_EQ(back.size(), 2);
  EXPECT_EQ(back.value("12-34").title, QStringLiteral("Ünïcode ✓ board"));
  EXPECT_EQ(back.value("12-34").date, date);
  EXPECT_EQ(back.value("501").title, QStringLiteral("Group board"));
  EXPECT_FALSE(back.value("501").date.isValid());

  cache.remove(QStringLiteral("501"));
  ASSERT_TRUE(write(accountName, cache));
  back = read(accountName);
  EXPECT_EQ(back.keys(), QStringList{QStringLiteral("12-34")});
  // Nothing is left beside the file from the atomic write.
  const QFileInfo file(DNMRMediaFileManager::getKanbanTitleCachePathWithName(accountName));
  const QStringList siblings =
      QDir(file.absolutePath()).entryList({file.fileName() + QStringLiteral("*")}, QDir::Files);
  EXPECT_EQ(siblings, QStringList{file.fileName()});
  // Another account's cache is its own.
  EXPECT_TRUE(read(accountName + QStringLiteral("x")).isEmpty());
}

TEST_F(KanbanRecordsTest, TitleCacheSkipsWrongTypedEntriesAndReadsAnUnreadableFileAsEmpty) {
  const QString path = DNMRMediaFileManager::getKanbanTitleCachePathWithName(accountName);
  ASSERT_FALSE(path.isEmpty());
  replaceFile(path, kanbantest::fixture(QStringLiteral("records-title-cache-mixed.json")).toJson());
  const kanban::TitleCache mixed = read(accountName);
  QStringList keys = mixed.keys();
  keys.sort();
  EXPECT_EQ(keys, (QStringList{QStringLiteral("101"), QStringLiteral("102"), QStringLiteral("103")}));
  EXPECT_EQ(mixed.value("101").date, QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 89), QTimeZone::utc()));
  EXPECT_EQ(mixed.value("102").date.toMSecsSinceEpoch(), 1700000000000);
  EXPECT_EQ(mixed.value("103").title, QStringLiteral("Ok without date"));

  const QByteArray unreadable[] = {"{\"101\": {\"title\": \"cut", "[{\"title\": \"a list\"}]", "\"text\"", "",
                                   QByteArray("\x00\xff\xfe", 3)};
  for (const QByteArray& bytes : unreadable) {
    SCOPED_TRACE(bytes.toStdString());
    replaceFile(path, bytes);
    EXPECT_TRUE(read(accountName).isEmpty());
  }
  // A cache read as empty can be written over.
  ASSERT_TRUE(write(accountName, {{QStringLiteral("9"), {QStringLiteral("Fresh"), QDateTime()}}}));
  EXPECT_EQ(read(accountName).value("9").title, QStringLiteral("Fresh"));
}

TEST_F(KanbanRecordsTest, TitleCacheNeedsAnAccount) {
  EXPECT_TRUE(read(QString()).isEmpty());
  EXPECT_FALSE(write(QString(), {{QStringLiteral("9"), {QStringLiteral("Fresh"), QDateTime()}}}));
  EXPECT_FALSE(write(QStringLiteral("../escape"), {{QStringLiteral("9"), {QStringLiteral("Fresh"), QDateTime()}}}));
}

}  // namespace
