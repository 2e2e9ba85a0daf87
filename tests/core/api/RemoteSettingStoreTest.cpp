// The cache of the remote "function_config" and the built-in production default.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <limits>
#include <utility>

#include "ApiTestSupport.h"
#include "TestSupport.h"
#include "core/api/RemoteSettingManager.h"
#include "platform/Bundle.h"
#include "platform/Deployment.h"

using api::RemoteSettingManager;

namespace {

// The text with its code units spelled out where they would not print, cut short for messages.
std::string shown(const QString& text) {
  QString out;
  for (const QChar c : text.left(80))
    out += c.unicode() >= 0x20 && c.unicode() < 0x7f
               ? QString(c)
               : QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
  return (text.size() > 80 ? out + QStringLiteral("...") : out).toStdString();
}

// A binary property list of the given encoded objects, the first at the top, with one-byte
// offsets and references.
QByteArray binaryPlist(const QList<QByteArray>& objects) {
  QByteArray out("bplist00");
  QByteArray table;
  for (const QByteArray& object : objects) {
    table.append(static_cast<char>(out.size()));
    out += object;
  }
  const auto tableOffset = static_cast<quint8>(out.size());
  out += table;
  out += QByteArray(6, '\0') + QByteArray("\x01\x01", 2);
  out += QByteArray(7, '\0') + static_cast<char>(objects.size());
  out += QByteArray(8, '\0');
  out += QByteArray(7, '\0') + static_cast<char>(tableOffset);
  return out;
}

QByteArray fileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class RemoteSettingStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QFile::remove(RemoteSettingManager::getRemoteSettingCachePath());
    QDir().mkpath(QFileInfo(RemoteSettingManager::getRemoteSettingCachePath()).absolutePath());
  }
  void TearDown() override {
    QFile::remove(RemoteSettingManager::getRemoteSettingCachePath());
    platform::Bundle::overrideConfigurationFile(QString());
  }
  std::shared_ptr<RemoteSettingManager> manager = RemoteSettingManager::create();
};

TEST_F(RemoteSettingStoreTest, WithoutACacheFileEveryLookupGivesNothing) {
  EXPECT_TRUE(manager->remoteFunctionConfig().isEmpty());
  EXPECT_TRUE(manager->getRemoteFunctionConfigByKey("prod_api_domain_list").isUndefined());
  EXPECT_TRUE(manager->getRemoteFunctionConfigByKey(QString()).isUndefined());
}

TEST_F(RemoteSettingStoreTest, TheCacheKeepsEveryValueKindAcrossManagers) {
  QJsonObject config{{"prod_api_domain_list", QJsonArray{"a.example.test", "b.example.test"}},
                     {"emoji_version", 20240617},
                     {"RTC_TEST_ICE_PING_INTERVAL", 0},
                     {"ratio", 1.5},
                     {"negative", -3},
                     {"flag", true},
                     {"off", false},
                     {"text", "<tag> & \"quotes\" ünïcödé"},
                     {"empty", ""},
                     {"nested", QJsonObject{{"list", QJsonArray{1, "x", QJsonArray{}, QJsonObject{}}}}}};
  // Integers of every stored width, and counts past the 15 a marker holds itself.
  config.insert("widths", QJsonArray{255, 256, 65535, 65536, 4294967295LL, 4294967296LL, -1, -4294967296LL,
                                     std::numeric_limits<qint64>::max(), 1e300, -0.5});
  QJsonArray many;
  QJsonObject wide;
  for (int i = 0; i < 300; ++i) {
    many.append(i);
    wide.insert(QStringLiteral("k%1").arg(i), QString(i, QLatin1Char('w')));
  }
  config.insert("many", many);
  config.insert("wide", wide);
  ASSERT_TRUE(manager->setRemoteFunctionConfig(config));
  const QString path = RemoteSettingManager::getRemoteSettingCachePath();
  EXPECT_TRUE(path.endsWith("/RemoteSetting.plist"));
  EXPECT_TRUE(fileBytes(path).startsWith("bplist00"));

  const auto other = RemoteSettingManager::create();
  EXPECT_EQ(other->remoteFunctionConfig(), config);
  EXPECT_EQ(other->getRemoteFunctionConfigByKey("prod_api_domain_list"), config.value("prod_api_domain_list"));
  EXPECT_TRUE(other->getRemoteFunctionConfigByKey("missing").isUndefined());

  // Replaced as a whole.
  ASSERT_TRUE(manager->setRemoteFunctionConfig({{"only", "this"}}));
  EXPECT_EQ(manager->remoteFunctionConfig(), (QJsonObject{{"only", "this"}}));
}

// Texts come back exactly as they were stored, in values, in keys and at any depth; a text the
// in-memory JSON value itself cannot hold is left out of the table.
TEST_F(RemoteSettingStoreTest, AwkwardTextsComeBackUnchanged) {
  QString controls;
  for (char16_t c = 1; c < 0x20; ++c) controls += QChar(c);
  QString longText;
  for (int i = 0; i < 300000; ++i) longText += QChar(i % 2 ? u'\r' : char16_t(u'a' + i % 26));
  longText += QString::fromUtf16(u"\U0001F600");
  struct Case {
    const char* what;
    QString text;
  };
  const QList<Case> cases = {
      {"carriage return", QStringLiteral("a\rb\r")},
      {"CRLF and a lone LF", QStringLiteral("line1\r\nline2\r\n\nend")},
      {"NUL", QString::fromUtf16(u"a\0b\0", 4)},
      {"every other C0 control", controls},
      {"DEL and C1 controls", QString::fromUtf16(u"\x7f\x80\x85\x9f")},
      {"lone high surrogate", QString(QChar(0xD800)) + QStringLiteral("x")},
      {"lone low surrogate at the end", QStringLiteral("x") + QChar(0xDFFF)},
      {"swapped surrogates", QString(QChar(0xDC00)) + QChar(0xD800)},
      {"non-BMP characters", QString::fromUtf16(u"\U0001F600 \U0001D11E \U00010000 \U0010FFFD")},
      {"noncharacters", QString(QChar(0xFFFE)) + QChar(0xFFFF) + QChar(0xFDD0)},
      {"leading byte-order marks", QString(QChar(0xFEFF)) + QChar(0xFFFE) + QLatin1Char('x')},
      {"white space at both ends", QStringLiteral("  \t x \t\n ")},
      {"markup", QStringLiteral("]]> <![CDATA[ &amp; &#13; <key>k</key> \"'")},
      {"very long text", longText},
  };
  for (const Case& c : cases) {
    const QJsonObject config{{"v", c.text}, {c.text, 1}, {"list", QJsonArray{c.text, QJsonObject{{"deep", c.text}}}}};
    if (config.value("v").toString() != c.text || !config.contains(c.text)) continue;  // not representable
    ASSERT_TRUE(manager->setRemoteFunctionConfig(config)) << c.what;
    const QJsonObject back = RemoteSettingManager::create()->remoteFunctionConfig();
    EXPECT_EQ(shown(back.value("v").toString()), shown(c.text)) << c.what;
    EXPECT_TRUE(back.value("v").toString() == c.text) << c.what;
    EXPECT_TRUE(back.contains(c.text)) << c.what;
    EXPECT_TRUE(back.value("list").toArray().at(1).toObject().value("deep").toString() == c.text) << c.what;
    EXPECT_TRUE(back == config) << c.what;
  }
}

TEST_F(RemoteSettingStoreTest, AValueWithoutAPropertyListFormKeepsThePreviousFile) {
  ASSERT_TRUE(manager->setRemoteFunctionConfig({{"prod_api_domain_list", QJsonArray{"a.example.test"}}}));
  const QByteArray before = fileBytes(RemoteSettingManager::getRemoteSettingCachePath());
  EXPECT_FALSE(
      manager->setRemoteFunctionConfig({{"prod_api_domain_list", QJsonArray{"b.example.test", QJsonValue()}}}));
  EXPECT_FALSE(manager->setRemoteFunctionConfig({{"x", QJsonObject{{"y", QJsonValue()}}}}));
  EXPECT_EQ(fileBytes(RemoteSettingManager::getRemoteSettingCachePath()), before);
}

TEST_F(RemoteSettingStoreTest, AnUnreadableCacheFileReadsAsEmpty) {
  const auto store = [](const QByteArray& bytes) {
    QFile file(RemoteSettingManager::getRemoteSettingCachePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
  };
  // The hand-made form reads when sound, so the damaged ones below fail for their damage.
  const QByteArray sound = binaryPlist({QByteArray("\xD1\x01\x02", 3),
                                        "\x51"
                                        "a",
                                        "\x51"
                                        "x"});
  store(sound);
  EXPECT_EQ(manager->remoteFunctionConfig(), (QJsonObject{{"a", "x"}}));

  ASSERT_TRUE(manager->setRemoteFunctionConfig({{"a", "some text"}, {"b", QJsonArray{1, 2}}}));
  const QByteArray written = fileBytes(RemoteSettingManager::getRemoteSettingCachePath());
  QByteArray topOutOfRange = written;
  topOutOfRange[topOutOfRange.size() - 9] = '\x7f';
  QByteArray offsetIntoTable = sound;
  offsetIntoTable[offsetIntoTable.size() - 32 - 3] = static_cast<char>(offsetIntoTable.size() - 33);
  const QByteArray deepXml = "<plist version=\"1.0\"><dict><key>a</key>" + QByteArray("<array>").repeated(200000) +
                             QByteArray("</array>").repeated(200000) + "</dict></plist>";
  // Arrays each holding the one before twice: 2^40 values once the references are followed.
  QList<QByteArray> doubling = {QByteArray("\xD1\x01\x29", 3),
                                "\x51"
                                "a",
                                "\x51"
                                "x"};
  for (int i = 3; i <= 41; ++i)
    doubling.append(QByteArray("\xA2") + static_cast<char>(i - 1) + static_cast<char>(i - 1));
  // Shared references themselves are sound (writers share equal values): a short chain reads.
  QList<QByteArray> shortChain = doubling.mid(0, 13);
  shortChain[0] = QByteArray("\xD1\x01\x0C", 3);
  store(binaryPlist(shortChain));
  EXPECT_EQ(manager->remoteFunctionConfig().value("a").toArray().size(), 2);

  const QList<std::pair<const char*, QByteArray>> damaged = {
      {"not a property list", "not a property list"},
      {"XML array at the top", "<plist version=\"1.0\"><array/></plist>"},
      {"XML integer that is not one", "<plist version=\"1.0\"><dict><key>a</key><integer>x</integer></dict></plist>"},
      {"XML nested past every bound", deepXml},
      {"binary, cut short", written.left(written.size() - 1)},
      {"binary, header and an empty trailer", QByteArray("bplist00") + QByteArray(33, '\0')},
      {"binary, top object out of range", topOutOfRange},
      {"binary, offset into the offset table", offsetIntoTable},
      {"binary, dictionary holding itself", binaryPlist({QByteArray("\xD1\x01\x00", 3),
                                                         "\x51"
                                                         "a"})},
      {"binary, key that is not a text", binaryPlist({QByteArray("\xD1\x01\x01", 3), QByteArray("\x10\x05", 2)})},
      {"binary, text longer than the file", binaryPlist({QByteArray("\xD1\x01\x02", 3),
                                                         "\x51"
                                                         "a",
                                                         "\x5F\x10\xFF"
                                                         "x"})},
      {"binary, non-ASCII byte in an ASCII text", binaryPlist({QByteArray("\xD1\x01\x02", 3),
                                                               "\x51"
                                                               "a",
                                                               "\x51\xE9"})},
      {"binary, null", binaryPlist({QByteArray("\xD1\x01\x02", 3),
                                    "\x51"
                                    "a",
                                    QByteArray(1, '\0')})},
      {"binary, shared references expanding past every bound", binaryPlist(doubling)},
  };
  for (const auto& [what, bytes] : damaged) {
    store(bytes);
    EXPECT_TRUE(manager->remoteFunctionConfig().isEmpty()) << what;
  }
}

// A binary property list made by another writer (Python's plistlib), which shares equal values
// between references, reads as that writer meant it.
TEST_F(RemoteSettingStoreTest, ABinaryFileOfAnotherWriterReads) {
  const QByteArray bytes = QByteArray::fromHex(
      "62706c6973743030d80102030405060708090a0c0d0e10111254666c6167546c697374516e536e6567566e6573746564"
      "536f666655726174696f547465787409a20b0b5e612e6578616d706c652e7465737411012c13fffffffffffffffdd10f"
      "0b516b08233ff8000000000000690061000d000a00620000d83dde00002000fc08191e23252930343a3f404352555e61"
      "63646d0000000000000101000000000000001300000000000000000000000000000080");
  QFile file(RemoteSettingManager::getRemoteSettingCachePath());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
  file.close();
  const QJsonObject expected{{"list", QJsonArray{"a.example.test", "a.example.test"}},
                             {"n", 300},
                             {"neg", -3},
                             {"ratio", 1.5},
                             {"flag", true},
                             {"off", false},
                             {"text", QString::fromUtf16(u"a\r\nb\0\U0001F600 \u00fc", 9)},
                             {"nested", QJsonObject{{"k", "a.example.test"}}}};
  EXPECT_TRUE(manager->remoteFunctionConfig() == expected);
}

// Cache files of the XML form, as earlier versions wrote them, still read.
TEST_F(RemoteSettingStoreTest, TheXmlFormWrittenBeforeStillReads) {
  const QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
    <dict>
        <key>prod_api_domain_list</key>
        <array>
            <string>a.example.test</string>
            <string>b.example.test</string>
        </array>
        <key>emoji_version</key>
        <integer>20240617</integer>
        <key>ratio</key>
        <real>1.5</real>
        <key>flag</key>
        <true/>
        <key>off</key>
        <false/>
        <key>text</key>
        <string>&lt;tag&gt; &amp; "quotes" ünïcödé</string>
        <key>empty</key>
        <string></string>
        <key>nested</key>
        <dict>
            <key>list</key>
            <array>
                <integer>-3</integer>
                <array/>
                <dict/>
            </array>
        </dict>
    </dict>
</plist>
)";
  QFile file(RemoteSettingManager::getRemoteSettingCachePath());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(xml);
  file.close();
  const QJsonObject expected{{"prod_api_domain_list", QJsonArray{"a.example.test", "b.example.test"}},
                             {"emoji_version", 20240617},
                             {"ratio", 1.5},
                             {"flag", true},
                             {"off", false},
                             {"text", "<tag> & \"quotes\" ünïcödé"},
                             {"empty", ""},
                             {"nested", QJsonObject{{"list", QJsonArray{-3, QJsonArray{}, QJsonObject{}}}}}};
  EXPECT_EQ(manager->remoteFunctionConfig(), expected);
  // Written again, it keeps the same values in the binary form.
  ASSERT_TRUE(manager->setRemoteFunctionConfig(manager->remoteFunctionConfig()));
  EXPECT_TRUE(fileBytes(RemoteSettingManager::getRemoteSettingCachePath()).startsWith("bplist00"));
  EXPECT_EQ(RemoteSettingManager::create()->remoteFunctionConfig(), expected);
}

TEST_F(RemoteSettingStoreTest, TheBuiltInDefaultExistsOnlyInProduction) {
  apitest::useDomainSet("Prod");
  const QString base64 = RemoteSettingManager::localRemoteBase64String();
  ASSERT_FALSE(base64.isEmpty());
  const QJsonObject document = QJsonDocument::fromJson(QByteArray::fromBase64(base64.toLatin1())).object();
  EXPECT_EQ(document.value("version").toInteger(), 23072401);
  EXPECT_EQ(document.value("device").toString(), "ios");
  const QJsonObject shipped = platform::Deployment::objectForKey("remoteSettingDefaultDocument")
                                  .toJsonObject()
                                  .value("function_config")
                                  .toObject();
  const auto production = RemoteSettingManager::create();
  EXPECT_EQ(production->localFunctionConfig(), shipped);
  EXPECT_EQ(production->getLocalFunctionConfigByKey("prod_api_domain_list").toArray().size(), 4);
  EXPECT_EQ(production->getLocalFunctionConfigByKey("prod_jitsi_domain_list").toArray().size(), 3);
  EXPECT_EQ(production->getLocalFunctionConfigByKey("feature_moment_country_blocklist"), QJsonValue(QJsonArray{"CN"}));

  for (const QString& set : {QStringLiteral("ST"), QStringLiteral("Tessalorne"), QStringLiteral("prod")}) {
    apitest::useDomainSet(set);
    EXPECT_TRUE(RemoteSettingManager::localRemoteBase64String().isNull());
    const auto other = RemoteSettingManager::create();
    EXPECT_TRUE(other->localFunctionConfig().isEmpty());
    EXPECT_TRUE(other->getLocalFunctionConfigByKey("prod_api_domain_list").isUndefined());
  }
}

}  // namespace
