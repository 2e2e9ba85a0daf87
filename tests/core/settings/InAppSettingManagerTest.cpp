/*
 * Checks the app's user settings by writing through the static setters of InAppSettingManager and
 * reading back both through its getters and straight from the process-wide UserDefaults. That
 * store is shared by the tests here, so the fixture removes the listed keys before and after each
 * one. Two further pieces of global state steer the results: the interface language in BundleEx
 * and the bundle configuration, which supplies the running app version. TearDown puts both back,
 * so a test may change them freely.
 */
#include "core/settings/InAppSettingManager.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include "TestSupport.h"
#include "core/foundation/BundleEx.h"
#include "platform/Bundle.h"
#include "platform/UserDefaults.h"

namespace {

// The keys that clear() removes. A setting whose key is missing here would keep its value from one
// test to the next, and FreshInstallationDefaults would then depend on the order of the tests.
const QStringList kAllKeys{
    InAppSettingManager::kAppFontSizeValue, InAppSettingManager::kEnterToSend,
    InAppSettingManager::kShowLinkPreview,  InAppSettingManager::kSuggestStickerPreview,
    InAppSettingManager::kShowPostList,     InAppSettingManager::kSelfDestructionCountTime,
    InAppSettingManager::kMobilePushMute,   InAppSettingManager::kLastAppVersion,
    InAppSettingManager::kAppleLanguages,
};

class InAppSettingManagerTest : public ::testing::Test {
 protected:
  // Clearing at the start as well as at the end covers values left in the stored defaults by a run
  // that stopped before its TearDown.
  void SetUp() override { clear(); }
  void TearDown() override {
    clear();
    // The empty path takes back the file set by useAppVersion(). The language needs the same care,
    // because FontSizeNames ends with Japanese selected.
    platform::Bundle::overrideConfigurationFile(QString());
    BundleEx::setLanguage(QStringLiteral("en"));
  }
  static void clear() {
    for (const QString& key : kAllKeys) {
      defaults().removeObjectForKey(key);
    }
  }
  static platform::UserDefaults& defaults() { return platform::UserDefaults::standard(); }

  // The preference is stored as a list, most preferred language first, so a single language is
  // wrapped in a one-element list.
  static void setPreferredLanguage(const QString& language) {
    defaults().setObject(QVariantList{language}, InAppSettingManager::kAppleLanguages);
  }

  // Runs with the bundle's marketing version replaced (same identifier, so the same defaults).
  static void useAppVersion(const QString& version) {
    // Keeping the current identifier matters: with another one the version written by the test and
    // the version read by the manager could end up in different defaults.
    QJsonObject config{{"CFBundleIdentifier", platform::Bundle::identifier()},
                       {"CFBundleShortVersionString", version},
                       {"CFBundleVersion", "1"}};
    const QString path = testsupport::freshDir("bundle") + "/bundle.json";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(config).toJson());
    // Closing flushes the buffered JSON to disk, which has to happen before the bundle is pointed
    // at the path.
    file.close();
    ASSERT_TRUE(platform::Bundle::overrideConfigurationFile(path));
  }
};

// No key is stored at this point, so these are the getters' fallbacks. A plain "false for a
// missing key" would not do: enter-to-send and sticker suggestions start on, and the font size
// starts at 17 rather than 0.
TEST_F(InAppSettingManagerTest, FreshInstallationDefaults) {
  BundleEx::setLanguage(QStringLiteral("en"));
  EXPECT_EQ(InAppSettingManager::getAppFontSize(), 17);
  EXPECT_EQ(InAppSettingManager::getAppFontSizeString(InAppSettingManager::getAppFontSize()),
            foundation::localized("msg_font_size_large"));
  EXPECT_TRUE(InAppSettingManager::getEnterToSend());
  EXPECT_FALSE(InAppSettingManager::getShowLinkPreview());  // pages are fetched only once asked for
  EXPECT_TRUE(InAppSettingManager::getSuggestSticker());
  EXPECT_FALSE(InAppSettingManager::showPostList());  // the posts panel opens when asked
  EXPECT_EQ(InAppSettingManager::getDefaultDeleteMsgCountTime(), 1261440000);
  EXPECT_FALSE(InAppSettingManager::getMobilePushMuteState());
}

// The values differ from the fallbacks, except for the link preview, whose fallback is false too.
// For that one the getter alone could not tell a stored false from a missing key, so the raw
// object is compared as well.
TEST_F(InAppSettingManagerTest, SettersStoreUnderTheirKeysAndAreReadBack) {
  InAppSettingManager::setAppFontSize(23);
  InAppSettingManager::setEnterToSend(false);
  InAppSettingManager::setShowLinkPreview(false);
  InAppSettingManager::setSuggestSticker(false);
  InAppSettingManager::setShowPostList(true);
  InAppSettingManager::setDefaultDeleteMsgCountTime(86400);
  InAppSettingManager::setMobilePushMute(true);

  // The keys are spelled out as text instead of using the constants. Changing a constant's text
  // therefore fails here, where it would otherwise leave values already saved under the old key
  // unread.
  EXPECT_EQ(defaults().integerForKey("kAppFontSizeValue"), 23);
  EXPECT_EQ(defaults().objectForKey("EnterToSend"), QVariant(false));
  EXPECT_EQ(defaults().objectForKey("D_K_PREF_SHOW_LINK_PREVIEW"), QVariant(false));
  EXPECT_EQ(defaults().objectForKey("D_SUGGEST_STICKER_PREVIEW"), QVariant(false));
  EXPECT_EQ(defaults().objectForKey("showPostList"), QVariant(true));
  EXPECT_EQ(defaults().integerForKey("D_SELF_DESTRUCTION_COUNT_TIME"), 86400);
  EXPECT_EQ(defaults().objectForKey("MobilePushMute"), QVariant(true));

  EXPECT_EQ(InAppSettingManager::getAppFontSize(), 23);
  EXPECT_FALSE(InAppSettingManager::getEnterToSend());
  EXPECT_FALSE(InAppSettingManager::getShowLinkPreview());
  EXPECT_FALSE(InAppSettingManager::getSuggestSticker());
  EXPECT_TRUE(InAppSettingManager::showPostList());
  EXPECT_EQ(InAppSettingManager::getDefaultDeleteMsgCountTime(), 86400);
  EXPECT_TRUE(InAppSettingManager::getMobilePushMuteState());

  // Saving setters reach the file.
  const QString copyPath = testsupport::freshDir("saved") + "/copy.defaults";
  // QFile::copy() does not overwrite an existing file and returns false instead, hence the fresh
  // directory. Opening the copy as a separate store shows what was on disk at this moment, not
  // what the live store holds in memory.
  ASSERT_TRUE(QFile::copy(defaults().filePath(), copyPath));
  const auto copy = platform::UserDefaults::openAt(copyPath);
  EXPECT_EQ(copy->integerForKey("kAppFontSizeValue"), 23);
  EXPECT_EQ(copy->objectForKey("MobilePushMute"), QVariant(true));
}

// The three other settings get values away from their fallbacks (19 instead of 17, false instead
// of true, 600 instead of 1261440000), so resetting any of them along with the mute would be
// noticed.
TEST_F(InAppSettingManagerTest, UseDefaultSettingsOnlyClearsPushMute) {
  InAppSettingManager::setMobilePushMute(true);
  InAppSettingManager::setAppFontSize(19);
  InAppSettingManager::setEnterToSend(false);
  InAppSettingManager::setDefaultDeleteMsgCountTime(600);

  InAppSettingManager::useDefaultSettings();

  EXPECT_FALSE(InAppSettingManager::getMobilePushMuteState());
  EXPECT_EQ(InAppSettingManager::getAppFontSize(), 19);
  EXPECT_FALSE(InAppSettingManager::getEnterToSend());
  EXPECT_EQ(InAppSettingManager::getDefaultDeleteMsgCountTime(), 600);
}

TEST_F(InAppSettingManagerTest, StoredValuesOfOtherTypesAreReadAsNumbers) {
  // Text that holds a number is converted on reading: "20" gives 20, not the fallback of 17.
  defaults().setObject(QStringLiteral("20"), "kAppFontSizeValue");
  EXPECT_EQ(InAppSettingManager::getAppFontSize(), 20);
  defaults().setObject(QStringLiteral("3600"), "D_SELF_DESTRUCTION_COUNT_TIME");
  EXPECT_EQ(InAppSettingManager::getDefaultDeleteMsgCountTime(), 3600);
  // A 64-bit lifetime beyond 32 bits survives.
  defaults().setObject(qint64(5000000000LL), "D_SELF_DESTRUCTION_COUNT_TIME");
  // 5000000000 is above 4294967296, so passing through a 32-bit integer would leave 705032704.
  EXPECT_EQ(InAppSettingManager::getDefaultDeleteMsgCountTime(), 5000000000LL);
  defaults().setObject(QStringLiteral("YES"), "EnterToSend");
  EXPECT_TRUE(InAppSettingManager::getEnterToSend());
  defaults().setObject(0, "showPostList");
  EXPECT_FALSE(InAppSettingManager::showPostList());
}

TEST_F(InAppSettingManagerTest, FontSizeNames) {
  // The expected text is looked up in the language just selected, so these lines check which key a
  // size maps to. Had both lookups failed alike they would still agree, which is why the last
  // check compares against the bare key.
  for (const QString& language : {QStringLiteral("en"), QStringLiteral("ja")}) {
    BundleEx::setLanguage(language);
    EXPECT_EQ(InAppSettingManager::getAppFontSizeString(15), foundation::localized("msg_font_size_medium"));
    EXPECT_EQ(InAppSettingManager::getAppFontSizeString(17), foundation::localized("msg_font_size_large"));
    EXPECT_EQ(InAppSettingManager::getAppFontSizeString(19), foundation::localized("msg_font_size_xlarge"));
    EXPECT_EQ(InAppSettingManager::getAppFontSizeString(23), foundation::localized("msg_font_size_xxlarge"));
    // The names are real texts, not the keys shown for a missing entry.
    EXPECT_NE(InAppSettingManager::getAppFontSizeString(23), QStringLiteral("msg_font_size_xxlarge"));
  }
  // Only 15, 17, 19 and 23 have names. A size in between is not rounded to a neighbour: 16 gives
  // neither the medium nor the large text.
  for (const int size : {14, 16, 18, 20, 21, 24, 0, -1}) {
    const QString name = InAppSettingManager::getAppFontSizeString(size);
    EXPECT_TRUE(name.isEmpty()) << size;
    // isEmpty() is true for a null QString as well, so this second check is what requires an empty
    // but non-null string.
    EXPECT_FALSE(name.isNull()) << size;
  }
}

// A region suffix is ignored, but a Chinese tag needs its script: "zh-Hant-HK" selects zh-Hant,
// while "zh-HK" names no script and falls back to English, as do languages outside the table.
TEST_F(InAppSettingManagerTest, InterfaceLanguageFromPreferredLanguage) {
  struct Case {
    QString preferred;
    QString code;
    QString name;
    int index;
  };
  // The index does not identify the language by itself: "my-MM" keeps its own code and name but
  // has index 0, the same as English and the fallback.
  const QList<Case> cases{
      {"en-GB", "en", "English", 0},
      {"zh-Hant-HK", "zh-Hant", "繁體中文", 1},
      {"zh-Hant-TW", "zh-Hant", "繁體中文", 1},
      {"zh-Hans-CN", "zh-Hans", "简体中文", 2},
      {"vi-VN", "vi", "Tiếng Việt", 3},
      {"th", "th", "ภาษาไทย", 4},
      {"ja-JP", "ja", "日本語", 5},
      {"my-MM", "my", "မြန်မာစာ", 0},
      {"pt-BR", "en", "English", 0},
      {"zh-HK", "en", "English", 0},
      {"fr", "en", "English", 0},
  };
  for (const Case& c : cases) {
    setPreferredLanguage(c.preferred);
    const QVariantMap language = InAppSettingManager::getUseSetCurrentLanguage();
    EXPECT_EQ(language.value("code").toString(), c.code) << c.preferred.toStdString();
    EXPECT_EQ(language.value("name").toString(), c.name) << c.preferred.toStdString();
    // The map holds exactly the code and the name; the index comes from a separate call.
    EXPECT_EQ(language.size(), 2);
    EXPECT_EQ(InAppSettingManager::getLocaleLanguage(), c.index) << c.preferred.toStdString();
  }
  // Only the first preferred language counts; an empty list falls back to English.
  defaults().setObject(QVariantList{"fr", "ja"}, InAppSettingManager::kAppleLanguages);
  EXPECT_EQ(InAppSettingManager::getUseSetCurrentLanguage().value("code").toString(), "en");
  defaults().setObject(QVariantList{}, InAppSettingManager::kAppleLanguages);
  EXPECT_EQ(InAppSettingManager::getUseSetCurrentLanguage().value("code").toString(), "en");
}

// Positions 0 to 5 of this order are the indices that the previous test expects for "en" to "ja",
// so moving an entry affects both.
TEST_F(InAppSettingManagerTest, LanguageTableOrder) {
  QStringList codes;
  for (const QVariant& entry : InAppSettingManager::languageTable()) {
    codes << entry.toMap().value("code").toString();
  }
  // The inner parentheses keep the preprocessor from splitting the braced list at its commas into
  // extra macro arguments.
  EXPECT_EQ(codes, (QStringList{"en", "zh-Hant", "zh-Hans", "vi", "th", "ja", "my"}));
}

TEST_F(InAppSettingManagerTest, NewVersionInfoComparesVersionsNumerically) {
  // The two-digit middle part is what separates comparing numbers from comparing text.
  useAppVersion("1.10.0");
  EXPECT_TRUE(InAppSettingManager::needShowNewVersionInfo());  // never stored

  // Stores the running version, and an equal version no longer counts as new.
  InAppSettingManager::setAvoidShowNewVersionInfo();
  EXPECT_EQ(defaults().stringForKey("lastAppVersion"), "1.10.0");
  EXPECT_FALSE(InAppSettingManager::needShowNewVersionInfo());

  struct Case {
    QString stored;
    bool show;
  };
  // The first differing part decides. Stored "0.99" is older because 0 < 1, although 99 > 10;
  // stored "2.0" is newer although it has fewer parts; stored "1.100.0" is newer because 100 > 10.
  for (const Case& c : QList<Case>{{"1.9.0", true},  // 9 < 10 as numbers, not as text
                                   {"1.9.9", true},
                                   {"1.10.0", false},
                                   {"1.10.1", false},
                                   {"1.100.0", false},
                                   {"2.0", false},
                                   {"0.99", true}}) {
    defaults().setObject(c.stored, "lastAppVersion");
    EXPECT_EQ(InAppSettingManager::needShowNewVersionInfo(), c.show) << c.stored.toStdString();
  }
}

}  // namespace
