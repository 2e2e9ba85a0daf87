// The safe box: the servicer's three callbacks, the Keep button, and the password prompt asked
// for by the account's key-backup check.
#include <QCoreApplication>
#include <QThread>

#include "core/api/ApiTypes.h"
#include "core/api/calls/SafeBoxCalls.h"
#include "core/crypto/HashKey.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabasePool.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "platform/Format.h"
#include "ui/main/MainFeatureWindows.h"
#include "ui/main/MainKeys.h"
#include "ui/main/MainViewControllerHooks.h"

using mainview::FeatureRequest;
using mainview::hooks;

namespace {

// Runs the work on the main queue; at once when already there.
void onMain(std::function<void()> work) {
  // On the GUI thread the work has finished when this returns; from other threads it is only
  // queued. Callers must cope with both orders.
  if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread()) {
    work();
  } else {
    platform::DispatchQueue::main()->async(std::move(work));
  }
}

}  // namespace

DNMRIMServicerPtr MainFeatureWindows::safeboxServicer() {
  // A null answer is not kept as final: the next call asks the engine again. Callbacks are
  // installed here only when a servicer has just been obtained.
  if (!safeboxServicer_) {
    safeboxServicer_ =
        DNMRIMSystem::defaultIMSystem().getSafeBoxServicerWithAccountName(LoginManager::instance().loginAccountName());
    if (safeboxServicer_) setupSafeboxServicer();
  }
  return safeboxServicer_;
}

void MainFeatureWindows::onSafeboxSetup() {
  // Replaces the held servicer without looking at it, as the signed-in account may differ from the
  // one it was taken for. The result may be null, which the setup and the check below both allow
  // for.
  safeboxServicer_ =
      DNMRIMSystem::defaultIMSystem().getSafeBoxServicerWithAccountName(LoginManager::instance().loginAccountName());
  setupSafeboxServicer();
  // A Keep press made before the account's servicer existed is asked of it now.
  const auto getKeepList = hooks().features.getKeepList;
  // Several presses made while waiting end in one request, since the flag holds only one. It is
  // cleared before the call so that the same press is not asked twice.
  if (tapWaitsForServicer_ && safeboxServicer_ && getKeepList) {
    tapWaitsForServicer_ = false;
    getKeepList(safeboxServicer_);
  }
}

void MainFeatureWindows::setupSafeboxServicer() {
  const auto install = hooks().features.setupSafeboxServicer;
  if (!safeboxServicer_ || !install) return;
  // The callbacks are handed out and may outlive this object, so they hold a weak pointer. It is
  // tested inside the queued work, on the GUI thread, where this object lives.
  QPointer<MainFeatureWindows> self(this);
  mainview::SafeboxCallbacks callbacks;
  callbacks.onSafeboxNeedPassword = [self](const QVariantMap& backupKey) {
    onMain([self, backupKey] {
      if (!self) return;
      // On this path a right password leads straight to the safe-box window.
      self->showSafeboxPassword(backupKey, [self] {
        if (self) self->showSafeboxWindow();
      });
    });
  };
  callbacks.onSafeboxNeedSync = [self] {
    onMain([self] {
      if (self && self->main_)
        self->main_->showAlert(
            platform::stringWithFormat(foundation::localized(mainwindow::kSafeboxNeedSyncKey), MiscUtil::getAppName()));
    });
  };
  callbacks.onSafeboxWindowShow = [self] {
    // Only the user's own request opens the window, never the servicer's refreshes.
    onMain([self] {
      // One press opens the window once: the flag is consumed here, so a second call without a new
      // press does nothing.
      if (!self || !self->didTapSafebox_) return;
      self->didTapSafebox_ = false;
      self->showSafeboxWindow();
    });
  };
  install(safeboxServicer_, callbacks);
}

void MainFeatureWindows::tapSafebox() {
  const auto getKeepList = hooks().features.getKeepList;
  if (!getKeepList) {
    // No safe box in this build: its window says so.
    showSafeboxWindow();
    return;
  }
  // Set before the list is requested: the servicer may answer during the call, and onMain then
  // runs the window callback at once, which would find no press.
  didTapSafebox_ = true;
  if (const DNMRIMServicerPtr servicer = safeboxServicer()) {
    tapWaitsForServicer_ = false;
    getKeepList(servicer);
  } else {
    // The press is kept, and onSafeboxSetup sends the request once the account has a servicer.
    tapWaitsForServicer_ = true;
    DLogInfo("safe box: the Keep press waits for the account's servicer");
  }
}

void MainFeatureWindows::showEnterSafeboxPassword(const QVariantMap& userInfo) {
  const QString account = userInfo.value(mainwindow::kNotifyAccountNameKey).toString();
  LoginManager& login = LoginManager::instance();
  if (account.isEmpty() || account != login.loginAccountName() || !main_) return;
  // User id and token are copied now, while the account has just been checked, so the background
  // work does not read the login state later.
  const QString userId = QString::number(login.user_id());
  const QString token = login.token();
  QPointer<MainFeatureWindows> self(this);
  // The key is read and the server asked off the GUI thread; the answer comes back to it.
  main_->workQueue()->async([self, account, userId, token] {
    HashKeyPtr key;
    // Without a pool the key stays null, which counts as having no local key, and the server is
    // asked.
    if (const auto pool = DataBaseManager::instance().getReadOnlyDBPoolWithAccountName(account))
      pool->inDatabase([&key](database::Connection& db) { key = HashKey::getSafeboxHashKeyWithDataBase(db); });
    if (key) return;
    api::SafeBoxCalls::instance().getKeepBackupKeyWithUserID(
        userId, token,
        [self](const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>&) {
          const QVariantMap reply = data.object().toVariantMap();
          const qint64 status = api::replyStatus(data.json);
          platform::DispatchQueue::main()->async([self, reply, status] {
            if (!self) return;
            // Counted before the status is looked at, so answers that prompt for nothing count
            // too.
            ++self->backupKeyAnswersApplied_;
            if (status == 1) {
              // The empty success function means that a right password opens no safe-box window
              // here, unlike the prompt the servicer asks for.
              self->showSafeboxPassword(reply, {});
            } else if (status == 800) {
              DLogInfo("%s -- remote no key", "showEnterSafeboxPassword");
            }
          });
        });
  });
}

void MainFeatureWindows::showSafeboxPassword(const QVariantMap& backupKey, std::function<void()> success) {
  // The window is kept from one prompt to the next; only its content is renewed.
  if (!enterPassword_.wc)
    enterPassword_.wc = makeWindow(false, mainwindow::kEmptyTitleKey, kPasswordMinSize, kPasswordMinSize);
  FeatureRequest request;
  request.backupKey = backupKey;
  request.success = std::move(success);
  QPointer<MainFeatureWindows> self(this);
  request.wrong = [self](const QString& text) {
    onMain([self, text] {
      if (self && self->main_) self->main_->showAlert(text);
    });
  };
  // Every prompt is a new one.
  enterPassword_.vc = nullptr;
  // The old prompt is taken out before fill, so the hook is not offered a content that belongs to
  // an earlier backup key and success function.
  if (enterPassword_.wc) enterPassword_.wc->setContentViewController(nullptr);
  fill(enterPassword_, hooks().features.safeboxPasswordContent, request, mainwindow::kKeepTitleKey);
  present(enterPassword_.wc);
}
