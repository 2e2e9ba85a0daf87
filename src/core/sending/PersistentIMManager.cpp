/*
 * Builds the one manager with its three queues, connects it to the contact sync, the transfer hub
 * and the sign-in manager, and looks up chat rooms. The connections are callbacks that fetch the
 * manager when they run, so installing them does not create it. Both lookups run on the signed-in
 * account's write queue and ask the account's receive servicer first, then the database. The
 * account is read anew on each call, so a lookup follows a change of sign-in.
 */
#include "core/sending/PersistentIMManager.h"

#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/filetransfer/DataTransferHandler.h"
#include "core/foundation/Log.h"
#include "core/receiving/DNMRIMMessageReceiveServicer.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/services/ContactServerSync.h"
#include "core/session/LoginManager.h"

PersistentIMManager& PersistentIMManager::instance() {
  // A local static is initialised once even when several threads make the first call.
  static PersistentIMManager* manager = new PersistentIMManager();  // lives as long as the process
  return *manager;
}

PersistentIMManager::PersistentIMManager()
    : internalQueue_(platform::DispatchQueue::create(QString::fromLatin1(kInternalQueueLabel))),
      immediateQueue_(platform::DispatchQueue::create(QString::fromLatin1(kImmediateQueueLabel))),
      syncQueue_(platform::DispatchQueue::create(QString::fromLatin1(kSyncQueueLabel))) {}

void PersistentIMManager::install() {
  ContactServerSync::setBusinessAccountChatKeyUpdater(
      [](std::optional<qint64> businessAccountId, std::optional<qint64> keyVer, const QString& botName) {
        PersistentIMManager::instance().updateBusinessAccountChatKey(businessAccountId, keyVer, botName);
      });
  // Finished uploads of one-to-one media are published here.
  filetransfer::MediaPublisher publisher;
  publisher.sendPhotoMessageInfoByChat = [](const RowPtr& row) { instance().sendPhotoMessageInfoByChat(row); };
  publisher.sendAlbumMediaMessageInfoByAlbumeMediaId = [](qint64 albumMediaId) {
    instance().sendAlbumMediaMessageInfoByAlbumeMediaId(albumMediaId);
  };
  publisher.sendVideoMessageInfoByChatID = [](qint64 chatId) { instance().sendVideoMessageInfoByChatID(chatId); };
  publisher.sendFileMessageInfoByChat = [](const RowPtr& row) { instance().sendFileMessageInfoByChat(row); };
  filetransfer::DataTransferHandler::setOneToOnePublisher(publisher);
  LoginManager::setReprocessPersistentMessagesHandler(
      [] { PersistentIMManager::instance().reprocessUncompletedMessage(); });
}

namespace {

// Runs the block in the signed-in account's write queue and waits for it.
bool inLoginDatabase(const std::function<void(database::Connection&)>& block) {
  const QString account = LoginManager::instance().loginAccountName();
  if (account.isEmpty()) return false;
  auto queue = DataBaseManager::instance().getDBQueueWithAccountName(account);
  return queue && queue->inDatabase(block);
}

std::shared_ptr<DNMRIMMessageReceiveServicer> loginReceiveServicer() {
  return DNMRIMMessageReceiveServicer::forAccount(LoginManager::instance().loginAccountName());
}

}  // namespace

PersistentIMManager::ChatRoomPtr PersistentIMManager::getChatroomFromCacheOrDBByName(const QString& accountName) {
  ChatRoomPtr room;
  if (accountName.isEmpty()) return room;
  auto servicer = loginReceiveServicer();
  // The block fills `room` by reference, which is valid only because this call waits for it. If
  // the block never runs, `room` stays null, so callers must check the result.
  inLoginDatabase([&](database::Connection& db) {
    if (servicer) room = servicer->getChatroomFromCacheOrDBByName(accountName, db);
    if (!room) {
      // The type is passed along for a room that has to be created: 3 for a business account's
      // name, 0 for any other.
      const qint64 type = Contact::checkAccountNameIsBusinessAccount(accountName) ? 3 : 0;
      room = ChatRoom::getOrCreateChatRoomByAccountName(accountName, type, db);
    }
  });
  return room;
}

// Unlike the lookup by name, this one has no creating step: an id that neither the servicer nor
// the table knows gives no room.
PersistentIMManager::ChatRoomPtr PersistentIMManager::getChatroomFromCacheOrDB(std::optional<qint64> roomId) {
  ChatRoomPtr room;
  if (!roomId) return room;
  auto servicer = loginReceiveServicer();
  inLoginDatabase([&](database::Connection& db) {
    if (servicer) room = servicer->getChatroomFromCacheOrDB(roomId, db);
    if (!room) room = ChatRoom::readByID(roomId, db);
  });
  return room;
}
