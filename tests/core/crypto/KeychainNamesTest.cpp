/*
 * Each case writes a small JSON configuration to a new file, makes it the active bundle
 * configuration, and compares the names that KeychainNames and platform::Keychain then report. The
 * override outlives the call that sets it, so a case must install its file before reading any
 * name, and the fixture calls the override again with a null path after the test.
 */
#include "core/crypto/KeychainNames.h"

#include <gtest/gtest.h>

#include <QFile>

#include "common/TestSupport.h"
#include "platform/Bundle.h"
#include "platform/Keychain.h"

using crypto::KeychainNames;

namespace {

class KeychainNamesTest : public ::testing::Test {
 protected:
  // GoogleTest runs this after a failed assertion too.
  void TearDown() override { platform::Bundle::overrideConfigurationFile(QString()); }

  static bool useBundle(const QByteArray& json) {
    const QString path = testsupport::freshDir(QStringLiteral("keychainnames")) + QStringLiteral("/bundle.json");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(json);
    // Closing flushes QFile's buffer, so the JSON is written out before the path is handed over.
    file.close();
    return platform::Bundle::overrideConfigurationFile(path);
  }
};

TEST_F(KeychainNamesTest, NamesFollowTheBundleConfiguration) {
  // A missing name falls back to "name", while an empty one is kept: "com.example.kc" + "." + ""
  // gives "com.example.kc.".
  const struct {
    const char* what;
    QByteArray json;
    QString name;
    QString service;
  } cases[] = {
      {"configured", R"({"CFBundleIdentifier": "com.example.kc", "K_KEYCHAIN_NAME": "vault"})", "vault",
       "com.example.kc.vault"},
      {"absent", R"({"CFBundleIdentifier": "com.example.kc"})", "name", "com.example.kc.name"},
      {"empty", R"({"CFBundleIdentifier": "com.example.kc", "K_KEYCHAIN_NAME": ""})", "", "com.example.kc."},
  };
  for (const auto& c : cases) {
    // Stops here on failure, since the checks below would otherwise read another configuration.
    ASSERT_TRUE(useBundle(c.json)) << c.what;
    EXPECT_EQ(KeychainNames::K_KEYCHAIN_NAME(), c.name) << c.what;
    EXPECT_EQ(KeychainNames::getServiceName(), c.service) << c.what;
    // The old name keeps its fixed ending whatever K_KEYCHAIN_NAME holds.
    EXPECT_EQ(KeychainNames::getOLDServiceName(), "com.example.kc.kBrisvaneServiceName") << c.what;
    // The keychain store names its items the same way.
    EXPECT_EQ(platform::Keychain::getServiceName(), KeychainNames::getServiceName()) << c.what;
    EXPECT_EQ(platform::Keychain::getOLDServiceName(), KeychainNames::getOLDServiceName()) << c.what;
  }
}

}  // namespace
