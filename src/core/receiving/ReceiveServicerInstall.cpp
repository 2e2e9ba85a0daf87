// DNMRIMMessageReceiveServicer installation: the servicer kind, its auto-delete, the due-date list
// of the records and the redo after a reconnect.
#include <memory>
#include <mutex>

#include "core/database/MessageHooks.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/filetransfer/DNMRIMDownloadFileServicer.h"
#include "core/receiving/DNMRIMMessageReceiveServicer.h"
#include "core/receiving/ReceiveServicerAutoDelete.h"
#include "core/session/LoginManager.h"

namespace {

struct AutoDeleteFactoryHolder {
  std::mutex mutex;
  DNMRIMMessageReceiveServicer::AutoDeleteFactory factory;
};

AutoDeleteFactoryHolder& autoDeleteFactoryHolder() {
  static AutoDeleteFactoryHolder holder;
  return holder;
}

// The records' due-date list: the signed-in account's auto-delete area, when it has one.
class SignedInDuedateList : public DuedateMessageList {
 public:
  void autoDelete_AddDuedateMessage(const std::shared_ptr<MessageProtocol>& record) override {
    const auto servicer = DNMRIMMessageReceiveServicer::forAccount(LoginManager::instance().loginAccountName());
    if (!servicer) return;
    if (const auto area = servicer->autoDeleteArea()) area->autoDelete_AddDuedateMessage(record);
  }
};

}  // namespace

namespace receiving {
DNMRIMMessageReceiveServicer::AutoDeleteFactory currentAutoDeleteFactory() {
  auto& holder = autoDeleteFactoryHolder();
  std::lock_guard lock(holder.mutex);
  return holder.factory;
}
}  // namespace receiving

void DNMRIMMessageReceiveServicer::install() {
  DNMRIMSystem::defaultIMSystem().registerServicerFactory(
      QString::fromLatin1(DNMRIMSystem::kMessageReceiveServicer),
      [] { return std::make_shared<DNMRIMMessageReceiveServicer>(); });
  // Always the real auto-delete: a caller that wants another sets its factory afterwards.
  receiving::AutoDelete::install();
  MessageHooks::setDuedateMessageList(std::make_shared<SignedInDuedateList>());
  LoginManager::setRedoMessageReceiveHandler([](const QString& account) {
    if (const auto servicer = forAccount(account)) servicer->redoMessageReceive();
  });
  // A stored voice file finishes its row, on the account's own receive servicer.
  filetransfer::DNMRIMDownloadFileServicer::setVoiceDownloadComplete(
      [](const QString& account, const RowPtr& row, database::Connection& db) {
        if (const auto servicer = forAccount(account))
          servicer->downloadSuccess_receiveVoiceDownloadCompleteChat(row, db);
      });
}

DNMRIMMessageReceiveServicer::Ptr DNMRIMMessageReceiveServicer::forAccount(const QString& accountName) {
  if (accountName.isEmpty()) return nullptr;
  return std::dynamic_pointer_cast<DNMRIMMessageReceiveServicer>(DNMRIMSystem::defaultIMSystem().getServicer(
      QString::fromLatin1(DNMRIMSystem::kMessageReceiveServicer), accountName));
}

void DNMRIMMessageReceiveServicer::setAutoDeleteFactory(AutoDeleteFactory factory) {
  auto& holder = autoDeleteFactoryHolder();
  std::lock_guard lock(holder.mutex);
  holder.factory = std::move(factory);
}
