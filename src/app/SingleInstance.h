#pragma once
// One running program per user and profile folder: the first start listens on a local socket
// named after both; a later start finds it, asks it to come forward and ends.
#include <QObject>
#include <QString>

class QLocalServer;

namespace app {

class SingleInstance : public QObject {
  Q_OBJECT

 public:
  // The socket name for this user and the given profile folder.
  static QString serverName(const QString& profileFolder);

  explicit SingleInstance(const QString& profileFolder, QObject* parent = nullptr);
  ~SingleInstance() override;

  // True when another instance answered (it was asked to come forward); false when this one is
  // now the running instance.
  bool notifyRunningInstance();
  // Starts listening; false when the name cannot be taken.
  bool listen();
  // Stops listening and frees the name (a new program of this profile is about to start).
  void close();

 Q_SIGNALS:
  // A later start asked this instance to come forward.
  void activationRequested();

 private:
  QString name_;
  QLocalServer* server_ = nullptr;
};

}  // namespace app
