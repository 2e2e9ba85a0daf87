// The foundation toolbox: folders, file copies, backup exclusion, JSON, dates, texts and checks.
#include <gtest/gtest.h>
#include <sys/xattr.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>
#include <cerrno>
#include <limits>

#include "TestSupport.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/MiscUtil.h"
#include "platform/AppFolders.h"

namespace {

QString W(const char* key) {
  return foundation::localized(QString::fromLatin1(key));
}

void writeFile(const QString& path, const QByteArray& content) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  file.write(content);
}

QByteArray readFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QByteArray("<unreadable>");
  return file.readAll();
}

double localSeconds(int y, int mo, int d, int h, int mi, int s, int ms = 0) {
  return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::LocalTime).toMSecsSinceEpoch() / 1000.0;
}

// --- Texts ---

class MiscUtilTextTest : public ::testing::Test {
 protected:
  void SetUp() override { BundleEx::setLanguage(QStringLiteral("en")); }
  void TearDown() override { BundleEx::setLanguage(QStringLiteral("en")); }
};

// Each count takes the plural form of its own language: English tells 1 from every other count
// (0 included); Vietnamese writes every count alike.
TEST_F(MiscUtilTextTest, CountsTakeTheirLanguagesPluralForm) {
  const struct {
    const char* language;
    qint64 count;
    const char* unitKey;
    QString expected;
  } cases[] = {
      {"en", 0, "msg_time_unit_sec", "0 seconds"}, {"en", 1, "msg_time_unit_sec", "1 second"},
      {"en", 2, "msg_time_unit_sec", "2 seconds"}, {"en", 21, "msg_time_unit_sec", "21 seconds"},
      {"en", 1, "msg_time_unit_week", "1 week"},   {"en", 21, "msg_time_unit_day", "21 days"},
      {"vi", 0, "msg_time_unit_hour", "0 giờ"},    {"vi", 1, "msg_time_unit_hour", "1 giờ"},
      {"vi", 2, "msg_time_unit_hour", "2 giờ"},    {"vi", 21, "msg_time_unit_hour", "21 giờ"},
  };
  for (const auto& c : cases) {
    BundleEx::setLanguage(QString::fromLatin1(c.language));
    EXPECT_EQ(MiscUtil::countWithUnit(c.count, QString::fromLatin1(c.unitKey)), c.expected)
        << c.language << " " << c.count << " " << c.unitKey;
  }
}

TEST_F(MiscUtilTextTest, TimerTexts) {
  const struct {
    double seconds;
    QString expected;
  } cases[] = {
      {1, "1 second"},
      {1.5, "1 second"},
      {0, "0 seconds"},
      {-5, "-5 seconds"},
      {-1, W("custom")},
      {59, "59 seconds"},
      {60, "1 minute"},
      {119, "1 minute"},
      {120, "2 minutes"},
      {3599, "59 minutes"},
      {3600, "1 hour"},
      {3660, "1 hour"},  // 60 remaining seconds are no minute
      {3661, "1 hour 1 minute"},
      {7200, "2 hours"},
      {9000, "2 hours 30 minutes"},
      {21600, "6 hours"},
      {43200, "12 hours"},
      {86400, "1 day"},
      {86401, "1 day"},
      {90000, "1 day 1 hour"},
      {90060, "1 day 1 hour"},
      {90061, "1 day 1 hour 1 minute"},
      {86520, "1 day 0 hours 2 minutes"},
      {172800, "2 days"},
      {604800, "1 week"},
      {1296000, "15 days"},
      {2592000, "30 days"},
      {1261440000, W("msg_do_not_delete")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MiscUtil::convertTimerStringByTimeInterval(c.seconds), c.expected) << "seconds " << c.seconds;
  }
  // Values beyond 32 bits saturate rather than wrap into negative texts.
  EXPECT_EQ(MiscUtil::convertTimerStringByTimeInterval(1e12), MiscUtil::convertTimerStringByTimeInterval(2147483647));
}

TEST_F(MiscUtilTextTest, TimerTextsInALanguageWithoutPlurals) {
  BundleEx::setLanguage(QStringLiteral("zh-Hans"));
  const struct {
    double seconds;
    QString expected;
  } cases[] = {
      {1, "1 秒"},     {59, "59 秒"},          {60, "1 分钟"},   {3600, "1 小时"}, {9000, "2 小时 30 分钟"},
      {86400, "1 天"}, {90000, "1 天 1 小时"}, {604800, "1 周"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MiscUtil::convertTimerStringByTimeInterval(c.seconds), c.expected) << "seconds " << c.seconds;
  }
}

TEST_F(MiscUtilTextTest, TimerPresets) {
  const struct {
    double seconds;
    bool preset;
  } cases[] = {{43200, true},
               {43200.9, true},
               {21600, false},
               {0, true},
               {-1, true},
               {86400, true},
               {604800, true},
               {1296000, true},
               {2592000, true},
               {1261440000, true},
               {60, false},
               {86401, false},
               {std::numeric_limits<double>::quiet_NaN(), false}};
  for (const auto& c : cases) EXPECT_EQ(MiscUtil::isTimerNotCustom(c.seconds), c.preset) << c.seconds;
}

TEST_F(MiscUtilTextTest, LongDurationTexts) {
  const QString d = W("item_day"), h = W("item_hour"), m = W("item_minute"), ms = W("item_minutes"),
                s = W("item_second");
  const struct {
    qint64 seconds;
    QString expected;
  } cases[] = {
      {0, ""},
      {59, "59 " + s},
      {60, "1 " + m},
      {119, "1 " + m + "59 " + s},
      {120, "2 " + ms},
      {3600, "1 " + h},
      {7260, "2 " + h + "1 " + m},
      {86399, "23 " + h + "59 " + ms + "59 " + s},
      {86400, "1 " + d},
      {90061, "1 " + d + "1 " + h + "1 " + m + "1 " + s},
      {3 * 86400 + 600, "3 " + d + "10 " + ms},
  };
  for (const auto& c : cases) EXPECT_EQ(MiscUtil::secondsConvertToFormatString(c.seconds), c.expected) << c.seconds;
  EXPECT_FALSE(MiscUtil::secondsConvertToFormatString(0).isNull());
}

TEST(MiscUtilTest, MediaDurationAndSizeTexts) {
  const struct {
    double seconds;
    const char* expected;
  } durations[] = {{0, "0:00"},  {5, "0:05"},  {59, "0:59"}, {61, "1:01"},   {3599, "59:59"}, {3600, "1h"},
                   {7199, "1h"}, {7200, "2h"}, {-5, "0:00"}, {-0.5, "0:00"}, {59.9, "0:59"}};
  for (const auto& c : durations) EXPECT_EQ(MiscUtil::secondToDurationString(c.seconds), c.expected) << c.seconds;

  const struct {
    double bytes;
    const char* expected;
  } sizes[] = {
      // A whole number of bytes has no decimals; 1 is singular.
      {0, "0 bytes"},
      {1, "1 byte"},
      {42, "42 bytes"},
      {1023, "1023 bytes"},
      {1024, "1024 bytes"},  // a unit up only above 1024
      {42.5, "42.50 bytes"},
      {1025, "1.00 KB"},
      {1536, "1.50 KB"},
      {1048576, "1024.00 KB"},
      {1048577, "1.00 MB"},
      {10 * 1048576.0 + 1, "10.00 MB"},
      {5.5 * 1073741824.0, "5.50 GB"},
  };
  for (const auto& c : sizes) EXPECT_EQ(MiscUtil::fileLenghtToSizeString(c.bytes), c.expected) << c.bytes;
  // Past the last unit the number grows instead of running off the unit table.
  const double yotta = 1208925819614629174706176.0;  // 1024^8
  EXPECT_EQ(MiscUtil::fileLenghtToSizeString(yotta * 1.5), "1.50 YB");
  EXPECT_EQ(MiscUtil::fileLenghtToSizeString(yotta * 2048), "2048.00 YB");
}

TEST(MiscUtilTest, LogAndCutTexts) {
  const struct {
    const char* input;
    const char* expected;
  } lines[] = {{"a\nb", "a b"},     {"a \n  b", "a b"},         {"\n\n\n", " "}, {"a    b", "a b"}, {"a\tb", "a\tb"},
               {"a\r\nb", "a\r b"}, {"no change", "no change"}, {"", ""}};
  for (const auto& c : lines) EXPECT_EQ(MiscUtil::removeNewLinesForLog(c.input), c.expected) << c.input;
  EXPECT_TRUE(MiscUtil::removeNewLinesForLog(QString()).isNull());

  EXPECT_EQ(MiscUtil::cutString("abcdef", 3), "abc");
  EXPECT_EQ(MiscUtil::cutString("abc", 3), "abc");
  EXPECT_EQ(MiscUtil::cutString("ab", 3), "ab");
  EXPECT_EQ(MiscUtil::cutString("", 0), "");
  // Counted in UTF-16 units: one unit of a surrogate pair.
  EXPECT_EQ(MiscUtil::cutString(QString::fromUtf8("😀x"), 1).size(), 1);
}

// --- Checks ---

TEST(MiscUtilTest, EmailCheck) {
  const struct {
    const char* address;
    bool valid;
  } cases[] = {{"a@b.co", true},
               {"user@mail.example.com", true},
               {"a@1.co", true},
               {"A.B+c@EXAMPLE.ORG", true},
               {"a@b.c", false},
               {"a@b.c1", false},
               {"@b.co", false},
               {"a@.co", false},
               {"a@co", false},
               {"a@b.co ", false},
               {" a@b.co\nx", false},
               {"a@b-c.co", false},
               {"", false}};
  for (const auto& c : cases) EXPECT_EQ(MiscUtil::stringIsValidEmail(c.address), c.valid) << c.address;
  EXPECT_FALSE(MiscUtil::stringIsValidEmail(QString()));
}

TEST(MiscUtilTest, AccountNameChecksAnswerTrueForBadNames) {
  const struct {
    QString name;
    bool bad;
  } characters[] = {{"abcd", false},  {"AbC.d@e_f-9", false}, {"UPPER", false}, {"", true},
                    {"ab cd", true},  {"ab+cd", true},        {"ab/cd", true},  {QString::fromUtf8("名字abc"), true},
                    {QString(), true}};
  for (const auto& c : characters) EXPECT_EQ(MiscUtil::accountNamePreCheck(c.name), c.bad) << c.name.toStdString();

  const struct {
    QString name;
    bool bad;
  } lengths[] = {{"abc", true},
                 {"abcd", false},
                 {QString(20, 'a'), false},
                 {QString(21, 'a'), true},
                 {QString::fromUtf8("😀😀"), false},  // four UTF-16 units
                 {QString::fromUtf8("😀"), true},
                 {"", true}};
  for (const auto& c : lengths) {
    EXPECT_EQ(MiscUtil::accountNameLengthPreCheck(c.name), c.bad) << c.name.toStdString();
  }
}

TEST(MiscUtilTest, EmojiTestAndCounts) {
  const struct {
    QString character;
    bool emoji;
  } cases[] = {
      {QString::fromUtf8("😀"), true},
      {QString::fromUtf8("🇹🇼"), true},       // flag: regional indicators
      {QString::fromUtf8("1\u20E3"), true},  // keycap
      {QString::fromUtf8("\u2764\uFE0F"), true},
      {QString::fromUtf8("\u2764"), true},
      {QString::fromUtf8("\u00A9"), true},
      {QString::fromUtf8("\u3030"), true},
      {QString::fromUtf8("\u2B50"), true},
      {QString::fromUtf8("\U0001F9C0"), true},   // upper end of the range
      {QString::fromUtf8("\U0001F9C1"), false},  // just past it
      {QString::fromUtf8("\U00020000"), false},  // CJK extension B
      {"a", false},
      {QString::fromUtf8("中"), false},
      {QString::fromUtf8("e\u0301"), false},
      {QString(QChar(0xD83D)), false},  // lone high surrogate
      {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MiscUtil::subStringIsEmoji(c.character), c.emoji) << c.character.toStdString();
  }

  const struct {
    QString text;
    qsizetype characters;
    qsizetype emoji;
  } texts[] = {
      {"", 0, 0},
      {"abc", 3, 0},
      {QString::fromUtf8("e\u0301"), 1, 0},     // letter + combining accent
      {QString::fromUtf8("1\u20E3"), 1, 1},     // digit + keycap
      {QString::fromUtf8("\U0001D400"), 1, 1},  // outside the BMP: one character
      {QString::fromUtf8("a😀b🇹🇼c"), 5, 2},
      {QString::fromUtf8("🇹🇼🇯🇵"), 2, 2},
      {QString::fromUtf8("日本語"), 3, 0},
  };
  for (const auto& t : texts) {
    EXPECT_EQ(MiscUtil::countCharacter(t.text), t.characters) << t.text.toStdString();
    EXPECT_EQ(MiscUtil::countEmojiCharacter(t.text), t.emoji) << t.text.toStdString();
  }
}

// Letter avatars take whole user-perceived characters, never half of a pair or an accent alone.
TEST(MiscUtilTest, LeadingCharactersTakeWholeGraphemes) {
  const struct {
    QString text;
    qsizetype count;
    QString expected;
  } cases[] = {
      {"", 2, ""},
      {"Night owls", 2, "Ni"},
      {"a", 2, "a"},
      {QString::fromUtf8("e\u0301clair"), 1, QString::fromUtf8("e\u0301")},
      {QString::fromUtf8("🇹🇼Taipei"), 1, QString::fromUtf8("🇹🇼")},
      {QString::fromUtf8("😀😀x"), 2, QString::fromUtf8("😀😀")},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MiscUtil::leadingCharacters(c.text, c.count), c.expected) << c.text.toStdString();
}

// --- Dates ---

TEST(MiscUtilTest, CalendarDifferencesUseLocalUnitStarts) {
  const double beforeMidnight = localSeconds(2024, 3, 10, 23, 59, 30);
  const double afterMidnight = beforeMidnight + 60;
  EXPECT_EQ(MiscUtil::daysBetweenDate(beforeMidnight, afterMidnight), 1);
  EXPECT_EQ(MiscUtil::daysBetweenDate(afterMidnight, beforeMidnight), -1);
  EXPECT_EQ(MiscUtil::daysBetweenDate(localSeconds(2024, 3, 10, 0, 0, 1), beforeMidnight), 0);
  EXPECT_EQ(MiscUtil::daysBetweenDate(localSeconds(2024, 2, 28, 12, 0, 0), localSeconds(2024, 3, 1, 1, 0, 0)), 2);

  const double newYearsEve = localSeconds(2023, 12, 31, 23, 59, 0);
  EXPECT_EQ(MiscUtil::yearBetweenDate(newYearsEve, newYearsEve + 120), 1);
  EXPECT_EQ(MiscUtil::yearBetweenDate(newYearsEve + 120, newYearsEve), -1);
  EXPECT_EQ(MiscUtil::yearBetweenDate(localSeconds(2024, 1, 1, 0, 0, 0), localSeconds(2024, 12, 31, 23, 0, 0)), 0);

  const double lateInMinute = localSeconds(2024, 5, 1, 10, 0, 59, 900);
  EXPECT_EQ(MiscUtil::minBetweenDate(lateInMinute, lateInMinute + 0.2), 1);
  EXPECT_EQ(MiscUtil::minBetweenDate(lateInMinute + 0.2, lateInMinute), -1);
  EXPECT_EQ(MiscUtil::minBetweenDate(localSeconds(2024, 5, 1, 10, 0, 0), lateInMinute), 0);
  EXPECT_EQ(MiscUtil::minBetweenDate(lateInMinute, lateInMinute + 3600), 60);

  EXPECT_EQ(MiscUtil::secondsBetweenDate(1000.9, 1001.1), 1);
  EXPECT_EQ(MiscUtil::secondsBetweenDate(1001.1, 1000.9), -1);
  EXPECT_EQ(MiscUtil::secondsBetweenDate(1000.1, 1000.9), 0);
  EXPECT_EQ(MiscUtil::secondsBetweenDate(-0.5, 0.5), 1);  // before 1970 the second still starts below
}

TEST(MiscUtilTest, MillisecondDates) {
  EXPECT_EQ(MiscUtil::msStringFromDate(1.5), "1500");
  EXPECT_EQ(MiscUtil::msStringFromDate(1700000000.123), "1700000000123");
  EXPECT_EQ(MiscUtil::msStringFromDate(0.0), "0");
  EXPECT_TRUE(MiscUtil::msStringFromDate(std::nullopt).isNull());

  const struct {
    const char* name;
    QVariant value;
    std::optional<double> expected;
  } cases[] = {
      {"int 1999", QVariant(1999), 1.0},
      {"text 1500", QVariant(QStringLiteral("1500")), 1.0},
      {"nil", QVariant(), std::nullopt},
      {"null text", QVariant(QString()), std::nullopt},
      {"words", QVariant(QStringLiteral("soon")), std::nullopt},
      {"negative truncates toward zero", QVariant(-1999), -1.0},
      {"int64", QVariant(qint64(1700000000123)), 1700000000.0},
      {"double", QVariant(1999.9), 1.0},
      {"decimal text", QVariant(QStringLiteral(" 2500.7 ")), 2.0},
      {"JSON number", QVariant::fromValue(QJsonValue(2500)), 2.0},
      {"NaN", QVariant(std::numeric_limits<double>::quiet_NaN()), std::nullopt},
      {"too big", QVariant(1e300), std::nullopt},
      {"list", QVariant(QVariantList{1}), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(MiscUtil::dateFromMsObj(c.value), c.expected) << c.name;
}

// --- JSON ---

TEST(MiscUtilTest, ReceiveJsonParsesObjectsAndArraysOnly) {
  const struct {
    QString text;
    bool object;
    bool array;
  } cases[] = {
      {QString(), false, false},
      {"", false, false},
      {"not json", false, false},
      {"\"text\"", false, false},
      {"12", false, false},
      {"null", false, false},
      {"{\"a\":1", false, false},
      {"{\"a\":1} trailing", false, false},
      {"{\"a\":1}", true, false},
      {" [1, 2] ", false, true},
      {QString::fromUtf8("{\"name\":\"日本 😀\"}"), true, false},
  };
  for (const auto& c : cases) {
    for (const QJsonDocument& document : {MiscUtil::receiveJson(c.text), MiscUtil::receiveJsonObject(c.text)}) {
      EXPECT_EQ(document.isObject(), c.object) << c.text.toStdString();
      EXPECT_EQ(document.isArray(), c.array) << c.text.toStdString();
      EXPECT_EQ(document.isNull(), !c.object && !c.array) << c.text.toStdString();
    }
  }
  EXPECT_EQ(MiscUtil::receiveJson(QString::fromUtf8("{\"name\":\"日本 😀\"}")).object().value("name").toString(),
            QString::fromUtf8("日本 😀"));
}

TEST(MiscUtilTest, ObjectsToTextAndBack) {
  const QJsonObject object{{"url", "a/b"}, {"n", 1}, {"list", QJsonArray{"x", 2.5}}};
  const QString expected = QStringLiteral(R"({"list":["x",2.5],"n":1,"url":"a\/b"})");
  EXPECT_EQ(MiscUtil::dictionaryToString(object), expected);
  EXPECT_EQ(MiscUtil::ObjToString(object), expected);
  EXPECT_EQ(MiscUtil::ObjToString(QJsonValue(object)), expected);
  EXPECT_EQ(MiscUtil::dictionaryToString(QJsonDocument(object)), expected);
  EXPECT_EQ(MiscUtil::ObjToString(QJsonArray{1, "/"}), R"([1,"\/"])");
  EXPECT_EQ(MiscUtil::receiveJson(expected).object(), object);

  // Nil in, nil out; a bare value is not a dictionary or an array; an unwritable number fails.
  EXPECT_TRUE(MiscUtil::dictionaryToString(QJsonDocument()).isNull());
  EXPECT_TRUE(MiscUtil::ObjToString(QJsonValue(QJsonValue::Undefined)).isNull());
  EXPECT_TRUE(MiscUtil::ObjToString(QJsonValue(QStringLiteral("text"))).isNull());
  EXPECT_TRUE(MiscUtil::dictionaryToString(QJsonValue(5)).isNull());
  EXPECT_TRUE(MiscUtil::dictionaryToString(QJsonObject{{"x", std::numeric_limits<double>::infinity()}}).isNull());
}

// --- Files and folders ---

class MiscUtilFileTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = testsupport::freshDir(QStringLiteral("miscutil")); }
  QString path(const QString& name) const { return dir_ + QLatin1Char('/') + name; }
  QStringList entries() const { return QDir(dir_).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot); }
  QString dir_;
};

TEST_F(MiscUtilFileTest, CopyWithMissingSourceKeepsDestination) {
  writeFile(path("dest.txt"), "precious");
  for (const bool override : {true, false}) {
    EXPECT_FALSE(MiscUtil::copyFile(path("missing.txt"), path("dest.txt"), override));
    EXPECT_EQ(readFile(path("dest.txt")), "precious");
  }
  EXPECT_EQ(entries(), QStringList{"dest.txt"});
  // A folder is not a file to copy.
  QDir().mkdir(path("folder"));
  EXPECT_FALSE(MiscUtil::copyFile(path("folder"), path("dest.txt"), true));
  EXPECT_EQ(readFile(path("dest.txt")), "precious");
}

TEST_F(MiscUtilFileTest, CopyWithoutOverrideLeavesBothFiles) {
  writeFile(path("src.txt"), "new");
  writeFile(path("dest.txt"), "old");
  EXPECT_FALSE(MiscUtil::copyFile(path("src.txt"), path("dest.txt"), false));
  EXPECT_EQ(readFile(path("src.txt")), "new");
  EXPECT_EQ(readFile(path("dest.txt")), "old");

  EXPECT_TRUE(MiscUtil::copyFile(path("src.txt"), path("fresh.txt"), false));
  EXPECT_EQ(readFile(path("fresh.txt")), "new");
}

TEST_F(MiscUtilFileTest, CopyWithOverrideReplacesAndLeavesNoTemporaryFile) {
  QByteArray big(300 * 1024, '\0');
  for (int i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  writeFile(path("src.bin"), big);
  QFile::setPermissions(path("src.bin"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  writeFile(path("dest.bin"), "old and longer than nothing");

  EXPECT_TRUE(MiscUtil::copyFile(path("src.bin"), path("dest.bin"), true));
  EXPECT_EQ(readFile(path("dest.bin")), big);
  EXPECT_EQ(readFile(path("src.bin")), big);
  EXPECT_TRUE(QFileInfo(path("dest.bin")).permissions() & QFile::ExeOwner);
  QStringList names = entries();
  names.sort();
  EXPECT_EQ(names, (QStringList{"dest.bin", "src.bin"}));
}

TEST_F(MiscUtilFileTest, CopyOntoItselfOrIntoMissingFolder) {
  writeFile(path("self.txt"), "keep me");
  // Removing the destination first would lose the very file being copied.
  EXPECT_TRUE(MiscUtil::copyFile(path("self.txt"), path("self.txt"), true));
  EXPECT_EQ(readFile(path("self.txt")), "keep me");

  EXPECT_FALSE(MiscUtil::copyFile(path("self.txt"), path("no/such/folder/x.txt"), true));
  EXPECT_FALSE(MiscUtil::copyFile(QString(), path("x.txt"), true));
  EXPECT_EQ(entries(), QStringList{"self.txt"});
}

TEST_F(MiscUtilFileTest, SkipBackupAttribute) {
  writeFile(path("db.sqlite"), "data");
  const QByteArray native = QFile::encodeName(path("db.sqlite"));
  if (::setxattr(native.constData(), "user.probe", "1", 1, 0) != 0 && errno == ENOTSUP) {
    GTEST_SKIP() << "this file system keeps no user extended attributes";
  }
  ASSERT_TRUE(MiscUtil::addSkipBackupAttributeToItemAtPath(path("db.sqlite")));
  char value[16] = {};
  const ssize_t n = ::getxattr(native.constData(), "user.xdg.robots.backup", value, sizeof(value));
  EXPECT_EQ(QByteArray(value, n > 0 ? n : 0), "false");

  writeFile(path("other"), "x");
  EXPECT_TRUE(MiscUtil::addSkipBackupAttributeToItemAtURL(QUrl::fromLocalFile(path("other"))));
  EXPECT_FALSE(MiscUtil::addSkipBackupAttributeToItemAtURL(QUrl(QStringLiteral("https://example.com/other"))));
  EXPECT_FALSE(MiscUtil::addSkipBackupAttributeToItemAtURL(QUrl::fromLocalFile(path("missing"))));
}

QStringList gWarnings;
void captureWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtWarningMsg) gWarnings << message;
}

TEST_F(MiscUtilFileTest, SkipBackupFailureIsLoggedWithTheItemName) {
  gWarnings.clear();
  const QtMessageHandler previous = qInstallMessageHandler(captureWarnings);
  const bool marked = MiscUtil::addSkipBackupAttributeToItemAtPath(path("sub/missing.db"));
  qInstallMessageHandler(previous);
  EXPECT_FALSE(marked);
  ASSERT_EQ(gWarnings.size(), 1);
  EXPECT_TRUE(gWarnings.first().startsWith(QStringLiteral("Error excluding missing.db from backup ")))
      << gWarnings.first().toStdString();
}

TEST_F(MiscUtilFileTest, FolderPaths) {
  EXPECT_EQ(MiscUtil::documentFile("a/b.txt"), platform::AppFolders::documents() + "/a/b.txt");
  EXPECT_EQ(MiscUtil::appSupFile("x.db"), platform::AppFolders::appSupport() + "/x.db");
  EXPECT_EQ(MiscUtil::appSupFile(""), platform::AppFolders::appSupport());
  // A leading slash stays inside the folder, as a path component does.
  EXPECT_EQ(MiscUtil::appSupFile("/x.db"), platform::AppFolders::appSupport() + "/x.db");

  EXPECT_EQ(MiscUtil::bundleFile("i18n/en/foundation.json"), ":/i18n/en/foundation.json");
  EXPECT_TRUE(MiscUtil::bundleFile("i18n/en/missing.json").isNull());
  EXPECT_TRUE(MiscUtil::bundleFile("i18n/en/foundation").isNull());
}

TEST_F(MiscUtilFileTest, CacheDirectoryIsCreatedWithoutParents) {
  const QByteArray saved = qgetenv("XDG_CACHE_HOME");
  qputenv("XDG_CACHE_HOME", QFile::encodeName(path("cache")));
  const QString created = MiscUtil::cacheDirectory();
  EXPECT_EQ(created, path("cache"));
  EXPECT_TRUE(QFileInfo(created).isDir());
  EXPECT_GT(MiscUtil::getFreeDiskspace(), 0u);

  qputenv("XDG_CACHE_HOME", QFile::encodeName(path("deep/er/cache")));
  EXPECT_EQ(MiscUtil::cacheDirectory(), path("deep/er/cache"));
  EXPECT_FALSE(QFileInfo::exists(path("deep")));
  EXPECT_EQ(MiscUtil::getFreeDiskspace(), 0u);  // no volume to ask
  qputenv("XDG_CACHE_HOME", saved);
}

}  // namespace
