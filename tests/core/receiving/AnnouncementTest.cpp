// The account's announcement topic: activity notices become notification-list entries; key
// announcements reach the key area only when well formed and vouched for by the service.
#include <gtest/gtest.h>

#include <QJsonDocument>

#include "NotificationListTestSupport.h"
#include "core/shell/FeatureControl.h"

namespace {

using namespace notificationlisttest;

QString base64(const QByteArray& text) {
  return QString::fromLatin1(text.toBase64());
}
QString compact(const QJsonObject& object) {
  return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

class AnnouncementTest : public NotificationListTest {
 protected:
  QString announcementTopic(const QString& owner) const { return QStringLiteral("user/%1/Announcement").arg(owner); }

  void receive(const QJsonObject& envelope, qint64 globalId, const QString& topicOwner = QString(),
               const QString& serviceSender = QString()) {
    const QString topic = announcementTopic(topicOwner.isNull() ? accountName : topicOwner);
    engine::FetchedPage page{fetched(topic, envelope, globalId, globalId, 1700000900000LL, serviceSender)};
    inDB([&](Connection& db) { EXPECT_TRUE(servicer->patchReceive_receiveAnnouncement(page, topic, db)); });
  }
  QJsonObject notice(int kind, const QString& content) {
    return {{"type", kind}, {"user_id", peer}, {"hash_content", base64(content.toUtf8())}};
  }
  QJsonObject keyAnnouncement(const QJsonObject& inner) {
    const QJsonObject outer{{"msg", compact(inner)}};
    return {{"type", 190}, {"user_id", peer}, {"hash_content", base64(compact(outer).toUtf8())}};
  }
  // Runs after every key step the announcements queued.
  void drainInternalQueue() {
    servicer->internalQueue()->sync([] {});
  }
};

TEST_F(AnnouncementTest, ActivityNoticeIsListedOnceWithItsDecodedContent) {
  const QString content = QStringLiteral(R"({"post_id":12,"text":"liked"})");
  receive(notice(801, content), 91001);
  receive(notice(801, content), 91001);
  const auto list = listEntries();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].type, 801);
  EXPECT_EQ(list[0].sender, peer);
  EXPECT_EQ(list[0].globalId, 91001);
  EXPECT_EQ(list[0].groupId, 0);
  EXPECT_EQ(list[0].time, 1700000900.0);
  EXPECT_EQ(list[0].content, content);
  EXPECT_EQ(list[0].dbAccountName, accountName);
}

TEST_F(AnnouncementTest, PostNoticesAreListedOnlyInEditionsThatShowPosts) {
  for (int kind : {703, 705, 706, 707, 708}) receive(notice(kind, QStringLiteral("{}")), 92000 + kind);
  EXPECT_EQ(listEntries().size(), FeatureControl::instance().showMomment() ? 5u : 0u);
}

TEST_F(AnnouncementTest, NoticesThatAreNotTheAccountsOrAreMalformedAreIgnored) {
  QJsonObject withGroup = notice(801, QStringLiteral("{}"));
  withGroup.insert("group_id", 5);
  QJsonObject numericSender = notice(801, QStringLiteral("{}"));
  numericSender["user_id"] = 12;
  struct Case {
    const char* name;
    QJsonObject envelope;
    QString topicOwner;
  };
  const std::vector<Case> cases = {
      {"another account's topic", notice(801, QStringLiteral("{}")), QStringLiteral("dave")},
      {"group id", withGroup, QString()},
      {"sender not a text", numericSender, QString()},
      {"content not JSON", notice(801, QStringLiteral("liked")), QString()},
      {"empty content", notice(801, QString()), QString()},
      {"content not Base64", {{"type", 801}, {"user_id", "carol"}, {"hash_content", "%%%"}}, QString()},
      {"other kind", notice(802, QStringLiteral("{}")), QString()},
  };
  qint64 globalId = 93000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    receive(c.envelope, ++globalId, c.topicOwner);
    EXPECT_TRUE(listEntries().empty());
  }
}

// A saved-key announcement clears the request markers of its key; the owner defaults to the
// sender. Markers stay for other inner kinds and for announcements the service did not vouch for.
TEST_F(AnnouncementTest, SavedKeyAnnouncementClearsItsRequestMarkers) {
  const QString ownerIsSender = QStringLiteral("target_carol_keyID_5_keyOwner_carol_echo_sn-1");
  const QString ownerNamed = QStringLiteral("target_carol_keyID_6_keyOwner_%1_echo_sn-1").arg(accountName);
  const QString otherKind = QStringLiteral("target_carol_keyID_7_keyOwner_carol_echo_sn-1");
  const QString spoofed = QStringLiteral("target_carol_keyID_8_keyOwner_carol_echo_sn-1");
  const QString notBase64 = QStringLiteral("target_carol_keyID_9_keyOwner_carol_echo_sn-1");
  for (const QString& flag : {ownerIsSender, ownerNamed, otherKind, spoofed, notBase64}) servicer->addAskKeyFlag(flag);

  receive(keyAnnouncement({{"type", 90}, {"keyId", 5}}), 94001);
  receive(keyAnnouncement({{"type", 90}, {"keyId", "6"}, {"keyOwner", accountName}}), 94002);
  receive(keyAnnouncement({{"type", 91}, {"keyId", 7}}), 94003);
  receive(keyAnnouncement({{"type", 90}, {"keyId", 8}}), 94004, QString(), QStringLiteral("mallory"));
  receive({{"type", 190}, {"user_id", peer}, {"hash_content", "%%%"}}, 94005);
  drainInternalQueue();

  EXPECT_FALSE(servicer->hasAskKeyFlag(ownerIsSender));
  EXPECT_FALSE(servicer->hasAskKeyFlag(ownerNamed));
  EXPECT_TRUE(servicer->hasAskKeyFlag(otherKind));
  EXPECT_TRUE(servicer->hasAskKeyFlag(spoofed));
  EXPECT_TRUE(servicer->hasAskKeyFlag(notBase64));
  EXPECT_TRUE(listEntries().empty());
}

}  // namespace
