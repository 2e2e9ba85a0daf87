#pragma once
// Fixture of the receiving tests: a signed-in account with its database, a fake message hub and
// due-date list, and a receive servicer of that account (not launched unless a test does).
#include <QJsonObject>
#include <QUuid>
#include <memory>

#include "ChatTestSupport.h"
#include "core/engine/GetMessageResult.h"
#include "core/engine/IMManager.h"
#include "core/engine/MessageBoxReceiver.h"
#include "core/receiving/DNMRIMMessageReceiveServicer.h"

namespace receivetest {

class ReceiveTest : public chattest::ChatTest {
 protected:
  void SetUp() override {
    // The hub registers itself when first made (payload handlers make it): before the fake.
    IMManager::instance();
    chattest::ChatTest::SetUp();
    servicer = std::make_shared<DNMRIMMessageReceiveServicer>();
    servicer->setUserName(accountName);
    servicer->setUuid(deviceUuid);
    servicer->setToken(QStringLiteral("receive-test-token"));
    servicer->setUser_id(42);
  }
  void TearDown() override {
    // Follow-up work (key fetches of rows without their key) must end before the database goes.
    if (servicer) {
      if (const auto queue = servicer->internalQueue()) queue->sync([] {});
      servicer->terminateSchedule();
    }
    servicer.reset();
    chattest::ChatTest::TearDown();
  }

  // One fetched record as the engine hands it over.
  static std::shared_ptr<GetMessageResult> fetched(const QString& topic, const QJsonObject& envelope, qint64 globalId,
                                                   qint64 sequenceId, qint64 serverTimeMs,
                                                   const QString& sender = QString()) {
    const QString recordSender = sender.isNull() ? envelope.value(QStringLiteral("user_id")).toString() : sender;
    return GetMessageResult::initWithDictionary(QJsonObject{{QStringLiteral("topic"), topic},
                                                            {QStringLiteral("payload"), envelope},
                                                            {QStringLiteral("global_id"), globalId},
                                                            {QStringLiteral("sequence_id"), sequenceId},
                                                            {QStringLiteral("topicSequenceId"), sequenceId},
                                                            {QStringLiteral("server_time"), serverTimeMs},
                                                            {QStringLiteral("sender"), recordSender}});
  }
  QString messageBoxTopic() const { return QStringLiteral("user/%1/MessageBox").arg(accountName); }
  static QString newSn() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

  const QString deviceUuid = QStringLiteral("this-device-uuid");
  std::shared_ptr<DNMRIMMessageReceiveServicer> servicer;
};

}  // namespace receivetest
