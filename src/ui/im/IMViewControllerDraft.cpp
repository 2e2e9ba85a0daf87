// The input's draft: what was typed and not sent stays with the room, goes to the account's
// other devices through draft sync, and comes back into the input when the chat opens again.
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/engine/DNMRIMWebServicer.h"
#include "core/foundation/MiscUtil.h"
#include "core/foundation/NotificationNames.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"
#include "ui/im/IMViewController.h"

namespace {

// The hideout's account name begins with "#secretbase_"; its drafts go under the rest.
constexpr int kHideoutPrefixLength = 12;
constexpr double kIdleDraftSaveSeconds = 10;

double localNow() {
  return QDateTime::currentMSecsSinceEpoch() / 1000.0;
}

// One queue for every draft save, so the saves of a room reach the database and draft sync in
// the order they were made.
const platform::DispatchQueue::Ptr& draftQueue() {
  static const platform::DispatchQueue::Ptr queue =
      platform::DispatchQueue::create(QStringLiteral("DNMR.IMView.Draft"));
  return queue;
}

// The stored draft can be read: no draft, or a JSON object with a "text".
bool storedDraftReadable(const QString& inputText) {
  if (inputText.isEmpty()) return true;
  const QJsonDocument document = MiscUtil::receiveJson(inputText);
  return document.isObject() && document.object().value(QStringLiteral("text")).isString();
}

}  // namespace

QString IMViewController::draftTopic(const Contact& peer) {
  if (peer.isBotAccount()) return QStringLiteral("bot/%1/MessageBox").arg(peer.accountName);
  if (peer.isSBAccount()) return QStringLiteral("user/%1/SecretBase").arg(peer.accountName.mid(kHideoutPrefixLength));
  return QStringLiteral("user/%1/MessageBox").arg(peer.accountName);
}

void IMViewController::storeInputText() {
  if (!roomInfo || !textView) return;
  const QString text = inputText();
  // A stored draft that cannot be read counts as empty and gives way to the input, so it never
  // blocks the room's later drafts.
  const bool readable = storedDraftReadable(roomInfo->inputText);
  if (readable && text == roomInfo->getInputTextString()) return;

  roomInfo->inputText =
      text.isEmpty()
          ? QStringLiteral("")
          : MiscUtil::dictionaryToString(QJsonObject{{QStringLiteral("type"), 0}, {QStringLiteral("text"), text}});
  roomInfo->draftServerTime = localNow();

  const auto row = std::make_shared<ChatRoom>(*roomInfo);
  const std::shared_ptr<Contact> peer = peerContact();
  const QString topic = peer ? draftTopic(*peer) : QString();
  const QString account = LoginManager::instance().loginAccountName();
  const qint64 roomId = roomInfo->chatRoomId().value_or(0);
  draftQueue()->async([row, text, topic, account, roomId] {
    if (const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(account))
      queue->inDatabase([&](database::Connection& db) { row->updateInpuTextAndDraftTimeWithDB(db); });
    if (!topic.isEmpty() && DNMRIMWebServicer::draftSyncEnabled()) {
      const QString payload =
          text.isEmpty() ? QStringLiteral("") : DNMRIMWebServicer::draft_createPayload(text, account);
      if (const auto web = DNMRIMSystem::defaultIMSystem().getIMWebServicerWithAccountName(account))
        web->draft_addSyncDraftJobFromTopic(topic, payload, text, false, roomId);
      else
        DNMRIMWebServicer::draft_createSyncDraftJobFromTopic(topic, payload, account, text, false, roomId);
    }
    platform::NotificationCenter::defaultCenter().post(foundation::kChatlistDataUpdateNotification);
  });
}

void IMViewController::checkIdleDraftSave() {
  if (!lastTextChangeDate || alreadyCheckIdle) return;
  if (localNow() - *lastTextChangeDate <= kIdleDraftSaveSeconds) return;
  alreadyCheckIdle = true;
  storeInputText();
}

void IMViewController::checkInputTextToSetupUI() {
  if (!roomInfo) return;
  const ChatRoomPtr room = roomInfo;
  // The row is read into a copy off the GUI thread; only its draft is taken over, so a value
  // the view changed meanwhile (the listing time of a first showing) is not put back.
  const auto stored = std::make_shared<ChatRoom>(*room);
  QPointer<IMViewController> weakSelf(this);
  platform::DispatchQueue::global()->async([weakSelf, room, stored] {
    stored->updateNewPropertyFromDB();
    platform::DispatchQueue::main()->async([weakSelf, room, stored] {
      IMViewController* vc = weakSelf.data();
      // What the user typed while the room was read wins over the stored draft.
      if (!vc || vc->roomInfo != room || !vc->textView || !vc->inputText().isEmpty()) return;
      room->inputText = stored->inputText;
      room->draftServerTime = stored->draftServerTime;
      const QString draft = room->getInputTextString();
      if (draft.isEmpty()) return;
      vc->replaceInputText(draft);
      vc->updateTextContentViewLayout(vc->composeBar_.inputTextHeight(draft));
    });
  });
}
