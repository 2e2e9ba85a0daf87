#include <gtest/gtest.h>

#include <QFile>

#include "TestSupport.h"
#include "core/shell/FeatureControl.h"
#include "platform/Bundle.h"

TEST(FeatureControl, SwitchesOfEachEditionAndDeployment) {
  struct Case {
    const char* language;
    const char* domain;
    bool board, wsSocket, album, customSticker, removeMember, newFetch;
  };
  const Case cases[] = {
      {"", "Prod", false, false, true, true, false, false},
      {"Tessalorne", "ST", true, true, false, false, true, true},
      {"Tessalorne", "Prod", true, true, false, false, true, false},
      {"", "ST", false, false, true, true, false, true},
      {"tessalorne", "st", false, false, true, true, false, false},  // exact, case-sensitive names
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + "/" + c.domain);
    const FeatureControl f = FeatureControl::makeForEdition(QString::fromUtf8(c.language), QString::fromUtf8(c.domain));
    EXPECT_EQ(f.disableBoard(), c.board);
    EXPECT_EQ(f.disableWSSocket(), c.wsSocket);
    EXPECT_EQ(f.supportAlbum(), c.album);
    EXPECT_EQ(f.supportCustomSticker(), c.customSticker);
    EXPECT_EQ(f.showRmoveMemberInCard(), c.removeMember);
    EXPECT_EQ(f.enableNewGetMessage(), c.newFetch);
    // The same in every build.
    EXPECT_TRUE(f.disableDraftSync());
    EXPECT_TRUE(f.showNeedDecodeMsg());
    EXPECT_FALSE(f.showDeleteMsg());
    EXPECT_FALSE(f.disableSB());
    EXPECT_FALSE(f.showMomment());
  }
}

TEST(FeatureControl, EditionComesFromTheBundleConfiguration) {
  const QString dir = testsupport::freshDir(QStringLiteral("edition"));
  QFile file(dir + QStringLiteral("/bundle.json"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(R"({"CFBundleIdentifier": "com.dunmar.test", "LANGUAGE_SET": "Tessalorne"})");
  file.close();

  ASSERT_TRUE(platform::Bundle::overrideConfigurationFile(QString()));
  EXPECT_EQ(FeatureControl::bv_languageSET(), QString(QLatin1String("")));
  EXPECT_FALSE(FeatureControl::bv_languageSET().isNull());
  EXPECT_FALSE(FeatureControl::isTessalorne());

  ASSERT_TRUE(platform::Bundle::overrideConfigurationFile(file.fileName()));
  EXPECT_TRUE(FeatureControl::isTessalorne());
  ASSERT_TRUE(platform::Bundle::overrideConfigurationFile(QString()));
}
