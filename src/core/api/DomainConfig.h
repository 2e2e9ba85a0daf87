#pragma once
// Which server host every service of the client talks to (one DomainController per service),
// from the deployment's built-in host lists plus the remotely delivered additions.
#include <QString>
#include <QStringList>
#include <memory>
#include <mutex>

#include "core/api/DomainController.h"

namespace api {

// Deployment codes (getEnv).
enum DomainEnv : int {
  kDomainEnvNone = 0,
  kDomainEnvStaging = 1,
  kDomainEnvProduction = 2,
  kDomainEnvTessalorne = 3,
  kDomainEnvOstrel = 4,
  kDomainEnvUAT = 5,
};

class DomainConfig {
 public:
  // Made on first use (any thread); the controllers exist and probe when this returns.
  static DomainConfig& instance();

  // The bundle's "DOMAIN_SET", or a null text.
  static QString getDomainSet();
  // The deployment code of "DOMAIN_SET" (read at every call).
  int getEnv() const;

  bool switchToUAT() const;
  void setSwitchToUAT(bool value);

  // --- Host lists: the built-in list of the deployment followed by the remote additions ---
  QStringList apiDomains() const;
  QStringList awsS3ServerDomains() const;
  QStringList awsS3ServerV2Domains() const;
  QStringList awsS3ServerPeristenceDomains() const;
  QStringList awsS3PostDomains() const;
  QStringList conferenceCallDomains() const;
  QStringList signalSocketIODomains() const;
  QStringList websocketDomains() const;

  // --- Controllers (replaced as a whole by every rebuild; never null after construction) ---
  std::shared_ptr<DomainController> apiDomainController() const;
  std::shared_ptr<DomainController> s3DomainController() const;
  std::shared_ptr<DomainController> s3V2DomainController() const;
  std::shared_ptr<DomainController> s3PersistenceDomainController() const;
  std::shared_ptr<DomainController> s3PostDomainController() const;
  std::shared_ptr<DomainController> conferenceDomainController() const;
  std::shared_ptr<DomainController> signalingDomainController() const;
  std::shared_ptr<DomainController> websocketDomainController() const;

  // --- Current hosts ---
  // The current service-API host (the UAT host while switchToUAT is set).
  QString accountSystemDomain();
  void setAccountSystemDomain(const QString& domain);
  QString awsS3ServerDomain();
  void setAwsS3ServerDomain(const QString& domain);
  QString awsS3ServerV2Domain();
  void setAwsS3ServerV2Domain(const QString& domain);
  QString awsS3ServerPeristenceDomain();
  void setAwsS3ServerPeristenceDomain(const QString& domain);
  QString awsS3PostDomain();
  void setAwsS3PostDomain(const QString& domain);
  QString conferenceCallDomain();
  void setConferenceCallDomain(const QString& domain);
  QString signalingServerDomain();
  void setSignalingServerDomain(const QString& domain);
  QString websocketDomain();
  void setWebsocketDomain(const QString& domain);

  // --- Ports: the deployment's "servicePort" ("443" when absent) ---
  QString accountSystemPort();
  QString accountSystemAdaptorPort();
  QString accountSystemHttpPort();

  // Yes for every failure code except -1009 and 400 to 499.
  static bool isStateNeedSwitchDomain(qint64 code);

  // --- Switches: with a host, the controller moves on only while that host is still its current
  // one; a null text moves it unconditionally ---
  void switchApiDomain(const QString& failingHost);
  void switchS3Domain(const QString& failingHost);
  void switchS3V2Domain(const QString& failingHost);
  void switchS3ServerPeristenceDomain(const QString& failingHost);
  void switchPostServerDomain(const QString& failingHost);
  void switchConferenceCallServerDomain(const QString& failingHost);
  void switchSignalingServerDomain(const QString& failingHost);
  void switchWebSocketDomain(const QString& failingHost);

  // Rebuilds ports, the eight controllers and the web and privacy addresses.
  void setupConfig();
  // setupConfig plus the deployment's own step; run after every applied remote-settings refresh.
  void updateWebDomain();

  // The official web address and the privacy-policy address, always with a scheme.
  QString webDomain();
  QString policyDomain();

  // Public URL of a stored file (keys ending "@v2" live in the second-generation store).
  QString getS3URL(const QString& key);
  QString getS3V2URL(const QString& key);

  // Forgets every remembered host; the next build starts each controller on its list's first entry.
  void clearLastDomain();

 private:
  DomainConfig();
  DomainConfig(const DomainConfig&) = delete;
  DomainConfig& operator=(const DomainConfig&) = delete;

  struct Controllers {
    std::shared_ptr<DomainController> api, s3, s3V2, s3Persistence, s3Post, conference, signaling, websocket;
  };
  Controllers controllers() const;
  void configForStaging();
  void configForProdction();
  void configForTessalorne();
  void configForOstrel();

  mutable std::mutex mutex_;
  bool switchToUAT_ = false;
  QString accountSystemPort_;
  QString accountSystemAdaptorPort_;
  QString accountSystemHttpPort_;
  QString webDomain_;
  QString policyDomain_;
  Controllers controllers_;
};

}  // namespace api
