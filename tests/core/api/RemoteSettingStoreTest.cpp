// The cache of the remote "function_config" and the built-in production default.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include "ApiTestSupport.h"
#include "TestSupport.h"
#include "core/api/RemoteSettingManager.h"
#include "platform/Bundle.h"
#include "platform/Deployment.h"

using api::RemoteSettingManager;

namespace {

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
  const QJsonObject config{{"prod_api_domain_list", QJsonArray{"a.example.test", "b.example.test"}},
                           {"emoji_version", 20240617},
                           {"RTC_TEST_ICE_PING_INTERVAL", 0},
                           {"ratio", 1.5},
                           {"negative", -3},
                           {"flag", true},
                           {"off", false},
                           {"text", "<tag> & \"quotes\" ünïcödé"},
                           {"empty", ""},
                           {"nested", QJsonObject{{"list", QJsonArray{1, "x", QJsonArray{}, QJsonObject{}}}}}};
  ASSERT_TRUE(manager->setRemoteFunctionConfig(config));
  const QString path = RemoteSettingManager::getRemoteSettingCachePath();
  EXPECT_TRUE(path.endsWith("/RemoteSetting.plist"));
  EXPECT_TRUE(fileBytes(path).contains("<plist version=\"1.0\">"));

  const auto other = RemoteSettingManager::create();
  EXPECT_EQ(other->remoteFunctionConfig(), config);
  EXPECT_EQ(other->getRemoteFunctionConfigByKey("prod_api_domain_list"), config.value("prod_api_domain_list"));
  EXPECT_TRUE(other->getRemoteFunctionConfigByKey("missing").isUndefined());

  // Replaced as a whole.
  ASSERT_TRUE(manager->setRemoteFunctionConfig({{"only", "this"}}));
  EXPECT_EQ(manager->remoteFunctionConfig(), (QJsonObject{{"only", "this"}}));
}

TEST_F(RemoteSettingStoreTest, AValueWithoutAPropertyListFormKeepsThePreviousFile) {
  ASSERT_TRUE(manager->setRemoteFunctionConfig({{"prod_api_domain_list", QJsonArray{"a.example.test"}}}));
  const QByteArray before = fileBytes(RemoteSettingManager::getRemoteSettingCachePath());
  EXPECT_FALSE(manager->setRemoteFunctionConfig({{"prod_api_domain_list", QJsonArray{"b.example.test", QJsonValue()}}}));
  EXPECT_FALSE(manager->setRemoteFunctionConfig({{"x", QJsonObject{{"y", QJsonValue()}}}}));
  EXPECT_EQ(fileBytes(RemoteSettingManager::getRemoteSettingCachePath()), before);
}

TEST_F(RemoteSettingStoreTest, AnUnreadableCacheFileReadsAsEmpty) {
  for (const QByteArray& garbage :
       {QByteArray("not a property list"), QByteArray("<plist version=\"1.0\"><array/></plist>"),
        QByteArray("<plist version=\"1.0\"><dict><key>a</key><integer>x</integer></dict></plist>")}) {
    QFile file(RemoteSettingManager::getRemoteSettingCachePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(garbage);
    file.close();
    EXPECT_TRUE(manager->remoteFunctionConfig().isEmpty()) << garbage.toStdString();
  }
}

TEST_F(RemoteSettingStoreTest, TheBuiltInDefaultExistsOnlyInProduction) {
  apitest::useDomainSet("Prod");
  const QString base64 = RemoteSettingManager::localRemoteBase64String();
  ASSERT_FALSE(base64.isEmpty());
  const QJsonObject document = QJsonDocument::fromJson(QByteArray::fromBase64(base64.toLatin1())).object();
  EXPECT_EQ(document.value("version").toInteger(), 23072401);
  EXPECT_EQ(document.value("device").toString(), "ios");
  const QJsonObject shipped =
      platform::Deployment::objectForKey("remoteSettingDefaultDocument").toJsonObject().value("function_config").toObject();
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
