// The cipher choice of a group, its keys and read-to-delete seconds, and group read receipts as
// the service receives them.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "GroupSendTestSupport.h"

namespace {

using groupsendtest::GroupSendTest;

const QString kKey = QStringLiteral("fedcba9876543210fedcba9876543210fedcba9876543210fedcba9876543210");

class GroupCipher : public GroupSendTest {};

TEST_F(GroupCipher, OwnKeyOnlyWithEncryptModeVersionAndStoredKey) {
  struct Case {
    const char* what;
    QString mode;
    qint64 keyVer;
    qint64 storedVersion;  // -1: no key stored
    int code;
  };
  const QList<Case> cases{
      {"own key of the current version", "GROUP_ENCRYPT", 5, 5, 9},
      {"version 0 even with a key of version 0", "GROUP_ENCRYPT", 0, 0, 6},
      {"no key of the current version", "GROUP_ENCRYPT", 6, 5, 6},
      {"no key at all", "GROUP_ENCRYPT", 5, -1, 6},
      {"mode in lower case", "group_encrypt", 5, 5, 6},
      {"no mode", QString(), 5, 5, 6},
  };
  qint64 id = 60;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto group = std::make_shared<GroupInfo>();
    group->groupId = ++id;
    group->encryptMode = c.mode;
    if (c.storedVersion >= 0) {
      group->keyVer = c.storedVersion;
      group->addGroupEncrypt(kKey);
    }
    group->keyVer = c.keyVer;
    EXPECT_EQ(groups().getHashType(group), c.code);
    EXPECT_EQ(groups().getGroupEncryptKey(group), c.code == 9 ? kKey : tableKey(id));
  }
  EXPECT_EQ(groups().getHashType(nullptr), 6);
}

TEST_F(GroupCipher, TableKeysShareTheEntryButNotTheKey) {
  QStringList keys;
  for (qint64 id : {7, 107, 1007}) {
    auto group = std::make_shared<GroupInfo>();
    group->groupId = id;
    keys << groups().getGroupEncryptKey(group);
    EXPECT_EQ(keys.last(), crypto::sha256(HashKey::getKeyArray().value(7) + QString::number(id)));
  }
  EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), 3);
}

TEST_F(GroupCipher, ContentKeyIsFortyHexDigitsPerAccountAndGroup) {
  const QString key = GroupIMManager::createHashContentKey(QStringLiteral("alice"), 42);
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{40}$")).match(key).hasMatch());
  EXPECT_NE(key, GroupIMManager::createHashContentKey(QStringLiteral("alice"), 43));
  EXPECT_NE(key, GroupIMManager::createHashContentKey(QStringLiteral("bob"), 42));
}

TEST_F(GroupCipher, ReadToDeleteSecondsOnlyWhenSwitchedOn) {
  auto group = std::make_shared<GroupInfo>();
  EXPECT_EQ(GroupIMManager::readToDeleteSecondForGroup(nullptr), 0);
  group->burnMsgSwitch = true;
  EXPECT_EQ(GroupIMManager::readToDeleteSecondForGroup(group), 0) << "no time set";
  group->readToDeleteTime = 30;
  EXPECT_EQ(GroupIMManager::readToDeleteSecondForGroup(group), 30);
  group->burnMsgSwitch = false;
  EXPECT_EQ(GroupIMManager::readToDeleteSecondForGroup(group), 0);
  EXPECT_EQ(GroupIMManager::splitTopic(QStringLiteral("chatroom/12/MessageBox")),
            (QStringList{"chatroom", "12", "MessageBox"}));
}

class GroupRead : public GroupSendTest {
 protected:
  // The read marks alice uploaded, by topic: {"server_time", "disable" (null when normal), payload}.
  QMap<QString, QJsonObject> uploadedReads() {
    QMap<QString, QJsonObject> out;
    for (const QJsonValue& value : emulator->control("message.state").toObject().value("reads").toArray()) {
      const QJsonObject read = value.toObject();
      if (read.value("account").toString() != QStringLiteral("alice")) continue;
      const QJsonObject topic = read.value("topic").toObject();
      out.insert(
          topic.value("topic").toString(),
          QJsonObject{{"server_time", topic.value("server_time")},
                      {"disable", read.value("disable")},
                      {"payload", QJsonDocument::fromJson(topic.value("payload").toString().toUtf8()).object()}});
    }
    return out;
  }
};

TEST_F(GroupRead, ModeAndTopicFollowTheGroup) {
  const GroupInfoPtr hundred = storeGroup({.id = 70, .memberCount = 100});
  const GroupInfoPtr large = storeGroup({.id = 71, .memberCount = 101});
  const GroupInfoPtr anonymous = storeGroup({.id = 72, .type = 1, .anonymousName = "ghost-9"});
  const GroupInfoPtr left = storeGroup({.id = 73, .relation = -1});
  const double moment = 1700000000.5;
  groups().sendReadTimeToGroup(left, moment);
  groups().sendBurnTimeToGroup(hundred);
  groups().sendReadTimeToGroup(nullptr, moment);
  groups().sendReadTimeToGroup(hundred, moment);
  groups().sendReadTimeToGroup(large, moment);
  groups().sendReadTimeToGroup(anonymous, moment);

  QMap<QString, QJsonObject> reads;
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        reads = uploadedReads();
        return reads.contains(topicOf(70)) && reads.contains(topicOf(71)) && reads.contains(topicOf(72, true));
      },
      20000));
  EXPECT_FALSE(reads.contains(topicOf(73))) << "a group the user left gets no receipt";
  EXPECT_EQ(reads.size(), 3);

  struct Case {
    QString topic;
    QJsonValue disable;
    QString reader;
  };
  for (const Case& c : {Case{topicOf(70), QJsonValue(), "alice"}, Case{topicOf(71), QJsonValue(2), "alice"},
                        Case{topicOf(72, true), QJsonValue(), "ghost-9"}}) {
    SCOPED_TRACE(c.topic.toStdString());
    const QJsonObject read = reads.value(c.topic);
    EXPECT_EQ(read.value("disable").isNull() || read.value("disable").isUndefined(), c.disable.isNull());
    if (!c.disable.isNull()) {
      EXPECT_EQ(read.value("disable").toInt(), c.disable.toInt());
    }
    EXPECT_EQ(read.value("server_time").toInteger(), 1700000000500);
    EXPECT_EQ(read.value("payload").toObject().value("receiver").toString(), QStringLiteral("*"));
    EXPECT_EQ(read.value("payload").toObject().value("user_id").toString(), c.reader);
  }
}

}  // namespace
