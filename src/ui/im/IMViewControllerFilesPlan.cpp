#include "ui/im/IMViewControllerFilesPlan.h"

#include "core/filetransfer/MediaUploadObject.h"
#include "core/sending/PersistentIMManager.h"

namespace imfiles {

namespace {

std::optional<Sender>& testSender() {
  static std::optional<Sender> s;
  return s;
}

}  // namespace

const Sender& sender() {
  if (testSender()) return *testSender();
  static const Sender manager{
      [](const QUrl& url, const QString& account) { PersistentIMManager::instance().sendVideo(url, account); },
      [](const QUrl& url, const QString& account) { PersistentIMManager::instance().sendFile(url, account); },
      [](const QList<std::shared_ptr<filetransfer::MediaUploadObject>>& objects, const QString& account,
         bool unGroupSend) { PersistentIMManager::instance().sendMediaObjects(objects, account, unGroupSend); }};
  return manager;
}

void setSenderForTesting(std::optional<Sender> s) {
  testSender() = std::move(s);
}

}  // namespace imfiles
