// The shared sender-name look-ups of the chat views: a view of another signed-in account never
// takes the answer of a look-up started for the account before it (read in that account's
// contacts).
#include <gtest/gtest.h>

#include <QMutex>
#include <future>

#include "RecordTestSupport.h"
#include "TestSupport.h"
#include "core/session/LoginManager.h"
#include "ui/chat/ChatSenderNames.h"

namespace {

class ChatSenderNamesTest : public recordtest::SignedInTest {
 protected:
  void TearDown() override {
    open();
    testsupport::drain();
    ChatSenderNames::setLookupForTesting({});
    recordtest::SignedInTest::TearDown();
  }
  void open() {
    if (!opened_) {
      opened_ = true;
      gate_.set_value();
    }
  }
  // Answers with the account signed in when the look-up began, after the gate opens.
  ChatSenderNames::Lookup heldLookup() {
    return [this, gate = gate_.get_future().share()](const QString& account) {
      const QString login = LoginManager::instance().loginAccountName();
      {
        QMutexLocker lock(&mutex_);
        asked_ << account;
      }
      gate.wait();
      return ChatSenderNames::Answer{account + QStringLiteral(" of ") + login, std::nullopt};
    };
  }
  int asked() {
    QMutexLocker lock(&mutex_);
    return int(asked_.size());
  }
  static std::unique_ptr<ChatSenderNames> names() {
    return std::make_unique<ChatSenderNames>([](const QString& account) { return account; },
                                             [](const QHash<QString, std::pair<QString, QString>>&) {});
  }

 private:
  std::promise<void> gate_;
  bool opened_ = false;
  QMutex mutex_;
  QStringList asked_;
};

TEST_F(ChatSenderNamesTest, AnotherSignedInAccountDoesNotTakeALookUpStartedBeforeIt) {
  ChatSenderNames::setLookupForTesting(heldLookup());
  const auto before = names();
  EXPECT_FALSE(before->name(QStringLiteral("peer")));
  ASSERT_TRUE(testsupport::spinUntil([&] { return asked() == 1; }));

  ASSERT_TRUE(LoginManager::instance().setLoginAccountName(QStringLiteral("next")));
  const auto after = names();
  EXPECT_FALSE(after->name(QStringLiteral("peer")));
  open();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !before->pending() && !after->pending(); }));
  EXPECT_EQ(asked(), 2);
  EXPECT_EQ(before->name(QStringLiteral("peer")).value_or(QString()), QStringLiteral("peer of ") + accountName);
  EXPECT_EQ(after->name(QStringLiteral("peer")).value_or(QString()), QStringLiteral("peer of next"));
}

}  // namespace
