/*
 * Keeps a chat message in the safe box, passing control between a background queue and the main
 * queue. The key lookup and the storing run in the background; alerts and the password prompt run
 * on the main queue. An account whose database has the key stores at once, otherwise the server's
 * backup status decides what the user sees. The view is held weakly throughout, as it may close
 * during any of these steps.
 */
#include "app/SafeBoxChatWiring.h"

#include <QPointer>

#include "app/SafeBoxWiring.h"
#include "core/api/calls/SafeBoxCalls.h"
#include "core/crypto/HashKey.h"
#include "core/database/DataBaseManager.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/safebox/SafeBoxKeep.h"
#include "core/safebox/SafeBoxTexts.h"
#include "core/session/LoginManager.h"
#include "core/summary/SummaryModel.h"
#include "platform/DispatchQueue.h"
#include "platform/Format.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/chat/ChatMessageMenu.h"
#include "ui/main/MainKeys.h"
#include "ui/shell/DNMRAlertBaseViewController.h"

namespace app {

namespace {

const QString kSavedKey = QStringLiteral("Saved Successfully");

using View = QPointer<DNMRAlertBaseViewController>;

// Off the GUI thread: keeps the record, then tells the view.
void keepAndTell(const View& view, const std::shared_ptr<MessageProtocol>& record, const QString& account) {
  // The view pointer is only carried through the background block and is tested on the main queue,
  // where the widget lives. The record is stored even if the view has closed meanwhile; just the
  // alert is dropped.
  platform::DispatchQueue::global()->async([view, record, account] {
    const bool kept = static_cast<bool>(safeboxkeep::keepMessage(record, account));
    platform::DispatchQueue::main()->async([view, kept] {
      if (view && kept) view->showAlert(foundation::localized(kSavedKey));
    });
  });
}

// Without a database pool for the account the answer is no key. The result is written through a
// reference to a local, which relies on inDatabase running the block before it returns.
bool hasSafeBoxKey(const QString& account) {
  bool found = false;
  if (const auto pool = DataBaseManager::instance().getReadOnlyDBPoolWithAccountName(account))
    pool->inDatabase([&](database::Connection& db) { found = HashKey::getSafeboxHashKeyWithDataBase(db) != nullptr; });
  return found;
}

}  // namespace

namespace safeboxchat {

bool canKeepMessage(const ChatMessageSubject& subject) {
  // The summary page's rule: the record's own check, and a shown row for messages.
  return SummaryModel::canKeepMessage(subject.record());
}

void keepMessageByChat(DNMRAlertBaseViewController& view, const ChatMessageSubject& subject) {
  const std::shared_ptr<MessageProtocol> record = subject.record();
  if (!record) return;
  LoginManager& login = LoginManager::instance();
  // The account, user id and token are read once, before any work is queued, so a later switch of
  // account does not change whose safe box is used.
  const QString account = login.loginAccountName();
  const QString userId = QString::number(login.user_id());
  const QString token = login.token();
  const View owner(&view);
  platform::DispatchQueue::global()->async([owner, record, account, userId, token] {
    // Leaves the block early when the key is there, so the server is not asked. keepAndTell queues
    // the storing as a block of its own.
    if (hasSafeBoxKey(account)) return keepAndTell(owner, record, account);
    api::SafeBoxCalls::instance().getKeepBackupKeyWithUserID(
        userId, token,
        [owner, record, account](const api::ReplyData& data, const api::HttpResponse&,
                                 const std::optional<platform::Error>& error) {
          const QJsonObject reply = data.isObject() ? data.object() : QJsonObject();
          // A failed request counts as status 0 and the reply's own status is not read. A reply
          // that is not an object has already become an empty one above.
          const qint64 status = error ? 0 : api::replyStatus(data.json);
          platform::DispatchQueue::main()->async([owner, record, account, reply, status] {
            // With the view gone there is nowhere to show the prompt or the alert, so the attempt
            // ends here.
            if (!owner) return;
            // Just two statuses are acted on; with any other the user is shown nothing and the
            // record is not kept.
            if (status == safeboxtexts::kBackupPresent) {
              // The sheet restores the key from the backup, then the record is kept.
              showSafeBoxPasswordPrompt(owner, reply,
                                        [owner, record, account] { keepAndTell(owner, record, account); });
            } else if (status == safeboxtexts::kBackupNone) {
              DLogInfo("%s -- remote no key", "keepMessageByChat");
              owner->showAlert(platform::stringWithFormat(foundation::localized(mainwindow::kSafeboxNeedSyncKey),
                                                          MiscUtil::getAppName()));
            }
          });
        });
  });
}

}  // namespace safeboxchat

// Both hooks only forward to the functions above, so the one-to-one and group menus follow the
// same rule and action.
void installSafeBoxChat() {
  ChatMessageMenu::hook(&chatmenu::Hooks::canKeepMessage) = [](BaseMessageViewController&,
                                                               const ChatMessageSubject& subject) {
    return safeboxchat::canKeepMessage(subject);
  };
  ChatMessageMenu::hook(&chatmenu::Hooks::keepMessageByChat) = [](BaseMessageViewController& vc,
                                                                  const ChatMessageSubject& subject) {
    safeboxchat::keepMessageByChat(vc, subject);
  };
}

}  // namespace app
