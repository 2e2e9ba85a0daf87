#pragma once
// Fixture of the post edit model tests: alice signed in with her engine against the emulator (the
// group sending fixture, with bob and carol), a model with recording callbacks, picked files and
// pictures, the account database's pending notes and drafts, and the emulator's posts.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <mutex>

#include "GroupSendTestSupport.h"
#include "NetworkDrain.h"
#include "TestSupport.h"
#include "core/database/Connection.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/ResultSet.h"
#include "core/postedit/BVPostEditModel.h"
#include "core/posts/PostFile.h"
#include "core/posts/PostPayload.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/NotificationCenter.h"

namespace postedittest {

using posts::BVPostEditModel;
using posts::Post;
using posts::PostFile;
using posts::PostFilePtr;
using posts::PostPtr;

// Notifications of the given names with their objects, from any thread.
class Posted {
 public:
  explicit Posted(const QStringList& names) {
    for (const QString& name : names)
      tokens_ << platform::NotificationCenter::defaultCenter().addObserver(
          name, QVariant(), nullptr, [this, name](const platform::Notification& n) {
            std::lock_guard lock(mutex_);
            entries_ << qMakePair(name, n.object);
          });
  }
  ~Posted() {
    for (auto token : tokens_) platform::NotificationCenter::defaultCenter().removeObserver(token);
  }
  QVariantList objectsOf(const QString& name) const {
    std::lock_guard lock(mutex_);
    QVariantList out;
    for (const auto& e : entries_)
      if (e.first == name) out << e.second;
    return out;
  }

 private:
  mutable std::mutex mutex_;
  QList<QPair<QString, QVariant>> entries_;
  QList<platform::NotificationCenter::ObserverToken> tokens_;
};

class PostEditTest : public groupsendtest::GroupSendTest {
 protected:
  void SetUp() override {
    GroupSendTest::SetUp();
    if (HasFatalFailure()) return;
    model = std::make_unique<BVPostEditModel>();
    model->setErrorAlert([this](const QString& text) { errors << text; });
    model->setDataLoading([this](bool on) { loading << on; });
    model->editPostNotFound = [this] { ++notFound; };
  }
  void TearDown() override {
    testsupport::drainWithNetwork();
    model.reset();
    GroupSendTest::TearDown();
  }

  static qint64 me() { return LoginManager::instance().user_id(); }
  static qint64 idOf(const QString& account) { return AccountPreferenceManager::instance().getAccountID(account); }
  static QString base() { return QStringLiteral("/message/v2/note/%1/").arg(me()); }
  static std::shared_ptr<database::DatabaseQueue> db() { return DataBaseManager::instance().getDBQueue(); }

  // Runs the operation and waits for its result block.
  std::optional<bool> result(const std::function<void(BVPostEditModel::ResultBlock)>& run, int timeoutMs = 20000) {
    auto got = std::make_shared<std::optional<bool>>();
    run([got](bool ok) { *got = ok; });
    testsupport::spinUntil([&] { return got->has_value(); }, timeoutMs);
    return *got;
  }

  // A picture of the size, one colour.
  static QImage picture(int w, int h, QColor colour = Qt::darkCyan) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
  }
  static PostFilePtr photo(int w = 64, int h = 48, QColor colour = Qt::darkCyan) {
    return PostFile::initWithLocalImage(picture(w, h, colour));
  }
  // A picked file with the content in a fresh folder.
  static PostFilePtr picked(const QString& name, const QByteArray& content) {
    const QString path = testsupport::writeFreshFile(QStringLiteral("picked"), name, content);
    return PostFile::initWithLocalURL(QUrl::fromLocalFile(path));
  }
  static PostFilePtr video(const QString& name, const QByteArray& content, int w = 32, int h = 18) {
    PostFilePtr file = picked(name, content);
    file->localThumbImage = picture(w, h, Qt::darkRed);
    return file;
  }

  // A post of the service as the editor hands it to the model.
  static PostPtr postOf(qint64 noteId, const QString& roomID, const QString& payload = QString()) {
    auto post = std::make_shared<Post>();
    post->noteID = noteId;
    post->roomID = roomID;
    post->payload = payload;
    post->creatorName = QStringLiteral("alice");
    return post;
  }

  // Rows of a query as maps of their columns.
  QList<QVariantMap> rows(const QString& sql, const QVariantList& args = {}) {
    QList<QVariantMap> out;
    db()->inDatabase([&](database::Connection& c) {
      database::ResultSet set = c.executeQuery(sql, args);
      while (set.next()) {
        QVariantMap row;
        for (int i = 0; i < set.columnCount(); ++i)
          row.insert(set.columnNameForIndex(i), set.columnIsNull(i) ? QVariant() : set.objectForColumn(i));
        out << row;
      }
    });
    return out;
  }

  QJsonArray notes() { return emulator->control("posts.state").toObject()["notes"].toArray(); }
  QJsonObject lastNote() { return notes().isEmpty() ? QJsonObject() : notes().last().toObject(); }
  // The requests under the account's post paths, "METHOD path-after-user-id".
  QStringList postRequests() {
    QStringList out;
    for (const QJsonValue& r : emulator->requests(base()))
      out << r["method"].toString() + " " + r["rawPath"].toString().mid(base().size());
    return out;
  }
  std::optional<QByteArray> storedObject(const QString& key) {
    const QJsonValue found = emulator->control("storage.object", {{"key", key}, {"generation", "v2"}});
    if (!found.isObject()) return std::nullopt;
    return QByteArray::fromBase64(found.toObject()["base64"].toString().toLatin1());
  }
  static QString mediaPath(const QString& name) { return DNMRMediaFileManager::getFilePathByFileName(name); }

  std::unique_ptr<BVPostEditModel> model;
  QStringList errors;
  QList<bool> loading;
  int notFound = 0;
};

}  // namespace postedittest
