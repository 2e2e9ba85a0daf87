/*
 * Checks a key-value settings store that keeps each suite in a file of its own: types,
 * conversions, refusals, threads, damaged files and the moments at which changes reach the disk.
 * Many tests write through one store and read the same path through a second one from openAt(), so
 * the values compared have gone through the file and not just through memory. The inner blocks
 * serve this: their end destroys the writer before the reader opens the file. suite() and
 * standard() hand out shared objects instead, which outlive a test, so tests that use them pick
 * names and keys of their own.
 */
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimeZone>
#include <QUrl>
#include <cstdlib>
#include <set>
#include <thread>
#include <vector>

#include "common/TestSupport.h"
#include "platform/Bundle.h"

using platform::UserDefaults;

namespace {

// A file that cannot be opened reads as empty bytes, just like an empty file, so a caller that
// must tell the two apart has to check that the file exists.
QByteArray readBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT needs a function returning void, and it leaves only this helper: the calling test goes on
// after a failure here.
void writeBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(file.write(bytes), bytes.size());
}

// The bytes of a settings file holding `values`, as the class writes it.
QByteArray settingsFileBytes(const QVariantMap& values) {
  // The store is written in a fresh folder and closed before its bytes are read, so callers can
  // cut or extend them without touching the path they test.
  const QString path = testsupport::freshDir(QStringLiteral("defaults-src")) + QStringLiteral("/s.defaults");
  {
    auto defaults = UserDefaults::openAt(path);
    // setObject takes the value first and the key second. When both are strings a swap still
    // compiles and stores the pair the wrong way round.
    for (auto it = values.cbegin(); it != values.cend(); ++it) defaults->setObject(it.value(), it.key());
    EXPECT_TRUE(defaults->synchronize());
  }
  return readBytes(path);
}

// Gives a path in a fresh folder without creating the file, so a store opened on it starts with no
// saved values.
QString newFilePath() {
  return testsupport::freshDir(QStringLiteral("defaults")) + QStringLiteral("/test.defaults");
}

TEST(UserDefaultsTest, EveryTypeRoundTripsThroughTheFileExactly) {
  const QVariantMap nested{{QStringLiteral("n"), qint64(7)},
                           {QStringLiteral("list"), QVariantList{QStringLiteral("x"), 2.5, false}}};
  // The values are ones a loose format would change: 9007199254740993 is 2^53 + 1 and would lose
  // its last digit as a double, the bytes contain a zero, the empty text is not null, and the
  // string list must not come back as a plain variant list.
  const std::vector<std::pair<QString, QVariant>> values = {
      {QStringLiteral("text"), QStringLiteral("héllo ✓")},
      {QStringLiteral("emptyText"), QString(QLatin1String(""))},
      {QStringLiteral("int64"), qint64(9007199254740993)},
      {QStringLiteral("negative"), qint64(-5)},
      {QStringLiteral("int32"), int(12)},
      {QStringLiteral("double"), 0.1},
      {QStringLiteral("boolFalse"), false},
      {QStringLiteral("boolTrue"), true},
      {QStringLiteral("bytes"), QByteArray("\x00\x01\xff", 3)},
      {QStringLiteral("list"), QVariantList{qint64(1), QStringLiteral("two"), QVariant(nested)}},
      {QStringLiteral("map"), nested},
      {QStringLiteral("dateUtc"), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58, 123), Qt::UTC)},
      {QStringLiteral("dateOffset"), QDateTime(QDate(2001, 1, 1), QTime(8, 0), QTimeZone(8 * 3600))},
      {QStringLiteral("stringList"), QStringList{QStringLiteral("a"), QStringLiteral("b")}},
  };
  const QString path = newFilePath();
  {
    auto defaults = UserDefaults::openAt(path);
    for (const auto& [key, value] : values) ASSERT_TRUE(defaults->setObject(value, key)) << qPrintable(key);
    EXPECT_TRUE(defaults->synchronize());
  }
  auto reread = UserDefaults::openAt(path);
  EXPECT_EQ(reread->dictionaryRepresentation().size(), qsizetype(values.size()));
  for (const auto& [key, value] : values) {
    const QVariant got = reread->objectForKey(key);
    // The type is checked apart from the value because QVariant compares numbers across types: int
    // 12 equals qint64 12, so the next line alone would miss a changed type.
    EXPECT_EQ(got.metaType(), value.metaType()) << qPrintable(key);
    EXPECT_EQ(got, value) << qPrintable(key);
  }
  // The check in the loop sees only the outer type; a number inside a list has to keep its 64-bit
  // type as well.
  EXPECT_EQ(reread->objectForKey(QStringLiteral("list")).toList().at(0).metaType(), QMetaType::fromType<qint64>());
  // QDateTime compares moments, so 08:00 at +8 hours equals 00:00 UTC on the same day. A lost
  // offset shows only here.
  EXPECT_EQ(reread->objectForKey(QStringLiteral("dateOffset")).toDateTime().offsetFromUtc(), 8 * 3600);

  EXPECT_EQ(reread->stringForKey(QStringLiteral("text")), QStringLiteral("héllo ✓"));
  EXPECT_EQ(reread->integerForKey(QStringLiteral("int64")), qint64(9007199254740993));
  EXPECT_DOUBLE_EQ(reread->doubleForKey(QStringLiteral("double")), 0.1);
  EXPECT_TRUE(reread->boolForKey(QStringLiteral("boolTrue")));
  EXPECT_EQ(reread->dataForKey(QStringLiteral("bytes")), QByteArray("\x00\x01\xff", 3));
  EXPECT_EQ(reread->arrayForKey(QStringLiteral("list")).size(), 3);
  // The value is stored as a QStringList, as checked above, but this getter hands it out as a
  // QVariantList.
  EXPECT_EQ(reread->arrayForKey(QStringLiteral("stringList")),
            (QVariantList{QStringLiteral("a"), QStringLiteral("b")}));
  EXPECT_EQ(reread->dictionaryForKey(QStringLiteral("map")), nested);
}

TEST(UserDefaultsTest, TypedGettersConvertLikeTheSystemOrFallBack) {
  // One stored value with the answer of each typed getter. The getters convert independently:
  // "YES" gives true as a boolean but 0 as a number, and 2.75 gives 2 as an integer but keeps its
  // fraction as a double.
  struct Case {
    const char* what;
    QVariant value;  // invalid: key not set
    QString string;  // null: nil expected
    qint64 integer;
    double real;
    bool boolean;
  };
  // Unlike checkedInt64, which refuses 1e300, integerForKey answers the nearest end of the range,
  // here the 64-bit maximum. Bytes and lists are not converted, so they give the same answers as a
  // missing key.
  const std::vector<Case> cases = {
      {"missing key", QVariant(), QString(), 0, 0.0, false},
      {"integer", qint64(-42), QStringLiteral("-42"), -42, -42.0, true},
      {"zero", qint64(0), QStringLiteral("0"), 0, 0.0, false},
      {"double truncates toward zero", 2.75, QStringLiteral("2.75"), 2, 2.75, true},
      {"negative double", -2.75, QStringLiteral("-2.75"), -2, -2.75, true},
      {"huge double saturates", 1e300, QStringLiteral("1e+300"), std::numeric_limits<qint64>::max(), 1e300, true},
      {"bool", true, QStringLiteral("1"), 1, 1.0, true},
      {"numeric text", QStringLiteral(" 12 "), QStringLiteral(" 12 "), 12, 12.0, true},
      {"decimal text", QStringLiteral("3.9"), QStringLiteral("3.9"), 3, 3.9, true},
      {"YES text", QStringLiteral("YES"), QStringLiteral("YES"), 0, 0.0, true},
      {"true text", QStringLiteral("true"), QStringLiteral("true"), 0, 0.0, true},
      {"other text", QStringLiteral("abc"), QStringLiteral("abc"), 0, 0.0, false},
      {"bytes", QByteArray("12"), QString(), 0, 0.0, false},
      {"list", QVariantList{1}, QString(), 0, 0.0, false},
  };
  auto defaults = UserDefaults::openAt(newFilePath());
  const QString key = QStringLiteral("k");
  for (const Case& c : cases) {
    // One key serves all rows, each overwriting the last. The invalid variant of the first row
    // sets nothing, which makes it the missing-key case.
    defaults->setObject(c.value, key);
    EXPECT_EQ(defaults->stringForKey(key), c.string) << c.what;
    // A null QString equals an empty one, so the comparison above cannot tell "no text" from
    // "empty text"; this one does.
    EXPECT_EQ(defaults->stringForKey(key).isNull(), c.string.isNull()) << c.what;
    EXPECT_EQ(defaults->integerForKey(key), c.integer) << c.what;
    EXPECT_DOUBLE_EQ(defaults->doubleForKey(key), c.real) << c.what;
    EXPECT_EQ(defaults->boolForKey(key), c.boolean) << c.what;
  }
  defaults->setObject(QStringLiteral("text"), key);
  // A stored text is of the wrong type for these three getters, and they answer null or empty
  // instead of converting it.
  EXPECT_TRUE(defaults->dataForKey(key).isNull());
  EXPECT_TRUE(defaults->arrayForKey(key).isEmpty());
  EXPECT_TRUE(defaults->dictionaryForKey(key).isEmpty());
}

TEST(UserDefaultsTest, NilValuesRemoveTheKeyAndTheRemovalIsSaved) {
  const QString path = newFilePath();
  {
    auto defaults = UserDefaults::openAt(path);
    const QStringList keys{QStringLiteral("invalid"),   QStringLiteral("nullptr"), QStringLiteral("nullString"),
                           QStringLiteral("nullBytes"), QStringLiteral("removed"), QStringLiteral("empty")};
    // The keys are saved with real values first, so the file holds them and the second
    // synchronize() has to take them out again.
    for (const QString& key : keys) defaults->setObject(QStringLiteral("v"), key);
    ASSERT_TRUE(defaults->synchronize());

    // True although nothing is stored: a null value is an accepted request to remove the key. A
    // type the file cannot keep gives false instead and leaves the old value, as the next test
    // shows.
    EXPECT_TRUE(defaults->setObject(QVariant(), QStringLiteral("invalid")));
    EXPECT_TRUE(defaults->setObject(QVariant::fromValue(nullptr), QStringLiteral("nullptr")));
    EXPECT_TRUE(defaults->setObject(QVariant(QString()), QStringLiteral("nullString")));
    EXPECT_TRUE(defaults->setObject(QVariant(QByteArray()), QStringLiteral("nullBytes")));
    defaults->removeObjectForKey(QStringLiteral("removed"));
    defaults->setObject(QString(QLatin1String("")), QStringLiteral("empty"));  // empty text is a value
    EXPECT_FALSE(defaults->objectForKey(QStringLiteral("invalid")).isValid());
    EXPECT_TRUE(defaults->stringForKey(QStringLiteral("nullString")).isNull());
    ASSERT_TRUE(defaults->synchronize());
  }
  auto reread = UserDefaults::openAt(path);
  // Of the six saved keys only the one set to empty text is left. It must also come back as
  // non-null, so the file has to keep empty and null apart.
  EXPECT_EQ(reread->dictionaryRepresentation().keys(), QStringList{QStringLiteral("empty")});
  EXPECT_FALSE(reread->stringForKey(QStringLiteral("empty")).isNull());
}

TEST(UserDefaultsTest, RefusesValuesTheFileCannotKeepAndKeepsTheOldOne) {
  const QString path = newFilePath();
  {
    auto defaults = UserDefaults::openAt(path);
    defaults->setObject(QStringLiteral("old"), QStringLiteral("k"));
    EXPECT_FALSE(defaults->setObject(QUrl(QStringLiteral("https://example.invalid/")), QStringLiteral("k")));
    // The check looks inside containers: one unsupported element refuses the whole list, including
    // its valid 1.
    EXPECT_FALSE(defaults->setObject(QVariantList{1, QUrl()}, QStringLiteral("k")));
    // An invalid variant removes the key when given as the value itself, but inside a map it makes
    // the map unstorable.
    EXPECT_FALSE(defaults->setObject(QVariantMap{{QStringLiteral("n"), QVariant()}}, QStringLiteral("k")));
    // Characters are not numbers, whatever their integer type.
    EXPECT_FALSE(defaults->setObject(QVariant::fromValue<char>('7'), QStringLiteral("k")));
    EXPECT_FALSE(defaults->setObject(QVariant::fromValue<unsigned char>(7), QStringLiteral("k")));
    EXPECT_FALSE(defaults->setObject(QVariant(QChar(u'7')), QStringLiteral("k")));
    // All six refusals left the first value in place, in memory here and in the file below.
    EXPECT_EQ(defaults->stringForKey(QStringLiteral("k")), QStringLiteral("old"));
    EXPECT_TRUE(defaults->synchronize());
  }
  EXPECT_EQ(UserDefaults::openAt(path)->stringForKey(QStringLiteral("k")), QStringLiteral("old"));
}

TEST(UserDefaultsTest, SuitesAreSeparateFilesUnderTheConfigurationFolder) {
  const QString identifier = platform::Bundle::identifier();
  ASSERT_FALSE(identifier.isEmpty());
  const QString folder =
      QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/") + identifier;

  UserDefaults& a = UserDefaults::suite(QStringLiteral("nc.test.a"));
  UserDefaults& b = UserDefaults::suite(QStringLiteral("nc.test.b"));
  UserDefaults& standard = UserDefaults::standard();
  // Addresses are compared, not contents: asking for the same name twice must give the very same
  // object, or two stores would write over each other's file.
  EXPECT_EQ(&a, &UserDefaults::suite(QStringLiteral("nc.test.a")));
  EXPECT_NE(&a, &b);
  EXPECT_EQ(&standard, &UserDefaults::suite(identifier)) << "one instance per file";
  EXPECT_EQ(standard.filePath(), folder + QStringLiteral("/") + identifier + QStringLiteral(".defaults"));
  EXPECT_EQ(a.filePath(), folder + QStringLiteral("/nc.test.a.defaults"));
  // A suite name never leads out of the folder.
  EXPECT_EQ(QFileInfo(UserDefaults::suite(QStringLiteral("../../x")).filePath()).absolutePath(), folder);

  const QString key = QStringLiteral("nc.suites.key");
  a.setObject(QStringLiteral("in a"), key);
  b.setObject(QStringLiteral("in b"), key);
  EXPECT_EQ(a.stringForKey(key), QStringLiteral("in a"));
  EXPECT_EQ(b.stringForKey(key), QStringLiteral("in b"));
  // The standard store does not look into other suites for a key it lacks.
  EXPECT_FALSE(standard.objectForKey(key).isValid());
  ASSERT_TRUE(a.synchronize());
  ASSERT_TRUE(b.synchronize());
  // openAt() reads the file into a separate store, so this sees only what the synchronize() calls
  // above have saved.
  EXPECT_EQ(UserDefaults::openAt(a.filePath())->stringForKey(key), QStringLiteral("in a"));
  EXPECT_EQ(UserDefaults::openAt(b.filePath())->stringForKey(key), QStringLiteral("in b"));
  // The mask picks the read bits of group and others, and the result must be empty: both bits are
  // off.
  EXPECT_EQ(QFileInfo(a.filePath()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
            QFileDevice::Permissions())
      << "settings are private to the user";

  // Clearing one suite leaves the others alone, in memory and on disk.
  standard.removePersistentDomainForName(QStringLiteral("nc.test.a"));
  // The clearing was asked of standard, yet the reference taken earlier must see it at once, since
  // both names lead to the same shared object for that suite.
  EXPECT_TRUE(a.dictionaryRepresentation().isEmpty());
  EXPECT_EQ(b.stringForKey(key), QStringLiteral("in b"));
  ASSERT_TRUE(a.synchronize());
  EXPECT_TRUE(UserDefaults::openAt(a.filePath())->dictionaryRepresentation().isEmpty());
  // b is a reference, so this calls the store's own reset(), which empties the suite. On the
  // pointers from openAt(), as further down, reset() destroys the store instead.
  b.reset();
  EXPECT_TRUE(b.dictionaryRepresentation().isEmpty());
}

TEST(UserDefaultsTest, SuiteLookupFromManyThreadsGivesOneInstance) {
  // The vector has its full size before the threads start and each thread writes only its own
  // slot, so the slots need no lock.
  std::vector<UserDefaults*> seen(8, nullptr);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < seen.size(); ++i)
    threads.emplace_back([&seen, i] { seen[i] = &UserDefaults::suite(QStringLiteral("nc.test.threads")); });
  for (auto& thread : threads) thread.join();
  // The set drops equal pointers: eight lookups must leave one entry, and a second instance would
  // make it two.
  EXPECT_EQ(std::set<UserDefaults*>(seen.begin(), seen.end()).size(), 1u);
}

TEST(UserDefaultsTest, DamagedFileIsKeptAsideAndTreatedAsEmpty) {
  // The large blob pushes the file past 4000 bytes, so cutting it in half leaves over 2000 bytes
  // and breaks it inside the data, while the case cut to 5 bytes breaks it right at the start.
  const QByteArray good = settingsFileBytes(
      {{QStringLiteral("k"), QStringLiteral("value")}, {QStringLiteral("blob"), QByteArray(4000, 'x')}});
  ASSERT_GT(good.size(), 4000);
  QByteArray otherVersion;
  {
    QDataStream out(&otherVersion, QIODevice::WriteOnly);
    // Written whole, with 99 as its version: this file is to be set aside for the version and not
    // because its bytes end too early.
    out << quint32(0x444E5544) << quint32(99) << QVariantMap{{QStringLiteral("k"), 1}};
  }
  struct Case {
    const char* what;
    QByteArray bytes;
  };
  const std::vector<Case> cases = {
      {"truncated", good.left(good.size() / 2)},
      {"cut inside the header", good.left(5)},
      {"empty", QByteArray()},
      {"garbage", QByteArray("<?xml version=\"1.0\"?><plist>not ours</plist>")},
      {"unknown format version", otherVersion},
      {"trailing bytes", good + QByteArray("junk")},
  };
  for (const Case& c : cases) {
    const QString path = newFilePath();
    writeBytes(path, c.bytes);
    {
      auto defaults = UserDefaults::openAt(path);
      EXPECT_TRUE(defaults->dictionaryRepresentation().isEmpty()) << c.what;
      // Opening moves the bad file instead of copying it, so nothing stands at the path until the
      // next save.
      EXPECT_FALSE(QFileInfo::exists(path)) << c.what;
      EXPECT_EQ(readBytes(path + QStringLiteral(".corrupt")), c.bytes) << c.what;
      defaults->setObject(QStringLiteral("fresh"), QStringLiteral("k"));
      EXPECT_TRUE(defaults->synchronize()) << c.what;
    }
    EXPECT_EQ(UserDefaults::openAt(path)->stringForKey(QStringLiteral("k")), QStringLiteral("fresh")) << c.what;
    // Neither the save nor the second opening may touch the copy set aside, which still holds the
    // damaged bytes.
    EXPECT_EQ(readBytes(path + QStringLiteral(".corrupt")), c.bytes) << c.what;
  }

  // A second damaged file in the same place does not replace the first one kept aside.
  const QString path = newFilePath();
  writeBytes(path, QByteArray("first"));
  (void)UserDefaults::openAt(path);
  // The first opening moved the file away, so the path is free for a second damaged one. It gets
  // the suffix .corrupt.1 because .corrupt is taken.
  writeBytes(path, QByteArray("second"));
  (void)UserDefaults::openAt(path);
  EXPECT_EQ(readBytes(path + QStringLiteral(".corrupt")), QByteArray("first"));
  EXPECT_EQ(readBytes(path + QStringLiteral(".corrupt.1")), QByteArray("second"));
}

TEST(UserDefaultsTest, TemporaryFileOfAnInterruptedWriteNeverReplacesTheGoodFile) {
  const QString path = newFilePath();
  {
    auto defaults = UserDefaults::openAt(path);
    defaults->setObject(QStringLiteral("good"), QStringLiteral("k"));
    ASSERT_TRUE(defaults->synchronize());
  }
  const QByteArray goodBytes = readBytes(path);
  // What a write that died before its rename leaves beside the file: a complete temporary file
  // and a partial one, named the way the save-file swap names them.
  const QByteArray staleBytes = settingsFileBytes({{QStringLiteral("k"), QStringLiteral("stale")}});
  // These bytes are a valid settings file, so a store that picked up leftovers would answer
  // "stale" for the same key.
  writeBytes(path + QStringLiteral(".aB3dE9"), staleBytes);
  writeBytes(path + QStringLiteral(".Zz0000"), staleBytes.left(staleBytes.size() / 2));

  {
    auto defaults = UserDefaults::openAt(path);
    EXPECT_EQ(defaults->stringForKey(QStringLiteral("k")), QStringLiteral("good"));
    EXPECT_EQ(readBytes(path), goodBytes) << "opening alone does not rewrite the file";
    // A new value gives synchronize() something to write, so the good file is replaced while the
    // leftovers lie beside it.
    defaults->setObject(qint64(2), QStringLiteral("added"));
    ASSERT_TRUE(defaults->synchronize());
  }
  auto reread = UserDefaults::openAt(path);
  EXPECT_EQ(reread->stringForKey(QStringLiteral("k")), QStringLiteral("good"));
  EXPECT_EQ(reread->integerForKey(QStringLiteral("added")), 2);
  // The half-written leftover was not taken for a damaged settings file.
  EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".corrupt")));
}

TEST(UserDefaultsTest, WritesBehindWithoutSynchronizeAndWhenDestroyed) {
  const QString path = newFilePath();
  auto defaults = UserDefaults::openAt(path);
  defaults->setObject(QStringLiteral("soon"), QStringLiteral("k"));
  // Each try opens a new store, because the writing one would answer from memory. Until the file
  // is written the key reads as a null text, and the wait goes on.
  EXPECT_TRUE(testsupport::spinUntil(
      [&] { return UserDefaults::openAt(path)->stringForKey(QStringLiteral("k")) == QStringLiteral("soon"); }));

  // Many quick changes with the destruction right behind them make it likely that some are still
  // unwritten when the store goes.
  for (int i = 0; i < 300; ++i) defaults->setInteger(i, QStringLiteral("n%1").arg(i));
  defaults.reset();  // no synchronize(): the destructor writes what is pending
  auto reread = UserDefaults::openAt(path);
  // ASSERT stops at the first lost key instead of reporting up to 300 of them.
  for (int i = 0; i < 300; ++i) ASSERT_EQ(reread->integerForKey(QStringLiteral("n%1").arg(i)), i);
}

TEST(UserDefaultsTest, ProcessSuitesAreWrittenWhenTheApplicationQuits) {
  // A suite is shared and outlives the test, so no destructor runs here, and synchronize() is not
  // called either.
  UserDefaults& defaults = UserDefaults::suite(QStringLiteral("nc.test.quit"));
  for (int i = 0; i < 300; ++i) defaults.setInteger(i, QStringLiteral("q%1").arg(i));
  // What QCoreApplication::exec() emits on its way out.
  ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
  // Read at once, without waiting: the direct call above returns after the directly connected
  // handlers have run, so the values must be in the file by now.
  auto reread = UserDefaults::openAt(defaults.filePath());
  for (int i = 0; i < 300; ++i) ASSERT_EQ(reread->integerForKey(QStringLiteral("q%1").arg(i)), i);
}

TEST(UserDefaultsTest, ConcurrentSettersLoseNothing) {
  const QString path = newFilePath();
  constexpr int kThreads = 8;
  constexpr int kKeysPerThread = 250;
  {
    auto defaults = UserDefaults::openAt(path);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&defaults, t] {
        for (int i = 0; i < kKeysPerThread; ++i) {
          // Each value belongs to one key: t * 100000 + i gives 300017 for thread 3 and i = 17, so
          // a value that landed under another key shows up in the last loop.
          defaults->setObject(qint64(t * 100000 + i), QStringLiteral("t%1-%2").arg(t).arg(i));
          // A scratch key per thread is set and removed on each turn. If a removal got lost, the
          // key would be left over and the size check below would fail.
          defaults->setObject(QStringLiteral("scratch"), QStringLiteral("gone%1").arg(t));
          defaults->removeObjectForKey(QStringLiteral("gone%1").arg(t));
          // Runs for i = 0, 50, 100, 150 and 200, so each thread saves five times while others may
          // still be setting values.
          if (i % 50 == 0) defaults->synchronize();
        }
      });
    }
    for (auto& thread : threads) thread.join();
    // All setters have ended, so this save must contain the final state.
    ASSERT_TRUE(defaults->synchronize());
  }
  auto reread = UserDefaults::openAt(path);
  const QVariantMap all = reread->dictionaryRepresentation();
  // 8 threads with 250 keys each give 2000 entries, with no scratch key among them.
  EXPECT_EQ(all.size(), kThreads * kKeysPerThread);
  for (int t = 0; t < kThreads; ++t)
    for (int i = 0; i < kKeysPerThread; ++i)
      ASSERT_EQ(all.value(QStringLiteral("t%1-%2").arg(t).arg(i)), QVariant(qint64(t * 100000 + i)));
}

}  // namespace

// A program that ends by quick_exit (past the teardown of its statics) still writes what was set.
TEST(UserDefaultsQuickExitChild, SetsAValueAndEndsByQuickExit) {
  // In an ordinary run the variable is not set and the test skips itself; going on would end the
  // whole test program at quick_exit.
  if (qEnvironmentVariable("DNMR_DEFAULTS_QUICK_EXIT_CHILD").isEmpty()) GTEST_SKIP() << "runs only as a child";
  UserDefaults& defaults = UserDefaults::suite(QStringLiteral("nc.quickexit"));
  std::printf("defaults-file=%s\n", qUtf8Printable(defaults.filePath()));
  std::printf("test-root=%s\n", qgetenv("DNMR_TEST_ROOT").constData());
  // quick_exit does not flush the stdio buffers, so without this the parent could miss both lines
  // when it reads through a pipe.
  std::fflush(stdout);
  defaults.setObject(QStringLiteral("kept"), QStringLiteral("nc.quickexit.key"));
  // Runs the at_quick_exit handlers but no atexit handlers and no destructors of statics. With no
  // synchronize() before it, the value has to be written on this way out.
  std::quick_exit(0);
}

TEST(UserDefaultsTest, AValueSetJustBeforeAQuickExitIsWritten) {
  QProcess child;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // This variable lets the child test run instead of skipping itself.
  environment.insert(QStringLiteral("DNMR_DEFAULTS_QUICK_EXIT_CHILD"), QStringLiteral("1"));
  child.setProcessEnvironment(environment);
  // Starts this same test program again, with the filter set to the one child test.
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=UserDefaultsQuickExitChild.SetsAValueAndEndsByQuickExit")});
  ASSERT_TRUE(child.waitForFinished(30000));
  const QString output = QString::fromUtf8(child.readAllStandardOutput());
  // Checked before the exit code, which means nothing for a child that crashed.
  ASSERT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
  ASSERT_EQ(child.exitCode(), 0) << output.toStdString();
  QString path, root;
  for (const QString& line : output.split(u'\n')) {
    // 14 and 10 are the lengths of the two prefixes, so mid() keeps just the path. Other output,
    // such as the test framework's own lines, is passed over.
    if (line.startsWith(QStringLiteral("defaults-file="))) path = line.mid(14);
    if (line.startsWith(QStringLiteral("test-root="))) root = line.mid(10);
  }
  // A child that skipped its test also exits with 0; the missing path gives it away.
  ASSERT_FALSE(path.isEmpty()) << output.toStdString();
  {
    auto reread = UserDefaults::openAt(path);
    EXPECT_EQ(reread->stringForKey(QStringLiteral("nc.quickexit.key")), QStringLiteral("kept"));
  }
  // quick_exit skips the destructors of statics, so the child's folder is cleared from here. The
  // path comes from the child's output, and the recursive delete runs only when it contains the
  // test folder prefix.
  if (!root.isEmpty() && root.contains(QStringLiteral("dnmr-test-"))) QDir(root).removeRecursively();
}
