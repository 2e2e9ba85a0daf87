// Deleting safe-box items: the server first when a key is held, then files and rows here.
#include <QFile>
#include <QJsonValue>
#include <QStringList>

#include "core/api/calls/SafeBoxCalls.h"
#include "core/foundation/Log.h"
#include "core/safebox/SafeBoxViewModel.h"
#include "core/safebox/SafeBoxViewModelSupport.h"
#include "core/session/LoginManager.h"
#include "core/transfer/DNMRMediaFileManager.h"

using safeboxviewmodel::onMain;
using safeboxviewmodel::workQueue;

namespace {

void removeFile(const QString& path) {
  if (!QFile::remove(path)) DLogWarn("safe box delete: a file could not be removed");
}

// The item's files and row. A removal that fails never keeps the row; an item without its main
// file keeps its thumbnail, which nothing then names.
void deleteLocally(const SafeBoxMessagePtr& item) {
  const int kind = item->messageType.value_or(-1);
  if (kind != SafeBoxMessage::kKindText) {
    const QString mainPath = item->filePath();
    if (!mainPath.isEmpty() && QFile::exists(mainPath)) {
      removeFile(mainPath);
      const QString thumbKey = item->mediaInfo_key_thumb_path();
      const QJsonValue thumb = thumbKey.isNull() ? QJsonValue() : item->mediaInfo().value(thumbKey);
      if (thumb.isString()) {
        const QString thumbPath = DNMRMediaFileManager::getKeepFilePathByFileName(thumb.toString());
        if (!thumbPath.isEmpty() && QFile::exists(thumbPath)) removeFile(thumbPath);
      }
    }
  }
  item->deleteRecord();
}

void deleteAllLocally(const QList<SafeBoxMessagePtr>& items, const QPointer<SafeBoxViewModel>& model,
                      const SafeBoxViewModel::DeleteCompletion& completion) {
  workQueue()->async([items, model, completion] {
    for (const SafeBoxMessagePtr& item : items) deleteLocally(item);
    onMain(model, [completion] {
      if (completion) completion(true);
    });
  });
}

}  // namespace

void SafeBoxViewModel::deleteSafeBoxWithItems(const QList<SafeBoxMessagePtr>& items,
                                              const std::shared_ptr<HashKey>& safeboxKey, DeleteCompletion completion) {
  const QPointer<SafeBoxViewModel> model(this);
  // The work crosses threads: copies, not the list's own items.
  QList<SafeBoxMessagePtr> copies;
  QStringList keepKeys;
  for (const SafeBoxMessagePtr& item : items) {
    if (!item) continue;
    copies << item->copy();
    keepKeys << (item->keep_key.isNull() ? QString("") : item->keep_key);
  }
  if (!safeboxKey) return deleteAllLocally(copies, model, completion);

  const LoginManager& login = LoginManager::instance();
  const QString account = login.loginAccountName();
  const QString token = login.token();
  auto refuse = [model, completion] {
    onMain(model, [completion] {
      if (completion) completion(false);
    });
  };
  if (account.isEmpty() || token.isEmpty()) return refuse();
  api::SafeBoxCalls::instance().deleteKeepBatchWithUserName(
      account, token, keepKeys,
      [copies, model, completion, refuse](const api::ReplyData&, const api::HttpResponse&,
                                          const std::optional<platform::Error>& error) {
        // Only whether the call got through matters; the reply's body is not read.
        if (error) {
          DLogInfo("safe box delete: the server call failed; nothing deleted");
          return refuse();
        }
        deleteAllLocally(copies, model, completion);
      });
}
