// Keeping a chat message in the safe box on alice's keyed database: the item stored, its file
// copied from the media folder, and the two notifications posted with the item and the account,
// after the store; nothing for another account.
#include <gtest/gtest.h>

#include <QFile>

#include "EngineTestSupport.h"
#include "MessageRows.h"
#include "TestSupport.h"
#include "core/database/records/Chat.h"
#include "core/foundation/MiscUtil.h"
#include "core/foundation/NotificationNames.h"
#include "core/safebox/SafeBoxKeep.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/NotificationCenter.h"

namespace {

class SafeBoxKeepTest : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (HasFatalFailure()) return;
    auto& center = platform::NotificationCenter::defaultCenter();
    for (const QString& name : {foundation::kKeepAddUploadNotification, foundation::kKeepDownloadFinishNotification}) {
      tokens.push_back(center.addObserver(name, {}, nullptr, [this, name](const platform::Notification& n) {
        const auto item =
            n.userInfo.value(QStringLiteral("D_NOTIFICATION_KEEP_USERINFO_MSG")).value<SafeBoxMessagePtr>();
        // Announced once stored: the row is there when the observers hear of it.
        posts.push_back({name, n.userInfo.value(foundation::kNotifyAccountNameKey).toString(), item,
                         item && SafeBoxMessage::loadMessagesWithIdentifier(item->identifier.value_or(-1),
                                                                            item->global_id.value_or(0))
                                         .size() == 1});
      }));
    }
  }
  void TearDown() override {
    for (auto token : tokens) platform::NotificationCenter::defaultCenter().removeObserver(token);
    EngineTest::TearDown();
  }
  struct Post {
    QString name, account;
    SafeBoxMessagePtr item;
    bool stored;
  };
  std::vector<platform::NotificationCenter::ObserverToken> tokens;
  std::vector<Post> posts;
};

TEST_F(SafeBoxKeepTest, KeepStoresCopiesAndAnnouncesTheItem) {
  QFile media(DNMRMediaFileManager::getFilePathByFileName(QStringLiteral("kept.pdf")));
  ASSERT_TRUE(media.open(QIODevice::WriteOnly));
  media.write("kept bytes");
  media.close();
  const ChatPtr message = messagerows::chat(2)
                              .kind(8)
                              .sender("bob")
                              .globalId(5001)
                              .serverTime(1700000000)
                              .text(MiscUtil::dictionaryToString(QJsonObject{
                                  {"file_name", "plan.pdf"}, {"file_path", "kept.pdf"}, {"file_key", "fk"}}))
                              .build();
  const SafeBoxMessagePtr item = safeboxkeep::keepMessage(message, QStringLiteral("alice"));
  ASSERT_TRUE(item);
  ASSERT_EQ(posts.size(), 2u);
  EXPECT_EQ(posts[0].name, foundation::kKeepAddUploadNotification);
  EXPECT_EQ(posts[1].name, foundation::kKeepDownloadFinishNotification);
  for (const Post& post : posts) {
    EXPECT_EQ(post.account, QStringLiteral("alice"));
    EXPECT_EQ(post.item, item);
    EXPECT_TRUE(post.stored);
  }
  EXPECT_EQ(item->downloadStatus, 100);
  EXPECT_EQ(item->fileName(), QStringLiteral("keep_local_%1_plan.pdf").arg(*item->identifier));
  EXPECT_EQ(SafeBoxMessage::listAll().value(0)->global_id, 5001);

  // Another account than the signed-in one: nothing stored, nothing posted.
  posts.clear();
  EXPECT_FALSE(safeboxkeep::keepMessage(message, QStringLiteral("bob")));
  EXPECT_TRUE(posts.empty());
  EXPECT_EQ(SafeBoxMessage::listAll().size(), 1);
}

}  // namespace
