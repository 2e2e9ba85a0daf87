// The names the chat list's rows show for account names: the rules, the retained-message
// servicer's answer first, the background lookup and its cache.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "ChatRoomActionsTestSupport.h"
#include "core/chatlist/ChatListDisplayNames.h"
#include "core/rooms/Announce.h"
#include "core/session/LoginManager.h"

namespace {

using chatlist::ChatListDisplayNames;

class ChatListDisplayNamesTest : public chatlisttest::ChatListActionsTest {
 protected:
  void TearDown() override {
    Announce::setRetainedDisplayNameSource({});
    ChatListActionsTest::TearDown();
  }
};

TEST_F(ChatListDisplayNamesTest, TheRulesForEachKindOfName) {
  ASSERT_TRUE(LoginManager::instance().setLoginDisplayName(QStringLiteral("Alice Self")));
  addContact("bob", "Bob", "Bobby (work)");
  addContact("carol", "Carol");
  addContact("dave", "");
  struct Case {
    QString name, expected;
  };
  const Case cases[] = {
      {QString(), QStringLiteral("")},
      {"alice", "Alice Self"},
      {"anonymous_42", "anonymous_42"},
      {"bob", "Bobby (work)"},   // the edited name first
      {"carol", "Carol"},        // else the display name
      {"dave", "dave"},          // no name at all: the account name
      {"stranger", "stranger"},  // no contact
  };
  for (const Case& c : cases) EXPECT_EQ(ChatListDisplayNames::lookup(c.name), c.expected) << c.name.toStdString();

  // While the retained-message servicer runs for the account, its answer wins.
  Announce::setRetainedDisplayNameSource([](const QString& account, const QString& name) -> std::optional<QString> {
    if (account != QStringLiteral("alice") || name != QStringLiteral("carol")) return std::nullopt;
    return QStringLiteral("Carol (retained)");
  });
  EXPECT_EQ(ChatListDisplayNames::lookup("carol"), QStringLiteral("Carol (retained)"));
  EXPECT_EQ(ChatListDisplayNames::lookup("bob"), QStringLiteral("Bobby (work)"));
}

TEST_F(ChatListDisplayNamesTest, LookupsRunInTheBackgroundAndAreKept) {
  addContact("bob", "Bob");
  ChatListDisplayNames names;
  QSignalSpy changed(&names, &ChatListDisplayNames::namesChanged);

  // Answered at once with the name itself, then with the contact's name once it arrived.
  EXPECT_EQ(names.displayName("bob"), QStringLiteral("bob"));
  EXPECT_EQ(names.displayName("stranger"), QStringLiteral("stranger"));
  // Both answers arrive together: neither reaches the main queue's turn before the other is there.
  ChatListDisplayNames::waitForLookupsForTesting();
  ASSERT_TRUE(testsupport::spinUntil([&] { return names.cachedNames().size() == 2; }));
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(changed.count(), 1);  // both answers in one signal
  EXPECT_EQ(names.displayName("bob"), QStringLiteral("Bob"));
  EXPECT_EQ(names.displayName("stranger"), QStringLiteral("stranger"));

  // The cache is not cleared when the contact changes.
  inDB([](database::Connection& db) {
    db.executeUpdate(QStringLiteral("UPDATE Contact SET display_name = 'Robert' WHERE account_name = 'bob'"), {});
  });
  EXPECT_EQ(names.displayName("bob"), QStringLiteral("Bob"));
  names.clear();
  EXPECT_EQ(names.displayName("bob"), QStringLiteral("bob"));
  ASSERT_TRUE(testsupport::spinUntil([&] { return names.displayName("bob") == QStringLiteral("Robert"); }));

  // Names given back at once are never kept.
  EXPECT_EQ(names.displayName(QString()), QStringLiteral(""));
  EXPECT_EQ(names.displayName("anonymous_7"), QStringLiteral("anonymous_7"));
  ASSERT_TRUE(testsupport::drain());
  EXPECT_FALSE(names.cachedNames().contains("anonymous_7"));
}

}  // namespace
