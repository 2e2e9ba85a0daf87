// DNMRPostServicer: registration with the engine, life cycle and cache keys. The file operations
// are in DNMRPostServicerFiles.cpp, the post cache and the database state in
// DNMRPostServicerState.cpp.
#include "core/posts/DNMRPostServicer.h"

#include <QRegularExpression>

#include "core/engine/DNMRIMSystem.h"
#include "core/foundation/Log.h"
#include "core/posts/DNMRPostServicerImpl.h"
#include "core/session/LoginManager.h"
#include "platform/Format.h"

namespace posts::servicer {

bool isStorableObjectID(const QString& objectID) {
  static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]+$"));
  return plain.match(objectID).hasMatch();
}

}  // namespace posts::servicer

void DNMRPostServicer::install() {
  DNMRIMSystem::defaultIMSystem().registerServicerFactory(QString::fromLatin1(DNMRIMSystem::kPostServicer),
                                                          [] { return std::make_shared<DNMRPostServicer>(); });
}

DNMRPostServicer::Ptr DNMRPostServicer::current() {
  return forAccount(LoginManager::instance().loginAccountName());
}

DNMRPostServicer::Ptr DNMRPostServicer::forAccount(const QString& accountName) {
  if (accountName.isEmpty()) return nullptr;
  return std::dynamic_pointer_cast<DNMRPostServicer>(
      DNMRIMSystem::defaultIMSystem().getPostServicerWithAccountName(accountName));
}

DNMRPostServicer::DNMRPostServicer() : d_(std::make_unique<Impl>()) {}

DNMRPostServicer::~DNMRPostServicer() {
  // Their completions find no servicer and drop what they bring.
  for (const auto& task : d_->takeDownloads()) task->cancel();
  DLogDebug(posts::servicer::kDeallocLog, "~DNMRPostServicer");
}

void DNMRPostServicer::launchSchedule() {
  d_->state.store(kStateRunning);
}

void DNMRPostServicer::terminateSchedule() {
  d_->state.store(kStateStopped);
  // Out of the table first: a completion that finds its entry gone hands its callback nothing.
  for (const auto& task : d_->takeDownloads()) task->cancel();
}

qint32 DNMRPostServicer::state() const {
  return d_->state.load();
}

QString DNMRPostServicer::createCacheKey(const QString& objectID, qint64 creatorID) const {
  return platform::stringWithFormat("POST_CACHE_%@_%@_%@", userName(), objectID, QString::number(creatorID));
}
