// Chat keys of bots and business accounts: the service wraps each version of a business
// account's chat key for the account's RSA public key; the key is unwrapped, stored as the bot
// contact's current key, and the bot's messages that waited for it are decrypted.
#include <QByteArrayView>
#include <QUuid>
#include <algorithm>
#include <atomic>
#include <chrono>

#include "core/api/calls/KeyCalls.h"
#include "core/crypto/HashKey.h"
#include "core/crypto/RsaCipher.h"
#include "core/crypto/RsaKeyText.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/records/Chat.h"
#include "core/engine/IMManager.h"
#include "core/foundation/Log.h"
#include "core/receiving/DNMRIMMessageReceiveServicer.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/sending/PersistentIMManager.h"
#include "core/session/LoginManager.h"
#include "platform/NetworkClock.h"
#include "platform/Numbers.h"

namespace {

const char kLogSomeIsNull[] = "%s fail, some is null";
const char kLogNoPrivateKey[] = "some user save key for you, but defaultRSAPrikey is nil";
const char kLogRsaDecodeFail[] = "get bot chat key fail, rsa decode fail";
const char kLogKeyStored[] = "get bot chat key Success, new chat key version %d , bot encode hashID %@";

const QString kChatKey = QStringLiteral("chatKey");
const QString kKeyVer = QStringLiteral("keyVer");

constexpr int kChatKeyType = 1;
constexpr qint64 kBotRoomType = 3;

std::atomic<double> retryUnit{1.0};

// The chat key unwrapped with the account's RSA private key (bare Base64 body, PKCS #1), as
// UTF-8 text; null when the key does not load, the unwrapping fails or the result is no text.
QString unwrapChatKey(const QString& wrapped, const QString& privateKeyBody) {
  const QByteArray cipher = QByteArray::fromBase64(wrapped.toLatin1());
  if (cipher.isEmpty()) return {};
  std::optional<QByteArray> plain = crypto::rsaDecrypt(privateKeyBody, cipher);
  if (!plain) return {};
  const QString text = QByteArrayView(*plain).isValidUtf8() ? QString::fromUtf8(*plain) : QString();
  plain->fill('\0');
  return text;
}

// Retries wait here, never on the main queue.
platform::DispatchQueue::Ptr botKeyQueue() {
  static const auto queue = platform::DispatchQueue::create(QStringLiteral("DNMR.Manager.PresistentIM.BotKey"));
  return queue;
}

// A successful reply: the unwrapped key becomes the contact's current key (stored under the
// reply's version), then the bot's waiting messages are decrypted.
void storeChatKey(PersistentIMManager& manager, const QString& account, const ContactPtr& contact,
                  const QJsonObject& reply) {
  const std::optional<qint64> keyVer = platform::checkedInt64(reply.value(kKeyVer));
  if (!reply.value(kChatKey).isString() || !keyVer) return;
  // The private key is the signed-in account's: a reply for an account signed out meanwhile is dropped.
  if (LoginManager::instance().loginAccountName() != account) return;
  const QString privateKey = DataBaseManager::instance().defaultRSAPrikey();
  if (privateKey.isEmpty()) {
    DLogWarn(kLogNoPrivateKey);
    return;
  }
  QString chatKey = unwrapChatKey(reply.value(kChatKey).toString(), privateKey);
  if (chatKey.isEmpty()) {
    DLogWarn(kLogRsaDecodeFail);
    return;
  }
  auto queue = DataBaseManager::instance().getDBQueueWithAccountName(account);
  bool stored = false;
  if (queue) {
    queue->inTransaction([&](database::Connection& db, bool& rollback) {
      stored = HashKey::setHashKeyToKeyTable(chatKey, kChatKeyType, *keyVer, contact->contactId(),
                                             platform::NetworkClock::sharedNetworkClock().now(), &db);
      if (!stored) {
        rollback = true;
        return;
      }
      contact->encodeHashID = *keyVer;
      contact->updateEncdeHashIDWithDB(db);
    });
  }
  chatKey.fill(QLatin1Char('0'));
  if (!stored) return;
  DLogInfo(kLogKeyStored, *keyVer, QString::number(*keyVer));
  manager.decodeAndPublishChatFromBotContact(contact);
}

// The account's RSA public key as the chat-key request carries it.
QString botKeyRequestHeader() {
  return QString::fromLatin1(
      DNMRRSACryptorKeyPair::getX509FormatePublicKeyForGetBot(DataBaseManager::instance().defaultRSAPublickey())
          .toUtf8()
          .toBase64());
}

}  // namespace

bool PersistentIMManager::startBotKeyLoop(const QString& botAccountName, qint64 businessAccountId, qint64 keyVer) {
  std::lock_guard<std::mutex> lock(botKeyMutex_);
  BotKeyLoop& loop = botKeyLoops_[botAccountName];
  if (loop.running) {
    // The running loop takes the newer target; an older version asked late changes nothing.
    if (keyVer >= loop.keyVer && (keyVer != loop.keyVer || businessAccountId != loop.businessAccountId)) {
      loop.businessAccountId = businessAccountId;
      loop.keyVer = keyVer;
      loop.failures = 0;
    }
    return false;
  }
  loop = BotKeyLoop{businessAccountId, keyVer, 0, true};
  return true;
}

void PersistentIMManager::updateBusinessAccountChatKey(std::optional<qint64> businessAccountId,
                                                       std::optional<qint64> keyVer, const QString& botAccountName) {
  if (!businessAccountId || !keyVer) {
    DLogWarn(kLogSomeIsNull, __func__);
    return;
  }
  if (botAccountName.isEmpty()) return;
  if (!startBotKeyLoop(botAccountName, *businessAccountId, *keyVer)) return;

  // One attempt of the bot's loop: it reads the loop's current target, and either ends the loop
  // or schedules the next attempt. The attempt holds itself only weakly; the queued tasks and the
  // pending request hold it while the loop lives.
  auto attempt = std::make_shared<std::function<void()>>();
  std::weak_ptr<std::function<void()>> weakAttempt = attempt;
  *attempt = [this, botAccountName, weakAttempt] {
    const auto self = weakAttempt.lock();
    if (!self) return;
    qint64 accountId = 0;
    qint64 version = 0;
    {
      std::lock_guard<std::mutex> lock(botKeyMutex_);
      const auto it = botKeyLoops_.constFind(botAccountName);
      if (it == botKeyLoops_.constEnd() || !it->running) return;
      accountId = it->businessAccountId;
      version = it->keyVer;
    }
    // Ends the loop, unless a newer target arrived meanwhile: then the next attempt runs at once.
    auto finish = [this, botAccountName, accountId, version, self] {
      bool again = false;
      {
        std::lock_guard<std::mutex> lock(botKeyMutex_);
        const auto it = botKeyLoops_.find(botAccountName);
        if (it == botKeyLoops_.end()) return;
        again = it->businessAccountId != accountId || it->keyVer != version;
        if (!again) botKeyLoops_.erase(it);
      }
      if (again) botKeyQueue()->async([self] { (*self)(); });
    };

    const QString account = LoginManager::instance().loginAccountName();
    const QString token = LoginManager::instance().token();
    const ContactPtr contact = account.isEmpty() ? nullptr : Contact::readByAccountName(botAccountName);
    if (!contact || token.isEmpty()) {
      finish();
      return;
    }
    const HashKeyPtr stored =
        HashKey::getHashKeyFromKeyTableByType(kChatKeyType, version, contact->contactId(), nullptr);
    if (stored && contact->encodeHashID == std::optional<qint64>(version)) {
      finish();
      return;
    }
    const QString publicKeyHeader = botKeyRequestHeader();

    api::KeyCalls::instance().getBusinessAccountChatKeyWithAccountName(
        account, token, accountId, version, publicKeyHeader,
        [this, account, botAccountName, contact, self, finish](const api::ReplyData& data, const api::HttpResponse&,
                                                               const std::optional<platform::Error>& error) {
          if (error || api::replyStatus(data.json) != 1) {
            int failures = 0;
            {
              std::lock_guard<std::mutex> lock(botKeyMutex_);
              const auto it = botKeyLoops_.find(botAccountName);
              if (it == botKeyLoops_.end()) return;
              failures = ++it->failures;
            }
            const auto delay =
                std::chrono::milliseconds(qint64(botKeyRetryDelay(failures) * retryUnit.load() * 1000.0));
            botKeyQueue()->after(delay, [self] { (*self)(); });
            return;
          }
          storeChatKey(*this, account, contact, data.object());
          finish();
        });
  };
  botKeyQueue()->async([attempt] { (*attempt)(); });
}

void PersistentIMManager::decodeAndPublishChatFromBotContact(const ContactPtr& contact) {
  if (!contact || !contact->contactId()) return;
  const ChatRoomPtr room = ChatRoom::readByContactID(contact->contactId(), kBotRoomType);
  if (!room) return;
  const QList<ChatPtr> rows = room->unDecodeFileTypeMessages();
  if (rows.isEmpty()) return;
  const QString account = LoginManager::instance().loginAccountName();
  const auto servicer = DNMRIMMessageReceiveServicer::forAccount(account);
  if (!servicer) {
    DLogWarn("decodeAndPublishChatFromBotContact no receive servicer");
    return;
  }
  auto queue = DataBaseManager::instance().getDBQueueWithAccountName(account);
  if (!queue) return;
  const QString sn = QUuid::createUuid().toString(QUuid::WithoutBraces);
  // The decoded rows are announced once the unit committed: the chat list's reads then see them.
  IMManager::inAnnouncedTransaction(*queue, [&](database::Connection& db, bool&) {
    for (const ChatPtr& row : rows) servicer->decode_decodeChat(row, false, db, sn, true);
  });
}

double PersistentIMManager::botKeyRetryDelay(int failures) {
  // 3 s doubling per failure, at most one minute.
  constexpr double kFirst = 3.0;
  constexpr double kMost = 60.0;
  double delay = kFirst;
  for (int i = 1; i < failures && delay < kMost; ++i) delay *= 2;
  return std::min(delay, kMost);
}

bool PersistentIMManager::isBotKeyLoopRunning(const QString& botAccountName) const {
  std::lock_guard<std::mutex> lock(botKeyMutex_);
  return botKeyLoops_.value(botAccountName).running;
}

void PersistentIMManager::setBotKeyRetryUnitForTesting(double seconds) {
  retryUnit.store(seconds > 0 ? seconds : 1.0);
}
