#pragma once
// What the engine registry requires of a servicer: start and stop, and the account's
// credentials, which the registry sets before the start and replaces on a token refresh.
// The credentials may be read and replaced from any thread.
#include <QString>
#include <QtGlobal>
#include <memory>
#include <mutex>

class DNMRIMServicerProtocol {
 public:
  virtual ~DNMRIMServicerProtocol() = default;

  // Starts the servicer's work. Called once, after the credentials are set.
  virtual void launchSchedule() = 0;
  // Stops it; a terminated servicer is never started again.
  virtual void terminateSchedule() = 0;

  QString userName() const {
    std::lock_guard lock(credentialsMutex_);
    return userName_;
  }
  void setUserName(const QString& name) {
    std::lock_guard lock(credentialsMutex_);
    userName_ = name;
  }
  QString token() const {
    std::lock_guard lock(credentialsMutex_);
    return token_;
  }
  void setToken(const QString& token) {
    std::lock_guard lock(credentialsMutex_);
    token_ = token;
  }
  // The numeric account id; -1 when unknown.
  qint64 user_id() const {
    std::lock_guard lock(credentialsMutex_);
    return userId_;
  }
  void setUser_id(qint64 id) {
    std::lock_guard lock(credentialsMutex_);
    userId_ = id;
  }
  // The device UUID; empty for the kinds that are given none.
  QString uuid() const {
    std::lock_guard lock(credentialsMutex_);
    return uuid_;
  }
  void setUuid(const QString& uuid) {
    std::lock_guard lock(credentialsMutex_);
    uuid_ = uuid;
  }

 private:
  mutable std::mutex credentialsMutex_;
  QString userName_;
  QString token_;
  qint64 userId_ = -1;
  QString uuid_;
};

using DNMRIMServicerPtr = std::shared_ptr<DNMRIMServicerProtocol>;

namespace engine {

// The safe-box servicer also takes the signed-in account's e-mail before it starts.
class ServicerEmailSetting {
 public:
  virtual ~ServicerEmailSetting() = default;
  virtual void setEmail(const QString& email) = 0;
};

// The sticker servicer loads what it keeps locally before it starts.
class ServicerPreProcessing {
 public:
  virtual ~ServicerPreProcessing() = default;
  virtual void preProcess() = 0;
};

}  // namespace engine
