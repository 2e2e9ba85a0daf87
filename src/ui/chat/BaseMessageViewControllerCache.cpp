// The chat view's cache of message records by global id: quotes and stickers name the message
// they show by its global id, and many rows may name the same one.
#include "core/database/DataBaseManager.h"
#include "core/database/records/Chat.h"
#include "core/foundation/Log.h"
#include "core/groups/GroupChat.h"
#include "core/rooms/AlbumMedia.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "ui/chat/BaseMessageViewController.h"

QString ChatViewStatics::globalIDToCacheKey(qint64 globalId) {
  return QStringLiteral("g_%1").arg(globalId);
}

std::shared_ptr<MessageProtocol> BaseMessageViewController::cachedChatByGlobalID(std::optional<qint64> globalId) const {
  if (!globalId || *globalId == 0) return nullptr;
  return chatCache.value(globalIDToCacheKey(*globalId));
}

std::shared_ptr<MessageProtocol> ChatViewStatics::readChatByGlobalID(qint64 globalId, bool isGroup,
                                                                     database::Connection& db) {
  // No filter on the shown flag: a quoted message that was hidden since is still shown quoted.
  std::shared_ptr<MessageProtocol> record;
  if (isGroup)
    record = GroupChat::readByGlobalID(globalId, std::nullopt, db);
  else
    record = Chat::readByGlobalID(globalId, std::nullopt, db);
  if (!record) record = AlbumMedia::readByGlobalId(globalId, std::nullopt, db);
  return record;
}

void BaseMessageViewController::getCacheChatByGlobalID(std::optional<qint64> globalId, std::optional<qint64> roomId,
                                                       bool isGroup, CachedChatCompletion completion) {
  // The room takes part only here: the key holds neither room nor group flag.
  if (!globalId || *globalId == 0 || !roomId || *roomId == 0) {
    if (completion) completion(nullptr);
    return;
  }
  const QString key = globalIDToCacheKey(*globalId);
  if (const auto cached = chatCache.constFind(key); cached != chatCache.constEnd()) {
    if (completion) completion(*cached);
    return;
  }
  auto pending = pendingChatLookups_.find(key);
  if (pending != pendingChatLookups_.end()) {
    pending->append(std::move(completion));
    return;
  }
  pendingChatLookups_.insert(key, {std::move(completion)});

  const auto pool =
      DataBaseManager::instance().getReadOnlyDBPoolWithAccountName(LoginManager::instance().loginAccountName());
  QPointer<BaseMessageViewController> weakSelf(this);
  const qint64 id = *globalId;
  platform::DispatchQueue::global()->async([pool, id, isGroup, key, weakSelf] {
    std::shared_ptr<MessageProtocol> record;
    if (pool) {
      pool->inDatabase([&](database::Connection& db) { record = readChatByGlobalID(id, isGroup, db); });
    } else {
      DLogWarn("chat cache: no database for the signed-in account");
    }
    platform::DispatchQueue::main()->async([weakSelf, key, record] {
      if (!weakSelf) return;
      BaseMessageViewController& self = *weakSelf;
      std::shared_ptr<MessageProtocol> answer = record;
      if (answer) {
        // First record wins: one cached while this read ran stays.
        const auto cached = self.chatCache.constFind(key);
        if (cached != self.chatCache.constEnd())
          answer = *cached;
        else
          self.chatCache.insert(key, answer);
      }
      const QList<CachedChatCompletion> waiting = self.pendingChatLookups_.take(key);
      for (const CachedChatCompletion& done : waiting) {
        if (!weakSelf) return;  // an answer may close the view
        if (done) done(answer);
      }
    });
  });
}
