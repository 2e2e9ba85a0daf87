#include "core/api/DomainController.h"

#include "core/api/ApiUrl.h"
#include "core/api/calls/ProbeCalls.h"
#include "core/foundation/Log.h"
#include "platform/UserDefaults.h"

namespace api {

namespace {

const QString kApiProbePath = QStringLiteral("/user_service/v4/file/test");
const QString kFileProbePath = QStringLiteral("/test.txt");

QString listText(const QStringList& list) {
  return QStringLiteral("(") + list.join(QStringLiteral(", ")) + QStringLiteral(")");
}

}  // namespace

QString DomainController::lastDomainKey(const QString& name) {
  return QStringLiteral("last") + name;
}

std::shared_ptr<DomainController> DomainController::initWithName(const QString& name, int type,
                                                                 const QStringList& apiDomains) {
  std::shared_ptr<DomainController> controller(new DomainController());
  controller->name_ = name;
  controller->type_ = type;
  controller->apiDomains_ = apiDomains;
  const QString remembered = type != kDomainControllerRemoteSetting ? controller->lastDomain() : QString();
  // A remembered host counts only while the service still lists it: a host dropped from the
  // list must not keep receiving requests.
  if (!remembered.isEmpty() && apiDomains.contains(remembered)) {
    controller->currentDomain_ = remembered;
  } else if (!apiDomains.isEmpty()) {
    controller->currentDomain_ = apiDomains.first();
  } else {
    controller->currentDomain_ = QStringLiteral("");
  }
  controller->testAPIDomains();
  return controller;
}

QString DomainController::name() const {
  std::lock_guard lock(mutex_);
  return name_;
}

void DomainController::setName(const QString& name) {
  std::lock_guard lock(mutex_);
  name_ = name;
}

int DomainController::type() const {
  std::lock_guard lock(mutex_);
  return type_;
}

void DomainController::setType(int type) {
  std::lock_guard lock(mutex_);
  type_ = type;
}

QStringList DomainController::apiDomains() const {
  std::lock_guard lock(mutex_);
  return apiDomains_;
}

void DomainController::setApiDomains(const QStringList& domains) {
  std::lock_guard lock(mutex_);
  apiDomains_ = domains;
}

QStringList DomainController::validDomains() const {
  std::lock_guard lock(mutex_);
  return validDomains_;
}

void DomainController::setValidDomains(const QStringList& domains) {
  std::lock_guard lock(mutex_);
  validDomains_ = domains;
}

QString DomainController::currentDomain() const {
  std::lock_guard lock(mutex_);
  return currentDomain_;
}

void DomainController::setCurrentDomain(const QString& domain) {
  // Stored under the lock so the remembered host always matches the current one.
  std::lock_guard lock(mutex_);
  currentDomain_ = domain;
  storeLastDomain(name_, domain);
}

QString DomainController::lastDomain() const {
  const QString name = this->name();
  const QVariant value = platform::UserDefaults::standard().objectForKey(lastDomainKey(name));
  if (value.typeId() != QMetaType::QString) return QStringLiteral("");
  return value.toString();
}

void DomainController::setLastDomain(const QString& domain) {
  const QString name = this->name();
  if (name.isEmpty()) return;
  platform::UserDefaults::standard().setObject(domain.isNull() ? QStringLiteral("") : domain, lastDomainKey(name));
}

void DomainController::storeLastDomain(const QString& name, const QString& domain) const {
  if (name.isEmpty()) return;
  platform::UserDefaults::standard().setObject(domain.isNull() ? QStringLiteral("") : domain, lastDomainKey(name));
  DLogInfo("domainController(%@) setCurrentDomain:%@", name, domain);
}

QString DomainController::getURLString(const QString& host) const {
  return url::httpsUrl(host, type() == kDomainControllerFile ? kFileProbePath : kApiProbePath);
}

void DomainController::testAPIDomains() {
  QString name;
  int type;
  QStringList domains;
  {
    std::lock_guard lock(mutex_);
    name = name_;
    type = type_;
    domains = apiDomains_;
  }
  if (type != kDomainControllerApi && type != kDomainControllerFile) {
    setValidDomains(domains);
    return;
  }
  DLogInfo("[%@] testAPIDomains() start %@", name, listText(domains));
  setValidDomains({});
  const std::weak_ptr<DomainController> weakSelf = weak_from_this();
  for (const QString& host : domains) {
    const QString probeUrl = getURLString(host);
    ProbeCalls::instance().testWeb(probeUrl, [weakSelf, host, probeUrl](const ReplyData&, const HttpResponse& response,
                                                                        const std::optional<platform::Error>& error) {
      const auto self = weakSelf.lock();
      if (!self) return;
      const QString name = self->name();
      if (error) {
        DLogWarn("[%@] %@ failed: %@", name, probeUrl, error->description());
      } else if (!response.isValid()) {
        DLogWarn("[%@] %@ failed: Invalid response type", name, probeUrl);
      } else if (response.statusCode == 200) {
        DLogInfo("[%@] %@ success", name, probeUrl);
        self->addDomainPreventDuplicate(host);
      } else {
        DLogWarn("[%@] %@ failed with status code: %ld", name, probeUrl, static_cast<qint64>(response.statusCode));
      }
    });
  }
}

void DomainController::addDomainPreventDuplicate(const QString& host) {
  std::lock_guard lock(mutex_);
  if (!validDomains_.contains(host)) validDomains_.append(host);
}

void DomainController::switchApiDomainWithInvalidDomain(const QString& host) {
  {
    QString next;
    // The whole decision runs under the lock so that concurrent reports about one host move
    // the controller once.
    std::lock_guard lock(mutex_);
    if (!host.isNull() && host != currentDomain_) return;
    if (validDomains_.isEmpty()) {
      DLogWarn("[%@] switchApiDomain %@", name_, QStringLiteral("no valid domains"));
      return;
    }
    qsizetype index = validDomains_.indexOf(currentDomain_);
    if (index < 0) index = 0;
    next = validDomains_.at((index + 1) % validDomains_.size());
    DLogInfo("[%@] list valid domains %@", name_, listText(validDomains_));
    if (next == currentDomain_) return;
    DLogInfo("[%@] switchApiDomain from %@ to %@", name_, currentDomain_, next);
    currentDomain_ = next;
    storeLastDomain(name_, next);
  }
}

}  // namespace api
