// Two people talk in the real program. alice and bob sign in to two clients started with the
// README's commands (two profiles, the demo accounts) and each opens the other's conversation.
// alice types a text into her chat's input with key events and sends it with Enter: it arrives in
// bob's client, where his open chat marks it read as soon as his window is the active one; he
// answers the same way and the answer reaches alice's open chat. Both windows are photographed
// with the conversation on screen, and alice's database holds both texts, read, once the clients
// have quit.
#include <QFile>

#include "SmokeFixture.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/records/Chat.h"
#include "core/rooms/ChatRoom.h"
#include "platform/Keychain.h"

namespace {

const char kFromAlice[] = "Hello Bob, typed in the chat view";
const char kFromBob[] = "Got it, Alice! Answered from my chat";

class SmokeConversation : public smoke::SmokeTest {
 protected:
  // Reads the room with `peer` from the account's database, once its client has quit.
  void expectBothTexts(const QString& account, const QString& keychain, const QString& peer) {
    for (const char* sub : {"CONFIG", "DATA", "CACHE"})
      qputenv(QByteArray("XDG_").append(sub).append("_HOME").constData(),
              (root + QLatin1Char('/') + QString::fromLatin1(sub).toLower()).toUtf8());
    platform::Keychain::useFileStoreForTesting(keychain);
    const QString path = DataBaseManager::databasePathForAccount(account);
    ASSERT_TRUE(QFile::exists(path)) << qPrintable(path);
    const QString passPhrase = DataBaseManager::getSecureUUID();
    platform::Keychain::resetForTesting();
    ASSERT_FALSE(passPhrase.isEmpty());
    const auto queue = database::DatabaseQueue::open(
        path, [passPhrase] { return passPhrase.toUtf8(); }, database::Connection::kOpenReadOnly);
    ASSERT_TRUE(queue);
    queue->inDatabase([&](database::Connection& db) {
      const ChatRoomPtr room = ChatRoom::readByAccountName(peer, ChatRoom::kTypePerson, db);
      ASSERT_TRUE(room && room->chatRoomId());
      EXPECT_EQ(room->badge, 0) << qPrintable(account) << " left texts unread in the open chat";
      for (const char* wanted : {kFromAlice, kFromBob}) {
        int found = 0;
        auto rs =
            db.executeQuery(QStringLiteral("SELECT id FROM Message WHERE chat_room_id = ?"), {*room->chatRoomId()});
        while (rs.next()) {
          const ChatPtr row = Chat::read(rs.longLongIntForColumn(QStringLiteral("id")), db);
          if (row && row->getMessageString() == QString::fromLatin1(wanted)) ++found;
        }
        EXPECT_EQ(found, 1) << qPrintable(account) << ": " << wanted;
      }
    });
    queue->close();
  }
};

TEST_F(SmokeConversation, TwoClientsTypeAndAnswerInTheirOpenChats) {
  QString aliceMain, bobMain, password;
  startBothWithTheirChatOpen(aliceMain, bobMain, password);
  ASSERT_FALSE(HasFatalFailure());
  screenshot(QStringLiteral("smoke-chat-alice-open.png"));

  // alice types and sends; bob's inactive window counts the text, and once his window is the
  // active one his open chat reads it.
  const int bobUnread = unreadCount(bob, QStringLiteral("bob"));
  typeAndSend(aliceMain, QString::fromLatin1(kFromAlice));
  ASSERT_FALSE(HasFatalFailure());
  settledShot(QStringLiteral("smoke-chat-alice-sent.png"));
  EXPECT_TRUE(testsupport::spinUntil([&] { return unreadCount(bob, QStringLiteral("bob")) == bobUnread + 1; }, 60000))
      << "alice's text did not reach bob's client\n"
      << qPrintable(alice.output());
  ASSERT_TRUE(desktop.focus(bobMain));
  EXPECT_TRUE(
      testsupport::spinUntil([&] { return unreadCount(bob, QStringLiteral("bob")) == smoke::kDemoGroupUnread; }, 45000))
      << "bob's open chat did not read alice's text";
  settledShot(QStringLiteral("smoke-chat-bob-received.png"));

  // bob answers the same way.
  typeAndSend(bobMain, QString::fromLatin1(kFromBob));
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(testsupport::spinUntil(
      [&] { return unreadCount(alice, QStringLiteral("alice")) == smoke::kDemoGroupUnread + 1; }, 60000))
      << "bob's answer did not reach alice's client\n"
      << qPrintable(bob.output());
  settledShot(QStringLiteral("smoke-chat-bob-answered.png"));
  ASSERT_TRUE(desktop.focus(aliceMain));
  EXPECT_TRUE(testsupport::spinUntil(
      [&] { return unreadCount(alice, QStringLiteral("alice")) == smoke::kDemoGroupUnread; }, 45000))
      << "alice's open chat did not read bob's answer";
  settledShot(QStringLiteral("smoke-chat-alice-answer.png"));

  for (auto entry : {std::pair{&bob, bobMain}, std::pair{&alice, aliceMain}}) {
    auto* const client = entry.first;
    const auto window = entry.second;
    ASSERT_TRUE(desktop.focus(window));
    ASSERT_TRUE(desktop.key(QStringLiteral("ctrl+q")));
    ASSERT_TRUE(testsupport::spinUntil([&] { return client->run.state() == QProcess::NotRunning; }, 30000))
        << qPrintable(client->output());
  }
  // bob's database is his profile's (folders and keychain names of its own); his side showed in
  // his window.
  expectBothTexts(QStringLiteral("alice"), alice.keychain, QStringLiteral("bob"));
}

}  // namespace
