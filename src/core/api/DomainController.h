#pragma once
// The host list of one service and the choice of its current host: restores the host that was
// current when the client last ran (while it still stands in the list), probes which hosts
// answer, and moves on to the next answering host when a caller reports the current one failing.
#include <QString>
#include <QStringList>
#include <memory>
#include <mutex>

namespace api {

// How a controller finds its valid hosts.
enum DomainControllerType : int {
  kDomainControllerApi = 0,            // probed on the API path
  kDomainControllerFile = 1,           // probed on a file path
  kDomainControllerSocket = 2,         // not probed: every host is valid
  kDomainControllerRemoteSetting = 3,  // not probed, nothing remembered is restored
};

class DomainController : public std::enable_shared_from_this<DomainController> {
 public:
  // A new controller; restores the remembered host and starts probing before it returns.
  static std::shared_ptr<DomainController> initWithName(const QString& name, int type, const QStringList& apiDomains);

  QString name() const;
  void setName(const QString& name);
  int type() const;
  void setType(int type);
  QStringList apiDomains() const;
  void setApiDomains(const QStringList& domains);
  QStringList validDomains() const;
  void setValidDomains(const QStringList& domains);

  // The host in use; the empty text when there is none.
  QString currentDomain() const;
  // Sets the host in use and remembers it across launches.
  void setCurrentDomain(const QString& domain);
  // The remembered host (user defaults "last" + name); the empty text when none.
  QString lastDomain() const;
  // Remembers the text without changing the current host.
  void setLastDomain(const QString& domain);

  // The probe URL of a host for this controller's type.
  QString getURLString(const QString& host) const;
  // Starts a probe pass (types 0 and 1) or takes the whole list as valid (types 2 and 3).
  void testAPIDomains();
  // Moves to the next valid host. With a host, only while it is still the current one; a null
  // text moves on unconditionally.
  void switchApiDomainWithInvalidDomain(const QString& host);
  // Appends the host to the valid list unless it is already there.
  void addDomainPreventDuplicate(const QString& host);

  // The user-defaults key of the remembered host.
  static QString lastDomainKey(const QString& name);

 private:
  DomainController() = default;
  void storeLastDomain(const QString& name, const QString& domain) const;

  mutable std::mutex mutex_;
  QString name_;
  int type_ = kDomainControllerApi;
  QStringList apiDomains_;
  QStringList validDomains_;
  QString currentDomain_;
};

}  // namespace api
