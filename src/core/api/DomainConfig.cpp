#include "core/api/DomainConfig.h"

#include <QJsonArray>
#include <QVariantMap>

#include "core/api/ApiUrl.h"
#include "core/api/RemoteSettingManager.h"
#include "core/foundation/DictionaryUtil.h"
#include "core/foundation/Log.h"
#include "platform/Bundle.h"
#include "platform/Deployment.h"
#include "platform/Error.h"

namespace api {

namespace {

// Deployment settings.
const QString kServiceHostsKey = QStringLiteral("serviceHosts");
const QString kServicePortKey = QStringLiteral("servicePort");
const QString kUatApiHostKey = QStringLiteral("uatApiHost");
const QString kOfficialWebDomainKey = QStringLiteral("officialWebDomain");
const QString kTessalorneWebAddressKey = QStringLiteral("tessalorneWebAddress");
const QString kOstrelWebAddressKey = QStringLiteral("ostrelWebAddress");

// Remote settings keys.
const QString kOfficialWebDomainList = QStringLiteral("official_web_domain_list");
const QString kPrivacyPolicyDomainList = QStringLiteral("privacy_policy_domain_list");

const QString kDefaultPort = QStringLiteral("443");

// One service's built-in list name and the remote key appended per deployment code (index 0-5;
// a null text appends nothing).
struct ServiceList {
  const char* hostsKey;
  const char* remoteKeys[6];
  bool productionListUnderUat;  // code 5 takes production's built-in list
  bool noneUnderUat;            // code 5 has no list at all
};

const ServiceList kApiList{"api",
                           {nullptr, "staging_api_domain_list", "prod_api_domain_list", "prod_api_domain_list",
                            "prod_api_domain_list", nullptr},
                           false,
                           false};
const ServiceList kWebSocketList{
    "websocket",
    {nullptr, "staging_ws_domain_list", "prod_ws_domain_list", "prod_ws_domain_list", "prod_ws_domain_list", nullptr},
    false,
    false};
const ServiceList kS3List{"s3",
                          {nullptr, "prod_ls3_domain_list", "prod_ls3_domain_list", "prod_ls3_domain_list",
                           "prod_ls3_domain_list", "prod_ls3_domain_list"},
                          true,
                          false};
const ServiceList kS3V2List{"s3v2",
                            {nullptr, "staging_filev2_domain_list", "prod_filev2_domain_list",
                             "prod_filev2_domain_list", "prod_filev2_domain_list", "prod_filev2_domain_list"},
                            true,
                            false};
const ServiceList kS3PersistenceList{
    "s3Persistence",
    {nullptr, "staging_sticker_domain_list", "prod_sticker_domain_list", "prod_sticker_domain_list",
     "prod_sticker_domain_list", "prod_sticker_domain_list"},
    true,
    false};
const ServiceList kS3PostList{"s3Post",
                              {nullptr, nullptr, "prod_note_domain_list", "prod_note_domain_list",
                               "prod_note_domain_list", "prod_note_domain_list"},
                              true,
                              false};
const ServiceList kConferenceList{
    "conference",
    {nullptr, nullptr, "prod_jitsi_domain_list", "prod_jitsi_domain_list", "prod_jitsi_domain_list", nullptr},
    false,
    true};
const ServiceList kSignalingList{"signaling",
                                 {nullptr, nullptr, "prod_signaling_domain_list", "prod_signaling_domain_list",
                                  "prod_signaling_domain_list", nullptr},
                                 false,
                                 false};

QString deploymentName(int env) {
  switch (env) {
    case kDomainEnvStaging:
      return QStringLiteral("ST");
    case kDomainEnvProduction:
      return QStringLiteral("Prod");
    case kDomainEnvTessalorne:
      return QStringLiteral("Tessalorne");
    case kDomainEnvOstrel:
      return QStringLiteral("Ostrel");
    case kDomainEnvUAT:
      return QStringLiteral("UAT");
    default:
      return {};
  }
}

QStringList builtInHosts(const QString& deployment, const char* hostsKey) {
  const QVariantMap all = platform::Deployment::objectForKey(kServiceHostsKey).toMap();
  const QVariantList hosts = all.value(deployment).toMap().value(QString::fromLatin1(hostsKey)).toList();
  QStringList result;
  for (const QVariant& host : hosts) {
    if (host.typeId() == QMetaType::QString) result.append(host.toString());
  }
  return result;
}

QStringList buildList(int env, const ServiceList& service) {
  QStringList list;
  if (env < kDomainEnvStaging || env > kDomainEnvUAT) return list;
  if (env == kDomainEnvUAT && service.noneUnderUat) return list;
  const int listEnv = env == kDomainEnvUAT && service.productionListUnderUat ? kDomainEnvProduction : env;
  list.append(builtInHosts(deploymentName(listEnv), service.hostsKey));
  const char* remoteKey = service.remoteKeys[env];
  if (remoteKey == nullptr) return list;
  const QJsonValue remote =
      RemoteSettingManager::instance().getRemoteFunctionConfigByKey(QString::fromLatin1(remoteKey));
  if (!remote.isArray()) return list;
  const QJsonArray entries = remote.toArray();
  for (const QJsonValue& entry : entries) {
    if (entry.isString()) foundation::addObjectPreventDuplicate(list, entry.toString());
  }
  return list;
}

// The first entry of a remote list when it is a text; a null text otherwise.
QString firstRemoteText(const QString& key) {
  const QJsonValue remote = RemoteSettingManager::instance().getRemoteFunctionConfigByKey(key);
  if (!remote.isArray() || remote.toArray().isEmpty()) return {};
  const QJsonValue first = remote.toArray().first();
  return first.isString() ? first.toString() : QString();
}

// Adds "https://" to an address without a scheme (stored back, as readers expect).
QString withScheme(QString& stored) {
  if (stored.isNull()) return stored;
  const QString lower = stored.toLower();
  if (!lower.startsWith(QStringLiteral("http://")) && !lower.startsWith(QStringLiteral("https://"))) {
    stored = QStringLiteral("https://") + stored;
  }
  return stored;
}

QString settingText(const QString& key) {
  const QString value = platform::Deployment::stringForKey(key);
  return value.isNull() ? QStringLiteral("") : value;
}

}  // namespace

DomainConfig& DomainConfig::instance() {
  static DomainConfig* config = new DomainConfig();
  return *config;
}

DomainConfig::DomainConfig() {
  switchToUAT_ = false;
  updateWebDomain();
}

QString DomainConfig::getDomainSet() {
  return platform::Bundle::stringForKey(QStringLiteral("DOMAIN_SET"));
}

int DomainConfig::getEnv() const {
  const QString set = getDomainSet();
  if (set == QStringLiteral("ST")) return kDomainEnvStaging;
  if (set == QStringLiteral("Prod")) return switchToUAT() ? kDomainEnvUAT : kDomainEnvProduction;
  if (set == QStringLiteral("Tessalorne")) return kDomainEnvTessalorne;
  if (set == QStringLiteral("Ostrel")) return kDomainEnvOstrel;
  return kDomainEnvNone;
}

bool DomainConfig::switchToUAT() const {
  std::lock_guard lock(mutex_);
  return switchToUAT_;
}

void DomainConfig::setSwitchToUAT(bool value) {
  std::lock_guard lock(mutex_);
  switchToUAT_ = value;
}

QStringList DomainConfig::apiDomains() const {
  return buildList(getEnv(), kApiList);
}
QStringList DomainConfig::awsS3ServerDomains() const {
  return buildList(getEnv(), kS3List);
}
QStringList DomainConfig::awsS3ServerV2Domains() const {
  return buildList(getEnv(), kS3V2List);
}
QStringList DomainConfig::awsS3ServerPeristenceDomains() const {
  return buildList(getEnv(), kS3PersistenceList);
}
QStringList DomainConfig::awsS3PostDomains() const {
  return buildList(getEnv(), kS3PostList);
}
QStringList DomainConfig::conferenceCallDomains() const {
  return buildList(getEnv(), kConferenceList);
}
QStringList DomainConfig::signalSocketIODomains() const {
  return buildList(getEnv(), kSignalingList);
}
QStringList DomainConfig::websocketDomains() const {
  return buildList(getEnv(), kWebSocketList);
}

DomainConfig::Controllers DomainConfig::controllers() const {
  std::lock_guard lock(mutex_);
  return controllers_;
}

std::shared_ptr<DomainController> DomainConfig::apiDomainController() const {
  return controllers().api;
}
std::shared_ptr<DomainController> DomainConfig::s3DomainController() const {
  return controllers().s3;
}
std::shared_ptr<DomainController> DomainConfig::s3V2DomainController() const {
  return controllers().s3V2;
}
std::shared_ptr<DomainController> DomainConfig::s3PersistenceDomainController() const {
  return controllers().s3Persistence;
}
std::shared_ptr<DomainController> DomainConfig::s3PostDomainController() const {
  return controllers().s3Post;
}
std::shared_ptr<DomainController> DomainConfig::conferenceDomainController() const {
  return controllers().conference;
}
std::shared_ptr<DomainController> DomainConfig::signalingDomainController() const {
  return controllers().signaling;
}
std::shared_ptr<DomainController> DomainConfig::websocketDomainController() const {
  return controllers().websocket;
}

QString DomainConfig::accountSystemDomain() {
  if (switchToUAT()) return settingText(kUatApiHostKey);
  return apiDomainController()->currentDomain();
}
void DomainConfig::setAccountSystemDomain(const QString& domain) {
  apiDomainController()->setCurrentDomain(domain);
}
QString DomainConfig::awsS3ServerDomain() {
  return s3DomainController()->currentDomain();
}
void DomainConfig::setAwsS3ServerDomain(const QString& domain) {
  s3DomainController()->setCurrentDomain(domain);
}
QString DomainConfig::awsS3ServerV2Domain() {
  return s3V2DomainController()->currentDomain();
}
void DomainConfig::setAwsS3ServerV2Domain(const QString& domain) {
  s3V2DomainController()->setCurrentDomain(domain);
}
QString DomainConfig::awsS3ServerPeristenceDomain() {
  return s3PersistenceDomainController()->currentDomain();
}
void DomainConfig::setAwsS3ServerPeristenceDomain(const QString& domain) {
  s3PersistenceDomainController()->setCurrentDomain(domain);
}
QString DomainConfig::awsS3PostDomain() {
  return s3PostDomainController()->currentDomain();
}
void DomainConfig::setAwsS3PostDomain(const QString& domain) {
  s3PostDomainController()->setCurrentDomain(domain);
}
QString DomainConfig::conferenceCallDomain() {
  return conferenceDomainController()->currentDomain();
}
void DomainConfig::setConferenceCallDomain(const QString& domain) {
  conferenceDomainController()->setCurrentDomain(domain);
}
QString DomainConfig::signalingServerDomain() {
  return signalingDomainController()->currentDomain();
}
void DomainConfig::setSignalingServerDomain(const QString& domain) {
  signalingDomainController()->setCurrentDomain(domain);
}
QString DomainConfig::websocketDomain() {
  return websocketDomainController()->currentDomain();
}
void DomainConfig::setWebsocketDomain(const QString& domain) {
  websocketDomainController()->setCurrentDomain(domain);
}

QString DomainConfig::accountSystemPort() {
  std::lock_guard lock(mutex_);
  return accountSystemPort_;
}

QString DomainConfig::accountSystemAdaptorPort() {
  std::lock_guard lock(mutex_);
  return accountSystemAdaptorPort_;
}

QString DomainConfig::accountSystemHttpPort() {
  std::lock_guard lock(mutex_);
  return accountSystemHttpPort_;
}

bool DomainConfig::isStateNeedSwitchDomain(qint64 code) {
  if (code == platform::urlerror::kNotConnectedToInternet) return false;
  return code < 400 || code > 499;
}

void DomainConfig::switchApiDomain(const QString& failingHost) {
  apiDomainController()->switchApiDomainWithInvalidDomain(failingHost);
}
void DomainConfig::switchS3Domain(const QString& failingHost) {
  s3DomainController()->switchApiDomainWithInvalidDomain(failingHost);
}
void DomainConfig::switchS3V2Domain(const QString& failingHost) {
  s3V2DomainController()->switchApiDomainWithInvalidDomain(failingHost);
}
void DomainConfig::switchS3ServerPeristenceDomain(const QString& failingHost) {
  s3PersistenceDomainController()->switchApiDomainWithInvalidDomain(failingHost);
}
void DomainConfig::switchPostServerDomain(const QString& failingHost) {
  s3PostDomainController()->switchApiDomainWithInvalidDomain(failingHost);
}
void DomainConfig::switchConferenceCallServerDomain(const QString& failingHost) {
  conferenceDomainController()->switchApiDomainWithInvalidDomain(failingHost);
}
void DomainConfig::switchSignalingServerDomain(const QString& failingHost) {
  signalingDomainController()->switchApiDomainWithInvalidDomain(failingHost);
}
void DomainConfig::switchWebSocketDomain(const QString& failingHost) {
  websocketDomainController()->switchApiDomainWithInvalidDomain(failingHost);
}

void DomainConfig::setupConfig() {
  QString port = platform::Deployment::stringForKey(kServicePortKey);
  if (port.isEmpty()) port = kDefaultPort;

  // Built outside the lock: each new controller reads the remote settings and starts probing.
  Controllers built;
  built.api = DomainController::initWithName(QStringLiteral("AccountSystemDomain"), kDomainControllerApi, apiDomains());
  built.s3 =
      DomainController::initWithName(QStringLiteral("S3ServerDomain"), kDomainControllerFile, awsS3ServerDomains());
  built.s3V2 =
      DomainController::initWithName(QStringLiteral("S3V2ServerDomain"), kDomainControllerFile, awsS3ServerV2Domains());
  built.s3Persistence = DomainController::initWithName(QStringLiteral("S3PersistenceDomain"), kDomainControllerFile,
                                                       awsS3ServerPeristenceDomains());
  built.s3Post =
      DomainController::initWithName(QStringLiteral("S3PostDomain"), kDomainControllerFile, awsS3PostDomains());
  built.conference =
      DomainController::initWithName(QStringLiteral("ConferenceDomain"), kDomainControllerApi, conferenceCallDomains());
  built.signaling = DomainController::initWithName(QStringLiteral("SignalingDomain"), kDomainControllerSocket,
                                                   signalSocketIODomains());
  built.websocket =
      DomainController::initWithName(QStringLiteral("WebSocketDomain"), kDomainControllerSocket, websocketDomains());

  const QString officialWeb = settingText(kOfficialWebDomainKey);
  QString web = firstRemoteText(kOfficialWebDomainList);
  if (web.isNull()) web = officialWeb;
  QString policy = firstRemoteText(kPrivacyPolicyDomainList);
  if (policy.isNull()) policy = officialWeb + QStringLiteral("/privacy");

  std::lock_guard lock(mutex_);
  accountSystemPort_ = port;
  accountSystemAdaptorPort_ = port;
  accountSystemHttpPort_ = port;
  controllers_ = built;
  webDomain_ = web;
  policyDomain_ = policy;
}

void DomainConfig::updateWebDomain() {
  setupConfig();
  switch (getEnv()) {
    case kDomainEnvStaging:
      configForStaging();
      break;
    case kDomainEnvProduction:
    case kDomainEnvUAT:
      configForProdction();
      break;
    case kDomainEnvTessalorne:
      configForTessalorne();
      break;
    case kDomainEnvOstrel:
      configForOstrel();
      break;
    default:
      break;
  }
}

void DomainConfig::configForStaging() {}

void DomainConfig::configForProdction() {}

void DomainConfig::configForTessalorne() {
  QString web = firstRemoteText(kOfficialWebDomainList);
  if (web.isNull()) web = settingText(kTessalorneWebAddressKey);
  QString policy = firstRemoteText(kPrivacyPolicyDomainList);
  if (policy.isNull()) policy = QStringLiteral("");
  std::lock_guard lock(mutex_);
  webDomain_ = web;
  policyDomain_ = policy;
}

void DomainConfig::configForOstrel() {
  QString web = firstRemoteText(kOfficialWebDomainList);
  if (web.isNull()) web = settingText(kOstrelWebAddressKey);
  QString policy = firstRemoteText(kPrivacyPolicyDomainList);
  if (policy.isNull()) policy = QStringLiteral("");
  std::lock_guard lock(mutex_);
  webDomain_ = web;
  policyDomain_ = policy;
}

QString DomainConfig::webDomain() {
  std::lock_guard lock(mutex_);
  return withScheme(webDomain_);
}

QString DomainConfig::policyDomain() {
  std::lock_guard lock(mutex_);
  return withScheme(policyDomain_);
}

QString DomainConfig::getS3URL(const QString& key) {
  if (key.endsWith(QStringLiteral("@v2"))) return getS3V2URL(key);
  // Payloads carry this single-slash form; other clients read it as written.
  const QString full = url::httpsUrl(awsS3ServerDomain(), QStringLiteral("/brisvane_file/") + key);
  return QStringLiteral("https:/") + full.mid(QStringLiteral("https://").size());
}

QString DomainConfig::getS3V2URL(const QString& key) {
  QString bare = key;
  bare.remove(QStringLiteral("@v2"));
  return url::httpsUrl(awsS3ServerV2Domain(), QStringLiteral("/file/") + bare);
}

void DomainConfig::clearLastDomain() {
  const Controllers all = controllers();
  for (const auto& controller :
       {all.api, all.s3, all.s3V2, all.s3Persistence, all.s3Post, all.conference, all.signaling, all.websocket}) {
    if (controller) controller->setLastDomain(QStringLiteral(""));
  }
}

}  // namespace api
