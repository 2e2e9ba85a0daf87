#pragma once
// Fixture of the group sending tests: alice signed in with her web servicer (and its read area)
// running against the emulator, groups stored on her computer and on the service with bob and
// carol as further members, and helpers to read the envelopes the other members received and
// to decrypt them.
#include <QJsonArray>
#include <QJsonDocument>

#include "PublishCipherTestSupport.h"
#include "core/crypto/Digest.h"
#include "core/crypto/HashKey.h"
#include "core/engine/DNMRIMWebServicerRead.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/groupsending/GroupIMManager.h"
#include "platform/Format.h"

namespace groupsendtest {

// An envelope's "time": milliseconds as the "%.0f" format rounds them (a tie goes to even).
inline QString wireMilliseconds(std::optional<double> seconds) {
  return platform::stringWithFormat("%.0f", seconds.value_or(0) * 1000.0);
}

class GroupSendTest : public sendtest::SendTest {
 protected:
  void SetUp() override {
    // Servicers made from now on have the read area.
    engine::ReadArea::install();
    sendtest::SendTest::SetUp();
    if (HasFatalFailure()) return;
    addAccount(QStringLiteral("carol"));
    // The preferences outlive a test: each starts without a display name of its own.
    LoginManager::instance().setLoginDisplayName(QString());
  }

  void TearDown() override {
    // Work queued on the group manager's queues ends while the emulator still answers.
    runOn(groups().immediateQueue(), [] {});
    runOn(groups().internalQueue(), [] {});
    sendtest::SendTest::TearDown();
  }

  static GroupIMManager& groups() { return GroupIMManager::instance(); }

  struct GroupSpec {
    qint64 id = 0;
    qint64 type = 0;  // 1 anonymous
    QString anonymousName{};
    QString encryptMode{};
    qint64 keyVer = 0;
    QString key{};  // stored as the key of keyVer when not empty
    qint64 memberCount = 3;
    qint32 relation = 1;
    bool burnMsgSwitch = false;
    qint64 readToDeleteTime = 0;
    qint64 msgDeleteTime = 0;
    qint64 sendToDeleteTime = 0;
  };

  // The group on alice's computer and, with bob and carol, on the service.
  GroupInfoPtr storeGroup(const GroupSpec& spec) {
    auto group = std::make_shared<GroupInfo>();
    group->groupId = spec.id;
    group->groupName = QStringLiteral("group %1").arg(spec.id);
    group->type = spec.type;
    group->anonymous_name = spec.anonymousName;
    group->encryptMode = spec.encryptMode;
    group->keyVer = spec.keyVer;
    group->memberCount = spec.memberCount;
    group->relation = spec.relation;
    group->burnMsgSwitch = spec.burnMsgSwitch;
    group->readToDeleteTime = spec.readToDeleteTime;
    group->msgDeleteTime = spec.msgDeleteTime;
    group->sendToDeleteTime = spec.sendToDeleteTime;
    group->lastReceiveMessageId = -1;
    EXPECT_TRUE(group->create());
    if (!spec.key.isEmpty()) group->addGroupEncrypt(spec.key);
    emulator->control(
        "groups.create",
        {{"id", spec.id}, {"root", "alice"}, {"members", QJsonArray{"bob", "carol"}}, {"anonymous", spec.type == 1}});
    return GroupInfo::readByGroupID(spec.id);
  }

  static QString topicOf(qint64 groupId, bool anonymous = false) {
    return QStringLiteral("%1/%2/MessageBox").arg(anonymous ? "anonymous" : "chatroom").arg(groupId);
  }

  // Alice's rows of the group, oldest first.
  static QList<GroupChatPtr> rowsOf(qint64 groupId) {
    QList<GroupChatPtr> out;
    for (const GroupChatPtr& row : GroupChat::listAll())
      if (row->groupID() == groupId) out << row;
    return out;
  }
  // Waits until the group has `count` rows and the last one reached the status (and, once
  // delivered, its due date, which is written right after the status).
  static GroupChatPtr waitForRow(qint64 groupId, int count, int status) {
    GroupChatPtr row;
    testsupport::spinUntil(
        [&] {
          const QList<GroupChatPtr> rows = rowsOf(groupId);
          if (rows.size() != count) return false;
          row = rows.last();
          return row->sendStatus == status && (status != 2 || row->dueDate.has_value());
        },
        20000);
    return row;
  }
  // Waits until each of bob and carol holds `count` envelopes of the topic; answers bob's.
  QList<QJsonObject> waitForEnvelopes(const QString& topic, int count) {
    QList<QJsonObject> bobs;
    testsupport::spinUntil(
        [&] {
          bobs = envelopesIn(QStringLiteral("bob"), topic);
          return bobs.size() >= count && envelopesIn(QStringLiteral("carol"), topic).size() >= count;
        },
        20000);
    return bobs;
  }
  // The payload of an envelope, decrypted with the key as a receiver would.
  static QJsonObject decrypt(const QJsonObject& envelope, const QString& key) {
    const QString plain = HashKey::decodeStr(envelope.value("hash_content").toString(),
                                             envelope.value("hash_content_key").toString(), key, 6);
    return QJsonDocument::fromJson(plain.toUtf8()).object();
  }
  // The key-table key of a group id, derived here as every client of the service derives it.
  static QString tableKey(qint64 groupId) {
    const QStringList table = HashKey::getKeyArray();
    return crypto::sha256(table.value(static_cast<int>(groupId % 100)) + QString::number(groupId));
  }
};

}  // namespace groupsendtest
