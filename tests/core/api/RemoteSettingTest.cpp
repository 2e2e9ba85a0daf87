// The remote-settings refresh against the emulator: the fetch, fail-over through the fetch list,
// the fallback hosts, the checks on the document and the refresh triggers.
#include <QFile>
#include <QJsonDocument>

#include "ApiTestSupport.h"
#include "NetworkDrain.h"
#include "core/api/DomainConfig.h"
#include "core/api/DomainController.h"
#include "core/api/RemoteSettingManager.h"
#include "core/foundation/NotificationNames.h"
#include "platform/Bundle.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

using api::RemoteSettingManager;

namespace {

const QString kFetchPath = QStringLiteral("/brisvane/setting/1/ios");

QJsonObject settingsDocument(const QJsonObject& functionConfig, const QJsonValue& device = "ios") {
  return {{"version", 23080101}, {"device", device}, {"function_config", functionConfig}};
}

bool cacheExists() {
  return QFile::exists(RemoteSettingManager::getRemoteSettingCachePath());
}

class RemoteSettingTest : public apitest::EmulatorTest {
 protected:
  void SetUp() override {
    QFile::remove(RemoteSettingManager::getRemoteSettingCachePath());
    apitest::useDomainSet("ST");
    apitest::EmulatorTest::SetUp();
  }
  void TearDown() override {
    manager.reset();
    RemoteSettingManager::setEmojiDownloadStarter({});
    platform::UserDefaults::standard().removeObjectForKey(api::kEmojiJSONInfoVersionKey);
    QFile::remove(RemoteSettingManager::getRemoteSettingCachePath());
    platform::Bundle::overrideConfigurationFile(QString());
    api::DomainConfig::instance().clearLastDomain();
    apitest::EmulatorTest::TearDown();
  }

  QString host(int index) const { return emulator->hosts().at(index); }
  // Sets the API list of a deployment and rebuilds the domain configuration.
  void useApiHosts(const QString& deployment, const QStringList& list) {
    QJsonObject all = emulator->deployment().value("serviceHosts").toObject();
    QJsonObject lists = all.value(deployment).toObject();
    lists.insert("api", QJsonArray::fromStringList(list));
    all.insert(deployment, lists);
    emulator->setDeployment({{"serviceHosts", all}});
    api::DomainConfig::instance().updateWebDomain();
  }
  void serveDocument(const QJsonValue& document) {
    emulator->control("settings.setDocument", {{"document", document}});
  }
  void failFetchOn(const QString& failing, int status = 500, const QJsonObject& json = {{"status", 0}}) {
    emulator->control("settings.setHostReply", {{"host", failing}, {"status", status}, {"json", json}});
  }
  QStringList fetchHosts() {
    QStringList hosts;
    for (const QJsonValue& request : emulator->requests(kFetchPath))
      hosts.append(request.toObject().value("host").toString());
    return hosts;
  }
  // Fallback requests ("/?device=ios"), by host.
  QStringList fallbackHosts() {
    QStringList hosts;
    for (const QJsonValue& value : emulator->requests("/")) {
      const QJsonObject request = value.toObject();
      if (request.value("path").toString() == "/" && request.value("query").toObject().contains("device")) {
        hosts.append(request.value("host").toString());
        EXPECT_EQ(request.value("query").toObject().value("device").toString(), "ios");
        EXPECT_FALSE(request.value("headers").toObject().contains("client_ver"));
      }
    }
    return hosts;
  }
  bool waitApplied() {
    return testsupport::spinUntil([this] { return manager->lastUpdateTime().has_value(); }, 20000);
  }

  std::shared_ptr<RemoteSettingManager> manager = RemoteSettingManager::create();
};

TEST_F(RemoteSettingTest, AppliesTheDocumentTheServiceSends) {
  const QJsonObject config{{"staging_api_domain_list", QJsonArray{"127.0.0.4"}},
                           {"official_web_domain_list", QJsonArray{"web.example.test"}},
                           {"detect_web_domain_list", QJsonArray{"web.example.test/detect.html"}}};
  serveDocument(settingsDocument(config));
  manager->setNeedUpdate(true);
  EXPECT_EQ(manager->remoteSettingDomains(), emulator->hosts());
  manager->updateRemoteSetting();
  ASSERT_TRUE(waitApplied());

  const QJsonArray seen = emulator->requests(kFetchPath);
  ASSERT_EQ(seen.size(), 1);
  const QJsonObject request = seen[0].toObject();
  EXPECT_EQ(request.value("method").toString(), "GET");
  EXPECT_EQ(request.value("host").toString(), host(0));
  const QJsonObject headers = request.value("headers").toObject();
  EXPECT_TRUE(headers.contains("client_ver"));
  EXPECT_TRUE(headers.contains("language"));
  EXPECT_FALSE(headers.contains("authorization"));
  EXPECT_EQ(request.value("body").toString(), "");

  EXPECT_FALSE(manager->needUpdate());
  EXPECT_TRUE(manager->failedDomains().isEmpty());
  EXPECT_EQ(manager->remoteFunctionConfig(), config);
  // The domain configuration was rebuilt from the new cache.
  api::DomainConfig& domains = api::DomainConfig::instance();
  EXPECT_TRUE(testsupport::spinUntil([&] { return domains.webDomain() == "https://web.example.test"; }));
  EXPECT_EQ(domains.apiDomainController()->apiDomains(), emulator->hosts() + QStringList{"127.0.0.4"});
  // The fetch list stays what it was on first use.
  EXPECT_EQ(manager->remoteSettingDomains(), emulator->hosts());
}

TEST_F(RemoteSettingTest, AFailingFetchMovesOnThroughTheList) {
  const QString dead = emulator->deadHost();
  useApiHosts("ST", {dead, host(0), host(1), host(2)});
  failFetchOn(host(0), 200, {{"status", 5}, {"msg", "busy"}});  // a service error
  failFetchOn(host(1), 503);                                    // an HTTP error
  serveDocument(settingsDocument({{"prod_ls3_domain_list", QJsonArray{"127.0.0.4"}}}));
  manager->updateRemoteSetting();
  ASSERT_TRUE(waitApplied());
  EXPECT_EQ(manager->failedDomains(), (QStringList{dead, host(0), host(1)}));
  EXPECT_EQ(fetchHosts(), (QStringList{host(0), host(1), host(2)}));
  EXPECT_EQ(manager->remoteSettingDomainController()->currentDomain(), host(2));
  EXPECT_TRUE(fallbackHosts().isEmpty());
  EXPECT_EQ(manager->remoteFunctionConfig().value("prod_ls3_domain_list"), QJsonValue(QJsonArray{"127.0.0.4"}));
}

TEST_F(RemoteSettingTest, WhenEveryHostFailsTheFallbackHostsAreTriedInOrder) {
  useApiHosts("ST", {host(0), host(1)});
  failFetchOn(host(0));
  failFetchOn(host(1));
  emulator->setDeployment({{"remoteSettingFallbackHosts", QJsonArray{emulator->deadHost(), host(1), host(2)}}});
  // The second fallback host answers with something that is no Base64 document.
  emulator->control("settings.setFallback", {{"host", host(1)}, {"body", "<html>maintenance</html>"}});
  const QJsonObject config{{"official_web_domain_list", QJsonArray{"fallback.example.test"}}};
  emulator->control("settings.setFallback", {{"host", host(2)}, {"document", settingsDocument(config)}});

  manager->updateRemoteSetting();
  ASSERT_TRUE(waitApplied());
  EXPECT_EQ(fetchHosts(), (QStringList{host(0), host(1)}));
  EXPECT_EQ(fallbackHosts(), (QStringList{host(1), host(2)}));
  EXPECT_EQ(manager->remoteFunctionConfig(), config);
  EXPECT_TRUE(testsupport::spinUntil(
      [] { return api::DomainConfig::instance().webDomain() == "https://fallback.example.test"; }));
}

TEST_F(RemoteSettingTest, TheFallbackEndsAtTheFirstBodyThatDecodesEvenWhenItIsRejected) {
  useApiHosts("ST", {host(0)});
  failFetchOn(host(0));
  emulator->setDeployment({{"remoteSettingFallbackHosts", QJsonArray{host(1), host(2)}}});
  emulator->control("settings.setFallback", {{"host", host(1)}, {"document", settingsDocument({}, "android")}});
  emulator->control("settings.setFallback", {{"host", host(2)}, {"document", settingsDocument({})}});
  manager->updateRemoteSetting();
  ASSERT_TRUE(testsupport::spinUntil([this] { return fallbackHosts().size() == 1; }, 15000));
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(fallbackHosts(), QStringList{host(1)});
  EXPECT_FALSE(manager->lastUpdateTime().has_value());
  EXPECT_FALSE(cacheExists());
}

TEST_F(RemoteSettingTest, AFirstProductionLaunchWithoutServiceTriesEveryHostOnceThenGivesUp) {
  apitest::useDomainSet("Prod");
  const QString dead = emulator->deadHost();
  // The built-in default names two more hosts, all distinct from the deployment's.
  emulator->setDeployment(
      {{"remoteSettingDefaultDocument", settingsDocument({{"prod_api_domain_list", QJsonArray{host(2), dead}}})},
       {"remoteSettingFallbackHosts", QJsonArray{host(0), host(1), host(2)}}});
  useApiHosts("Prod", {host(0), host(1)});
  for (int i = 0; i < 3; ++i) failFetchOn(host(i));
  EXPECT_EQ(manager->remoteSettingDomains(), (QStringList{host(0), host(1), host(2), dead}));

  manager->updateRemoteSetting();
  ASSERT_TRUE(testsupport::spinUntil([this] { return fallbackHosts().size() == 3; }, 20000));
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(fetchHosts(), (QStringList{host(0), host(1), host(2)}));
  EXPECT_EQ(manager->failedDomains(), (QStringList{host(0), host(1), host(2), dead}));
  EXPECT_EQ(fallbackHosts(), (QStringList{host(0), host(1), host(2)}));
  EXPECT_FALSE(manager->lastUpdateTime().has_value());
  EXPECT_FALSE(cacheExists());

  // Becoming active does not retry: nothing is owed and nothing was ever applied.
  emulator->clearRequests();
  platform::NotificationCenter::defaultCenter().post(foundation::kApplicationDidBecomeActiveNotification);
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_TRUE(emulator->requests(kFetchPath).isEmpty());
  EXPECT_TRUE(fallbackHosts().isEmpty());
}

TEST_F(RemoteSettingTest, AFetchListWithRepeatedHostsEndsAtTheFirstRepeatedFailure) {
  apitest::useDomainSet("Prod");
  emulator->setDeployment(
      {{"remoteSettingDefaultDocument", settingsDocument({{"prod_api_domain_list", QJsonArray{host(0), host(1)}}})}});
  useApiHosts("Prod", {host(0), host(1)});
  failFetchOn(host(0));
  failFetchOn(host(1));
  EXPECT_EQ(manager->remoteSettingDomains(), (QStringList{host(0), host(1), host(0), host(1)}));
  manager->updateRemoteSetting();
  ASSERT_TRUE(emulator->waitForRequests(kFetchPath, 3));
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(fetchHosts(), (QStringList{host(0), host(1), host(0)}));
  EXPECT_EQ(manager->failedDomains(), (QStringList{host(0), host(1)}));
  EXPECT_TRUE(fallbackHosts().isEmpty());
}

TEST_F(RemoteSettingTest, DocumentsNotMeantForThisClientChangeNothing) {
  struct Case {
    const char* what;
    QJsonValue served;      // the document (object or raw text) the fetch serves
    QJsonObject hostReply;  // or this reply in place of the fetch's own
  };
  const QList<Case> cases = {
      {"another client family", settingsDocument({{"a", 1}}, "android"), {}},
      {"no device", settingsDocument({{"a", 1}}, QJsonValue()), {}},
      {"no function_config", QJsonObject{{"version", 1}, {"device", "ios"}}, {}},
      {"function_config not an object", QJsonObject{{"device", "ios"}, {"function_config", QJsonArray{1}}}, {}},
      {"not JSON", QJsonValue("{device: ios"), {}},
      {"status 1 without a value", {}, {{"status", 1}}},
      {"status 1 with a value that is no text", {}, {{"status", 1}, {"value", 5}}},
  };
  for (const Case& c : cases) {
    emulator->clearRequests();
    if (!c.hostReply.isEmpty()) {
      failFetchOn(host(0), 200, c.hostReply);
    } else {
      emulator->control("settings.setHostReply", {{"host", host(0)}});
      serveDocument(c.served);
    }
    const auto fresh = RemoteSettingManager::create();
    fresh->setNeedUpdate(true);
    fresh->updateRemoteSetting();
    ASSERT_TRUE(emulator->waitForRequests(kFetchPath, 1)) << c.what;
    ASSERT_TRUE(testsupport::drainWithNetwork()) << c.what;
    EXPECT_EQ(emulator->requests(kFetchPath).size(), 1) << c.what;
    EXPECT_FALSE(cacheExists()) << c.what;
    EXPECT_TRUE(fresh->needUpdate()) << c.what;
    EXPECT_FALSE(fresh->lastUpdateTime().has_value()) << c.what;
    EXPECT_TRUE(fresh->failedDomains().isEmpty()) << c.what;
  }
}

TEST_F(RemoteSettingTest, WithoutADeploymentNothingIsFetched) {
  apitest::useDomainSet("local");
  api::DomainConfig::instance().updateWebDomain();
  EXPECT_TRUE(manager->remoteSettingDomains().isEmpty());
  manager->updateRemoteSetting();
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_TRUE(emulator->requests(kFetchPath).isEmpty());
  EXPECT_TRUE(fallbackHosts().isEmpty());
}

TEST_F(RemoteSettingTest, ACacheThatCannotBeWrittenStillCountsAsApplied) {
  ASSERT_TRUE(manager->setRemoteFunctionConfig({{"staging_api_domain_list", QJsonArray{"127.0.0.4"}}}));
  serveDocument(settingsDocument({{"staging_api_domain_list", QJsonArray{"127.0.0.5"}}, {"broken", QJsonValue()}}));
  manager->setNeedUpdate(true);
  manager->updateRemoteSetting();
  ASSERT_TRUE(waitApplied());
  EXPECT_FALSE(manager->needUpdate());
  EXPECT_EQ(manager->getRemoteFunctionConfigByKey("staging_api_domain_list"), QJsonValue(QJsonArray{"127.0.0.4"}));
  // The configuration is rebuilt from the earlier cache.
  EXPECT_TRUE(testsupport::spinUntil([this] {
    return api::DomainConfig::instance().apiDomainController()->apiDomains() ==
           emulator->hosts() + QStringList{"127.0.0.4"};
  }));
}

TEST_F(RemoteSettingTest, ANewerEmojiCatalogueStartsOneDownload) {
  std::atomic<int> downloads{0};
  RemoteSettingManager::setEmojiDownloadStarter([&downloads] { downloads.fetch_add(1); });
  platform::UserDefaults::standard().setInteger(5, api::kEmojiJSONInfoVersionKey);
  const auto text = [](const QJsonValue& version) {
    return QString::fromUtf8(QJsonDocument(settingsDocument({{"emoji_version", version}})).toJson());
  };
  manager->handleRemoteSettingValue(text(5));
  EXPECT_EQ(downloads.load(), 0);
  manager->handleRemoteSettingValue(text("6"));
  EXPECT_EQ(downloads.load(), 0);
  manager->handleRemoteSettingValue(text(6));
  EXPECT_EQ(downloads.load(), 1);
  platform::UserDefaults::standard().removeObjectForKey(api::kEmojiJSONInfoVersionKey);
  manager->handleRemoteSettingValue(text(1));
  EXPECT_EQ(downloads.load(), 2);
}

TEST_F(RemoteSettingTest, BecomingActiveRefreshesWhenOwedOrAfterMoreThanAnHour) {
  serveDocument(settingsDocument({{"a", 1}}));
  // Half past the minute, so whole-minute counting is exact.
  const double start = 1797465630.0;
  double now = start;
  manager->setClock([&now] { return now; });
  EXPECT_FALSE(manager->checkNeedUpdateByUpdateTime());

  manager->setLastUpdateTime(start);
  const QList<QPair<double, bool>> cases = {
      {60 * 60, false}, {60 * 60 + 29, false}, {60 * 60 + 30, true}, {61 * 60, true}};
  for (const auto& [elapsed, owed] : cases) {
    now = start + elapsed;
    EXPECT_EQ(manager->checkNeedUpdateByUpdateTime(), owed) << elapsed;
  }

  auto activate = [this] {
    emulator->clearRequests();
    platform::NotificationCenter::defaultCenter().post(foundation::kApplicationDidBecomeActiveNotification);
    EXPECT_TRUE(testsupport::drainWithNetwork());
    return emulator->requests(kFetchPath).size();
  };
  now = start + 60 * 60;
  EXPECT_EQ(activate(), 0);
  manager->setNeedUpdate(true);
  EXPECT_EQ(activate(), 1);
  EXPECT_TRUE(testsupport::spinUntil([this, &now] { return manager->lastUpdateTime() == now; }));
  EXPECT_FALSE(manager->needUpdate());
  now += 61 * 60;
  EXPECT_EQ(activate(), 1);
}

}  // namespace
