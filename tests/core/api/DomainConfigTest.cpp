// The domain configuration: host lists per deployment with the remote additions, the current
// hosts, the file and web addresses, and the fail-over of the request core on the emulator.
#include <QDir>
#include <QFile>
#include <QJsonDocument>

#include "ApiTestSupport.h"
#include "core/api/AccountSysAPI.h"
#include "core/api/DomainConfig.h"
#include "core/api/RemoteSettingManager.h"
#include "platform/Bundle.h"
#include "platform/Deployment.h"
#include "platform/UserDefaults.h"

using api::DomainConfig;

namespace {

DomainConfig& config() {
  return DomainConfig::instance();
}

QJsonArray hosts(const QStringList& list) {
  return QJsonArray::fromStringList(list);
}

class DomainConfigTest : public apitest::EmulatorTest {
 protected:
  void SetUp() override {
    QFile::remove(api::RemoteSettingManager::getRemoteSettingCachePath());
    apitest::EmulatorTest::SetUp();
    config().clearLastDomain();
  }
  void TearDown() override {
    platform::Bundle::overrideConfigurationFile(QString());
    QFile::remove(api::RemoteSettingManager::getRemoteSettingCachePath());
    config().setSwitchToUAT(false);
    config().clearLastDomain();
    apitest::EmulatorTest::TearDown();
  }

  // Loopback addresses nothing listens on, so the probes of these lists fail at once.
  static QStringList quiet(int deployment, int service, int count) {
    QStringList list;
    for (int i = 1; i <= count; ++i) list.append(QStringLiteral("127.%1.%2.%3").arg(deployment).arg(service).arg(i));
    return list;
  }
  // Every deployment gets lists of its own, sized as the deployments ship them.
  void useDistinctLists() {
    const QStringList services = {"api",           "websocket", "s3",         "s3v2",
                                  "s3Persistence", "s3Post",    "conference", "signaling"};
    const QList<QList<int>> sizes = {{1, 1, 2, 1, 1, 1, 1, 1},   // ST
                                     {2, 2, 2, 2, 2, 2, 1, 2},   // Prod
                                     {1, 1, 1, 1, 1, 1, 1, 1},   // Tessalorne
                                     {1, 1, 1, 1, 1, 1, 1, 1},   // Ostrel
                                     {1, 1, 2, 2, 2, 2, 0, 1}};  // UAT
    const QStringList deployments = {"ST", "Prod", "Tessalorne", "Ostrel", "UAT"};
    QJsonObject all;
    for (int d = 0; d < deployments.size(); ++d) {
      QJsonObject lists;
      for (int s = 0; s < services.size(); ++s) lists.insert(services[s], hosts(quiet(d + 1, s + 1, sizes[d][s])));
      all.insert(deployments[d], lists);
    }
    emulator->setDeployment({{"serviceHosts", all}, {"uatApiHost", "127.0.5.99"}});
  }
  static void cache(const QJsonObject& functionConfig) {
    ASSERT_TRUE(api::RemoteSettingManager::instance().setRemoteFunctionConfig(functionConfig));
  }
  // One remote host per key, named after it.
  static QJsonObject everyRemoteKey() {
    QJsonObject remote;
    int i = 1;
    for (const char* key : {"staging_api_domain_list", "prod_api_domain_list", "staging_ws_domain_list",
                            "prod_ws_domain_list", "prod_ls3_domain_list", "staging_filev2_domain_list",
                            "prod_filev2_domain_list", "staging_sticker_domain_list", "prod_sticker_domain_list",
                            "prod_note_domain_list", "prod_jitsi_domain_list", "prod_signaling_domain_list"})
      remote.insert(QLatin1String(key), hosts({QStringLiteral("127.200.0.%1").arg(i++)}));
    return remote;
  }
  static QString remote(int i) { return QStringLiteral("127.200.0.%1").arg(i); }
};

TEST_F(DomainConfigTest, DeploymentCodesFollowTheBundle) {
  const QList<QPair<QString, int>> cases = {{"ST", 1},    {"Prod", 2}, {"Tessalorne", 3}, {"Ostrel", 4},
                                            {"local", 0}, {"prod", 0}, {QString(), 0}};
  for (const auto& [set, code] : cases) {
    apitest::useDomainSet(set);
    EXPECT_EQ(config().getEnv(), code) << set.toStdString();
    EXPECT_EQ(DomainConfig::getDomainSet(), set);
  }
  apitest::useDomainSet("Prod");
  config().setSwitchToUAT(true);
  EXPECT_EQ(config().getEnv(), 5);
}

TEST_F(DomainConfigTest, ListsAreTheBuiltInHostsFollowedByTheRemoteOnes) {
  useDistinctLists();
  cache(everyRemoteKey());

  // Staging: its own remote keys, the production first-generation file store list, and no
  // remote hosts for notes, conference and signalling.
  apitest::useDomainSet("ST");
  EXPECT_EQ(config().apiDomains(), quiet(1, 1, 1) + QStringList{remote(1)});
  EXPECT_EQ(config().websocketDomains(), quiet(1, 2, 1) + QStringList{remote(3)});
  EXPECT_EQ(config().awsS3ServerDomains(), quiet(1, 3, 2) + QStringList{remote(5)});
  EXPECT_EQ(config().awsS3ServerV2Domains(), quiet(1, 4, 1) + QStringList{remote(6)});
  EXPECT_EQ(config().awsS3ServerPeristenceDomains(), quiet(1, 5, 1) + QStringList{remote(8)});
  EXPECT_EQ(config().awsS3PostDomains(), quiet(1, 6, 1));
  EXPECT_EQ(config().conferenceCallDomains(), quiet(1, 7, 1));
  EXPECT_EQ(config().signalSocketIODomains(), quiet(1, 8, 1));

  for (const auto& [set, deployment] : QList<QPair<QString, int>>{{"Prod", 2}, {"Tessalorne", 3}, {"Ostrel", 4}}) {
    apitest::useDomainSet(set);
    const int two = deployment == 2 ? 2 : 1;
    EXPECT_EQ(config().apiDomains(), quiet(deployment, 1, two) + QStringList{remote(2)}) << set.toStdString();
    EXPECT_EQ(config().websocketDomains(), quiet(deployment, 2, two) + QStringList{remote(4)});
    EXPECT_EQ(config().awsS3ServerDomains(), quiet(deployment, 3, two) + QStringList{remote(5)});
    EXPECT_EQ(config().awsS3ServerV2Domains(), quiet(deployment, 4, two) + QStringList{remote(7)});
    EXPECT_EQ(config().awsS3ServerPeristenceDomains(), quiet(deployment, 5, two) + QStringList{remote(9)});
    EXPECT_EQ(config().awsS3PostDomains(), quiet(deployment, 6, two) + QStringList{remote(10)});
    EXPECT_EQ(config().conferenceCallDomains(), quiet(deployment, 7, 1) + QStringList{remote(11)});
    EXPECT_EQ(config().signalSocketIODomains(), quiet(deployment, 8, two) + QStringList{remote(12)});
  }

  // UAT: its own API, socket and signalling host without additions, production's file stores
  // with theirs, and no conference host.
  apitest::useDomainSet("Prod");
  config().setSwitchToUAT(true);
  EXPECT_EQ(config().apiDomains(), quiet(5, 1, 1));
  EXPECT_EQ(config().websocketDomains(), quiet(5, 2, 1));
  EXPECT_EQ(config().awsS3ServerDomains(), quiet(2, 3, 2) + QStringList{remote(5)});
  EXPECT_EQ(config().awsS3ServerV2Domains(), quiet(2, 4, 2) + QStringList{remote(7)});
  EXPECT_EQ(config().awsS3ServerPeristenceDomains(), quiet(2, 5, 2) + QStringList{remote(9)});
  EXPECT_EQ(config().awsS3PostDomains(), quiet(2, 6, 2) + QStringList{remote(10)});
  EXPECT_TRUE(config().conferenceCallDomains().isEmpty());
  EXPECT_EQ(config().signalSocketIODomains(), quiet(5, 8, 1));
  config().updateWebDomain();
  EXPECT_EQ(config().accountSystemDomain(), "127.0.5.99");
  config().setSwitchToUAT(false);

  // No deployment: every list is empty and so is every current host.
  for (const QString& set : {QStringLiteral("local"), QString()}) {
    apitest::useDomainSet(set);
    EXPECT_TRUE(config().apiDomains().isEmpty());
    EXPECT_TRUE(config().awsS3ServerDomains().isEmpty());
    EXPECT_TRUE(config().websocketDomains().isEmpty());
    config().updateWebDomain();
    EXPECT_EQ(config().accountSystemDomain(), "");
    EXPECT_EQ(config().websocketDomain(), "");
  }
}

TEST_F(DomainConfigTest, RemoteHostsAreAppendedOnceAndOnlyAsTexts) {
  useDistinctLists();
  apitest::useDomainSet("Prod");
  EXPECT_EQ(config().apiDomains(), quiet(2, 1, 2));

  const QString builtIn = quiet(2, 1, 2).at(1);
  cache({{"prod_api_domain_list", hosts({"127.9.0.1", builtIn, "127.9.0.2", "127.9.0.1", "127.9.0.3"})}});
  EXPECT_EQ(config().apiDomains(), quiet(2, 1, 2) + QStringList({"127.9.0.1", "127.9.0.2", "127.9.0.3"}));

  const QList<QJsonValue> ignored = {QJsonValue("127.9.0.1"), QJsonArray(), QJsonObject{{"a", "127.9.0.1"}}, 7};
  for (const QJsonValue& value : ignored) {
    cache({{"prod_api_domain_list", value}});
    EXPECT_EQ(config().apiDomains(), quiet(2, 1, 2));
  }
  cache({{"prod_api_domain_list", QJsonArray{1, true, "127.9.0.4", QJsonArray{"127.9.0.5"}}}});
  EXPECT_EQ(config().apiDomains(), quiet(2, 1, 2) + QStringList{"127.9.0.4"});
}

TEST_F(DomainConfigTest, ControllersAreRebuiltWithTheirNamesAndTypes) {
  useDistinctLists();
  apitest::useDomainSet("Prod");
  config().updateWebDomain();
  struct Row {
    std::shared_ptr<api::DomainController> controller;
    QString name;
    int type;
    QString current;
  };
  const QList<Row> rows = {
      {config().apiDomainController(), "AccountSystemDomain", 0, config().accountSystemDomain()},
      {config().s3DomainController(), "S3ServerDomain", 1, config().awsS3ServerDomain()},
      {config().s3V2DomainController(), "S3V2ServerDomain", 1, config().awsS3ServerV2Domain()},
      {config().s3PersistenceDomainController(), "S3PersistenceDomain", 1, config().awsS3ServerPeristenceDomain()},
      {config().s3PostDomainController(), "S3PostDomain", 1, config().awsS3PostDomain()},
      {config().conferenceDomainController(), "ConferenceDomain", 0, config().conferenceCallDomain()},
      {config().signalingDomainController(), "SignalingDomain", 2, config().signalingServerDomain()},
      {config().websocketDomainController(), "WebSocketDomain", 2, config().websocketDomain()},
  };
  for (int i = 0; i < rows.size(); ++i) {
    ASSERT_TRUE(rows[i].controller) << i;
    EXPECT_EQ(rows[i].controller->name(), rows[i].name);
    EXPECT_EQ(rows[i].controller->type(), rows[i].type);
    EXPECT_EQ(rows[i].current, rows[i].controller->apiDomains().first());
  }
  EXPECT_EQ(config().apiDomainController()->apiDomains(), quiet(2, 1, 2));
  EXPECT_EQ(config().websocketDomainController()->validDomains(), quiet(2, 2, 2));

  // Setters move the controller and remember the host; a rebuild makes new controllers.
  const auto before = config().s3V2DomainController();
  config().setAwsS3ServerV2Domain(quiet(2, 4, 2).at(1));
  EXPECT_EQ(platform::UserDefaults::standard().stringForKey("lastS3V2ServerDomain"), quiet(2, 4, 2).at(1));
  config().updateWebDomain();
  EXPECT_NE(config().s3V2DomainController(), before);
  EXPECT_EQ(config().awsS3ServerV2Domain(), quiet(2, 4, 2).at(1));

  // Switch operations reach their own controller.
  config().switchWebSocketDomain(QString());
  EXPECT_EQ(config().websocketDomain(), quiet(2, 2, 2).at(1));
  config().switchSignalingServerDomain(quiet(2, 8, 2).at(1));  // not current: ignored
  EXPECT_EQ(config().signalingServerDomain(), quiet(2, 8, 2).at(0));
  config().switchSignalingServerDomain(quiet(2, 8, 2).at(0));
  EXPECT_EQ(config().signalingServerDomain(), quiet(2, 8, 2).at(1));
}

TEST_F(DomainConfigTest, RememberedHostsSurviveARebuildWhileListedAndAreCleared) {
  const QStringList served = emulator->hosts();
  config().setAccountSystemDomain(served.at(2));
  config().updateWebDomain();
  EXPECT_EQ(config().accountSystemDomain(), served.at(2));

  // The service no longer lists that host: it is not used again.
  QJsonObject all = emulator->deployment().value("serviceHosts").toObject();
  QJsonObject st = all.value("ST").toObject();
  st.insert("api", hosts({served.at(0), served.at(1)}));
  all.insert("ST", st);
  emulator->setDeployment({{"serviceHosts", all}});
  config().updateWebDomain();
  EXPECT_EQ(config().accountSystemDomain(), served.at(0));

  config().setAccountSystemDomain(served.at(1));
  config().setWebsocketDomain(served.at(2));
  config().clearLastDomain();
  // Clearing forgets, it does not move.
  EXPECT_EQ(config().accountSystemDomain(), served.at(1));
  EXPECT_EQ(platform::UserDefaults::standard().stringForKey("lastAccountSystemDomain"), "");
  config().updateWebDomain();
  EXPECT_EQ(config().accountSystemDomain(), served.at(0));
  EXPECT_EQ(config().websocketDomain(), served.at(0));
}

TEST_F(DomainConfigTest, PortsComeFromTheDeployment) {
  const QString port = QString::number(emulator->port());
  EXPECT_EQ(config().accountSystemAdaptorPort(), port);
  EXPECT_EQ(config().accountSystemPort(), port);
  EXPECT_EQ(config().accountSystemHttpPort(), port);
  QJsonObject deployment = emulator->deployment();
  deployment.remove("servicePort");
  const QString path = testsupport::freshDir("deployment") + "/deployment.json";
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QJsonDocument(deployment).toJson());
  file.close();
  ASSERT_TRUE(platform::Deployment::overrideConfigurationFile(path));
  config().updateWebDomain();
  EXPECT_EQ(config().accountSystemAdaptorPort(), "443");
  emulator->setDeployment({});
  config().updateWebDomain();
}

TEST_F(DomainConfigTest, FileUrlsKeepTheirForms) {
  const QString port = QString::number(emulator->port());
  const QString s3 = config().awsS3ServerDomain();
  const QString s3V2 = config().awsS3ServerV2Domain();
  EXPECT_EQ(config().getS3URL("a1b2/photo.jpg"),
            QStringLiteral("https:/%1:%2/brisvane_file/a1b2/photo.jpg").arg(s3, port));
  EXPECT_EQ(config().getS3URL("a1b2@v2"), QStringLiteral("https://%1:%2/file/a1b2").arg(s3V2, port));
  EXPECT_EQ(config().getS3V2URL("x@v2y@v2"), QStringLiteral("https://%1:%2/file/xy").arg(s3V2, port));

  emulator->setDeployment({{"servicePort", "443"}});
  EXPECT_EQ(config().getS3URL("key"), QStringLiteral("https:/%1/brisvane_file/key").arg(s3));
  EXPECT_EQ(config().getS3URL("key@v2"), QStringLiteral("https://%1/file/key").arg(s3V2));
}

TEST_F(DomainConfigTest, OnlyServerSideAndTransportFailuresCallForASwitch) {
  for (const qint64 code : {-1009LL, 400LL, 404LL, 499LL})
    EXPECT_FALSE(DomainConfig::isStateNeedSwitchDomain(code)) << code;
  for (const qint64 code : {399LL, 500LL, 503LL, -1001LL, -1004LL, 3840LL, 0LL})
    EXPECT_TRUE(DomainConfig::isStateNeedSwitchDomain(code)) << code;
}

TEST_F(DomainConfigTest, WebAndPolicyAddressesAlwaysCarryAScheme) {
  emulator->setDeployment({{"officialWebDomain", "www.example.test"},
                           {"tessalorneWebAddress", "https://tessalorne.example.test"},
                           {"ostrelWebAddress", "ostrel.example.test"}});
  struct Case {
    QString set;
    QJsonObject remote;
    QString web;
    QString policy;
  };
  const QList<Case> cases = {
      {"ST", {}, "https://www.example.test", "https://www.example.test/privacy"},
      {"Prod",
       {{"official_web_domain_list", hosts({"web.example.test", "other"})},
        {"privacy_policy_domain_list", hosts({"HTTP://web.example.test/policy"})}},
       "https://web.example.test",
       "HTTP://web.example.test/policy"},
      {"Prod",
       {{"official_web_domain_list", QJsonArray{7, "web.example.test"}}, {"privacy_policy_domain_list", QJsonArray()}},
       "https://www.example.test",
       "https://www.example.test/privacy"},
      {"Tessalorne", {}, "https://tessalorne.example.test", "https://"},
      {"Ostrel", {}, "https://ostrel.example.test", "https://"},
      {"Ostrel",
       {{"official_web_domain_list", hosts({"hTTpS://o.example.test"})}},
       "hTTpS://o.example.test",
       "https://"},
      {"local", {}, "https://www.example.test", "https://www.example.test/privacy"},
  };
  for (const Case& c : cases) {
    apitest::useDomainSet(c.set);
    cache(c.remote);
    config().updateWebDomain();
    EXPECT_EQ(config().webDomain(), c.web) << c.set.toStdString();
    EXPECT_EQ(config().policyDomain(), c.policy) << c.set.toStdString();
  }
}

TEST_F(DomainConfigTest, AFailingApiHostIsLeftForTheNextLiveOneSkippingADeadHost) {
  const QStringList served = emulator->hosts();
  QJsonObject all = emulator->deployment().value("serviceHosts").toObject();
  QJsonObject st = all.value("ST").toObject();
  st.insert("api", hosts({served.at(0), emulator->deadHost(), served.at(1)}));
  all.insert("ST", st);
  emulator->setDeployment({{"serviceHosts", all}});
  config().updateWebDomain();
  const auto controller = config().apiDomainController();
  ASSERT_TRUE(testsupport::spinUntil([&] { return controller->validDomains().size() == 2; }, 15000));
  EXPECT_FALSE(controller->validDomains().contains(emulator->deadHost()));
  ASSERT_EQ(config().accountSystemDomain(), served.at(0));

  // The service fails on the current host: the request core moves the controller on.
  emulator->respond({{"path", "/user_service/check"}, {"host", served.at(0)}, {"status", 503}, {"body", "down"}});
  emulator->respond(
      {{"path", "/user_service/check"}, {"host", served.at(1)}, {"status", 200}, {"json", QJsonObject{{"status", 1}}}});
  for (int attempt = 0; attempt < 2; ++attempt) {
    apitest::Capture capture;
    api::CallRequest request;
    request.path = "/user_service/check";
    api::AccountSysAPI::send(request, capture.completion());
    ASSERT_TRUE(capture.wait());
  }
  const QJsonArray seen = emulator->requests("/user_service/check");
  ASSERT_EQ(seen.size(), 2);
  EXPECT_EQ(seen[0].toObject().value("host").toString(), served.at(0));
  EXPECT_EQ(seen[1].toObject().value("host").toString(), served.at(1));
  EXPECT_EQ(config().accountSystemDomain(), served.at(1));
  EXPECT_EQ(platform::UserDefaults::standard().stringForKey("lastAccountSystemDomain"), served.at(1));
}

}  // namespace
