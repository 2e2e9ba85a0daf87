#pragma once
// Conversations between people whose clients run in processes of their own (own keychain,
// preferences, database, engine, web socket and media folder). The parent test writes a share
// file naming the emulator's deployment, every person and their folders; each child is this
// test executable run with a filter for one peer test, which reads the share and becomes that
// person. Marks (files in a shared folder) order the steps between processes.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <functional>
#include <memory>
#include <vector>

#include "ConversationTestSupport.h"
#include "ServiceEmulator.h"
#include "TestSupport.h"
#include "core/api/DomainConfig.h"
#include "core/database/DataBaseManager.h"
#include "platform/Deployment.h"

namespace peertest {

inline const char* const kFolderVariables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"};

// Fresh folders of one client: the four folder variables and a keychain file.
inline QJsonObject freshFolders(const QString& key) {
  QJsonObject own;
  for (const char* variable : kFolderVariables)
    own.insert(QLatin1String(variable), testsupport::freshDir(key + QLatin1Char('-') + variable));
  own.insert("keychain", testsupport::freshDir(key + QStringLiteral("-keychain")) + QStringLiteral("/keychain.json"));
  return own;
}

struct Share {
  QString deployment;
  QJsonObject people;
  QJsonObject folders;
  QString marks;

  static Share read(const char* variable) {
    QFile file(qEnvironmentVariable(variable));
    Share share;
    if (!file.open(QIODevice::ReadOnly)) return share;
    const QJsonObject o = QJsonDocument::fromJson(file.readAll()).object();
    share.deployment = o.value("deployment").toString();
    share.people = o.value("people").toObject();
    share.folders = o.value("folders").toObject();
    share.marks = o.value("marks").toString();
    return share;
  }
  // In the parent: fresh folders for each person and a folder for marks, written to a share file
  // whose path `writtenTo` gets (empty when it could not be written).
  static Share write(const QString& deployment, const QJsonObject& people, QString* writtenTo) {
    Share share{deployment, people, {}, testsupport::freshDir(QStringLiteral("marks"))};
    for (auto it = people.begin(); it != people.end(); ++it) share.folders.insert(it.key(), freshFolders(it.key()));
    const QJsonObject o{
        {"deployment", deployment}, {"people", people}, {"folders", share.folders}, {"marks", share.marks}};
    *writtenTo =
        testsupport::writeFreshFile(QStringLiteral("share"), QStringLiteral("share.json"), QJsonDocument(o).toJson());
    return share;
  }
  QString keychainOf(const QString& key) const { return folders.value(key).toObject().value("keychain").toString(); }
  conversationtest::Identity person(const QString& key) const {
    return conversationtest::Identity::fromJson(people.value(key).toObject());
  }
  void mark(const QString& name, const QByteArray& content = {}) const {
    QFile file(marks + QLatin1Char('/') + name + QStringLiteral(".part"));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    EXPECT_TRUE(QFile::rename(file.fileName(), marks + QLatin1Char('/') + name));
  }
  bool waitForMark(const QString& name, int timeoutMs = 90000) const {
    return testsupport::spinUntil([&] { return QFile::exists(marks + QLatin1Char('/') + name); }, timeoutMs);
  }
  QJsonObject readMark(const QString& name) const {
    QFile file(marks + QLatin1Char('/') + name);
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
  }
};

// The account's database of an earlier test of this process, keyed by another keychain, goes.
inline void removeDatabaseOf(const QString& account) {
  const QString path = DataBaseManager::databasePathForAccount(account);
  for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
    QFile::remove(path + suffix);
}

// In a child: this process becomes the client `key` of the share (its folders, the emulator's
// deployment); `install` runs before the client comes up.
inline bool childBringUp(const Share& share, const QString& key, const std::function<void()>& install = {}) {
  const QJsonObject folders = share.folders.value(key).toObject();
  for (const char* variable : kFolderVariables)
    qputenv(variable, folders.value(QLatin1String(variable)).toString().toUtf8());
  EXPECT_TRUE(platform::Deployment::overrideConfigurationFile(share.deployment));
  api::DomainConfig::instance().clearLastDomain();
  api::DomainConfig::instance().updateWebDomain();
  if (install) install();
  return conversationtest::bringUp(share.person(key), folders.value("keychain").toString());
}

// In the parent: the child processes.
struct ChildResult {
  QString output;
  QProcess::ExitStatus status = QProcess::NormalExit;
  int code = -1;
};

inline std::unique_ptr<QProcess> startPeer(const char* shareVariable, const QString& sharePath, const QString& filter) {
  auto child = std::make_unique<QProcess>();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QString::fromLatin1(shareVariable), sharePath);
  child->setProcessEnvironment(env);
  child->setProcessChannelMode(QProcess::MergedChannels);
  child->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filter});
  EXPECT_TRUE(child->waitForStarted());
  return child;
}

inline ChildResult finishPeer(QProcess& child, int timeoutMs = 120000) {
  const bool ended = testsupport::spinUntil([&] { return child.state() == QProcess::NotRunning; }, timeoutMs);
  if (!ended) {
    child.kill();
    child.waitForFinished();
  }
  EXPECT_TRUE(ended) << "the peer did not end";
  return {QString::fromUtf8(child.readAll()), child.exitStatus(), child.exitCode()};
}

// The children a parent test started, collected at its end whatever happened: after a failure
// briefly, each one's output then shown.
struct Children {
  std::vector<std::unique_ptr<QProcess>> processes;

  QProcess* start(const char* shareVariable, const QString& sharePath, const QString& filter) {
    processes.push_back(startPeer(shareVariable, sharePath, filter));
    return processes.back().get();
  }
  void collect(bool failed) {
    for (auto& child : processes) {
      if (!child) continue;
      const ChildResult result = finishPeer(*child, failed ? 5000 : 120000);
      if (failed && !result.output.isEmpty()) ADD_FAILURE() << "peer output:\n" << result.output.toStdString();
    }
    processes.clear();
  }
};

inline void expectPassed(const ChildResult& result) {
  EXPECT_EQ(result.status, QProcess::NormalExit) << qPrintable(result.output);
  EXPECT_EQ(result.code, 0) << qPrintable(result.output);
  EXPECT_TRUE(result.output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << qPrintable(result.output);
}

}  // namespace peertest
