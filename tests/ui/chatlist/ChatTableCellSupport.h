/*
 * Builds the contact, message, room and group records in memory and signs an account in around
 * each row test. The builders nest: a contact and a last message go into a room by shared pointer,
 * so a test that changes its contact afterwards changes what the room holds too. The fixture sets
 * the login up before the test body and clears the static hooks, the login name, the preference
 * cache and the keychain after it.
 */
#pragma once
// Records and the signed-in account the row tests share: rows are filled from records held in
// memory, as the chat list hands them over.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <memory>

#include "TestSupport.h"
#include "core/foundation/BundleEx.h"
#include "core/groups/BroadcastChat.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/Announce.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/rooms/Tag.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/Keychain.h"
#include "support/account/AccountTestSupport.h"
#include "ui/chatlist/ChatTableCellView.h"
#include "ui/chatlist/ChatTableViewCellDisplayNameDelegate.h"

namespace rowtest {

inline const QString kLogin = QStringLiteral("row.owner");
inline const QString kLoginDisplayName = QStringLiteral("Rowan Owner");

// Expected texts are looked up by key, so a test compares with the loaded language table and not
// with fixed English.
inline QString tr(const char* key) {
  return foundation::localized(QString::fromUtf8(key));
}

inline QString json(const QJsonObject& object) {
  return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

inline ContactPtr contact(qint64 id, const QString& account, const QString& displayName) {
  auto c = std::make_shared<Contact>();
  c->setID(id);
  c->accountName = account;
  c->displayName = displayName;
  return c;
}

// Fits message types that offer these fields and setText. Passing std::nullopt as sendStatus
// leaves the message without a status, which differs from status 0.
template <typename Message>
std::shared_ptr<Message> message(int kind, const QString& sender, const QString& text = QString(),
                                 std::optional<int> sendStatus = 2) {
  auto m = std::make_shared<Message>();
  m->messageType = kind;
  m->sender = sender;
  m->setText(text);
  m->sendStatus = sendStatus;
  // A fixed time keeps runs repeatable; tests that check the time text derive it from the record
  // or set their own.
  m->time = 1'700'000'000;
  return m;
}

inline ChatPtr chat(int kind, const QString& sender, const QString& text = QString(), std::optional<int> status = 2) {
  return message<Chat>(kind, sender, text, status);
}

inline GroupChatPtr groupChat(int kind, const QString& sender, const QString& text = QString(),
                              std::optional<int> status = 2) {
  return message<GroupChat>(kind, sender, text, status);
}

inline ChatRoomPtr room(const ContactPtr& peer, const ChatPtr& last = nullptr, qint64 badge = 0) {
  auto r = std::make_shared<ChatRoom>();
  // Keeps the room's id apart from the contact's: contact 7 gives room 107, a contact without an
  // id gives 100, and no contact gives 1.
  r->setID(peer ? peer->contactId().value_or(0) + 100 : 1);
  r->contactId = peer ? peer->contactId() : std::nullopt;
  r->ownContact = peer;
  r->lastMessage = last;
  r->badge = badge;
  return r;
}

inline GroupInfoPtr group(qint64 id, const QString& name, const GroupChatPtr& last = nullptr) {
  auto g = std::make_shared<GroupInfo>();
  g->groupId = id;
  g->groupName = name;
  g->relation = 1;
  g->type = 0;
  g->disbandTimestamp = 0;
  g->memberCount = 5;
  g->lastMessage = last;
  return g;
}

// Answers display names from a table; photo keys likewise.
class NameTable : public ChatTableViewCellDisplayNameDelegate {
 public:
  QHash<QString, QString> names;
  QHash<QString, QString> photoKeys;
  QString chatTableViewCellGetDisplayNameFromAccountName(const QString& accountName) override {
    // An account missing from the table answers with its own account name.
    return names.value(accountName, accountName);
  }
  QString chatTableViewCellGetPhotoKeyFromAccountName(const QString& accountName) override {
    return photoKeys.value(accountName, QStringLiteral(""));
  }
};

// A signed-in account of the test's own (tests run in parallel), and no seams left registered.
class RowTest : public ::testing::Test {
 protected:
  // A failed assertion returns from this function, and gtest then skips the test body. The
  // keychain is renewed before the login so that the account starts from a fresh one.
  void SetUp() override {
    accounttest::freshKeychain();
    ASSERT_TRUE(LoginManager::instance().setLoginAccountName(kLogin));
    ASSERT_TRUE(LoginManager::instance().setLoginDisplayName(kLoginDisplayName));
  }
  // The sources are static and tests register lambdas that capture their locals by reference.
  // Those locals are gone by now, so a source left in place would read dead objects at the next
  // fill. gtest runs this even when an assertion ended the body early.
  void TearDown() override {
    ChatTableCellView::setAvatarImageProvider({});
    ChatTableCellView::setKanbanContentSource({});
    ChatTableCellView::setNoteAnnounceSource({});
    Announce::setRetainedDisplayNameSource({});
    LoginManager::instance().setLoginAccountName(QStringLiteral(""));
    AccountPreferenceManager::instance().clearCacheForTesting();
    platform::Keychain::resetForTesting();
  }

  // Draft sync on and undecryptable rows marked, unless a test says otherwise.
  static ChatTableCellView::Features features(bool disableDraftSync = false, bool showNeedDecodeMsg = true) {
    return ChatTableCellView::Features{disableDraftSync, showNeedDecodeMsg};
  }
};

}  // namespace rowtest
