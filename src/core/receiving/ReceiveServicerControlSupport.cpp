// Shared pieces of the one-to-one and group processing of the receive servicer.
#include "core/receiving/ReceiveServicerControlSupport.h"

#include <QCoreApplication>
#include <QLocale>
#include <QThread>
#include <memory>
#include <utility>

#include "core/database/DataBaseManager.h"
#include "core/database/records/Chat.h"
#include "core/foundation/BundleEx.h"
#include "core/receiving/DNMRIMMessageReceiveServicer.h"
#include "platform/Format.h"

namespace receiving {

namespace {

constexpr const char* kDeletedTextKey = "deleted %ld message";

bool onMainThread() {
  const QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

}  // namespace

int finishedStatusForKind(int kind) {
  switch (kind) {
    case Chat::kTypeImage:
    case Chat::kTypeAlbum:
      return 3;
    case Chat::kTypeVideo:
      return 4;
    case Chat::kTypeGif:
      return 0;
    case Chat::kTypeSticker:
    case Chat::kTypeContactCard:
      return 1;
    default:
      return 2;
  }
}

QString deletedMessagesText(qsizetype count) {
  QString text = platform::stringWithFormat(foundation::localized(QString::fromLatin1(kDeletedTextKey)),
                                            static_cast<qint64>(count));
  if (QLocale::system().name().section(QLatin1Char('_'), 0, 0) == QLatin1String("en") && count > 1) {
    text = platform::stringWithFormat("%@s", text);
  }
  return text;
}

void inAccountTransaction(DNMRIMMessageReceiveServicer& servicer,
                          std::function<void(DNMRIMMessageReceiveServicer&, database::Connection&)> work) {
  if (onMainThread()) {
    servicer.asyncOnInternalQueue(
        [work = std::move(work)](DNMRIMMessageReceiveServicer& self) { inAccountTransaction(self, work); });
    return;
  }
  std::weak_ptr<DNMRIMMessageReceiveServicer> weak = servicer.weak_from_this();
  const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(servicer.userName());
  if (!queue) return;
  queue->inTransaction([&](database::Connection& db, bool& /*rollback*/) {
    const auto self = weak.lock();
    if (self) work(*self, db);
  });
}

}  // namespace receiving
