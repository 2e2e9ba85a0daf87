#pragma once
// Shared pieces of the settings window tests: a signed-in account with contacts and groups as
// plain rows, and the confirmation that a page has up.
#include <gtest/gtest.h>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "ChatRoomTestSupport.h"
#include "ServiceEmulator.h"
#include "core/api/DomainConfig.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/Contact.h"
#include "platform/NotificationCenter.h"
#include "ui/shell/DNMRAlertBaseViewController.h"
#include "ui/shell/PopupAlertViewController.h"
#include "ui/shell/PopupAlertWindowController.h"

namespace settingstest {

inline PopupAlertViewController* upAlert(DNMRAlertBaseViewController& vc) {
  auto* window = qobject_cast<PopupAlertWindowController*>(vc.alertWindowController());
  return window ? window->contentViewController() : nullptr;
}

inline void answer(DNMRAlertBaseViewController& vc, qint32 index) {
  PopupAlertViewController* alert = upAlert(vc);
  ASSERT_NE(alert, nullptr) << "a confirmation is up";
  const auto callback = alert->onButtonTouchUpInside();
  ASSERT_TRUE(callback);
  callback(alert, index);
}

// Notifications of one name posted while an instance lives (main thread).
class Posted {
 public:
  explicit Posted(const QString& name) {
    token_ = platform::NotificationCenter::defaultCenter().addObserver(
        name, {}, nullptr, [this](const platform::Notification& n) { seen.append(n); });
  }
  ~Posted() { platform::NotificationCenter::defaultCenter().removeObserver(token_); }
  QList<platform::Notification> seen;

 private:
  platform::NotificationCenter::ObserverToken token_ = 0;
};

// The pages that talk to the service talk to an emulator of their own.
class SettingsTest : public roomtest::ChatRoomTest {
 protected:
  void SetUp() override {
    roomtest::ChatRoomTest::SetUp();
    if (HasFatalFailure()) return;
    emulator = std::make_unique<testsupport::ServiceEmulator>();
    ASSERT_TRUE(emulator->isRunning()) << emulator->problem().toStdString();
    api::DomainConfig::instance().updateWebDomain();
  }
  void TearDown() override {
    emulator.reset();
    api::DomainConfig::instance().updateWebDomain();
    roomtest::ChatRoomTest::TearDown();
  }
  ContactPtr contact(const QString& name) { return Contact::readByContactDBId(addContact(name)); }
  // A group row whose members are {"userName", "position"}; type 1 makes it anonymous.
  GroupInfoPtr group(qint64 id, const QJsonArray& members, int type = 0, const QString& anonymousName = QString(),
                     qint64 mainGroupId = 0, qint64 disband = 0) {
    inDB([&](database::Connection& db) {
      EXPECT_TRUE(db.executeUpdate(
          QStringLiteral("INSERT INTO GroupInfo (id, group_name, member_list, member_count, relation, type, "
                         "anonymous_name, show, last_msg_id, main_chatroom_id, disband_timestamp) "
                         "VALUES (?, 'Team', ?, ?, 1, ?, ?, 1, -1, ?, ?)"),
          {id, QString::fromUtf8(QJsonDocument(members).toJson(QJsonDocument::Compact)), members.size(), type,
           anonymousName.isNull() ? QVariant() : QVariant(anonymousName), mainGroupId, disband}));
    });
    return GroupInfo::readByGroupID(id);
  }
  static QJsonObject member(const QString& name, int position) {
    return {{"userName", name}, {"position", position}, {"userId", 7}, {"displayName", name}};
  }

  std::unique_ptr<testsupport::ServiceEmulator> emulator;
};

}  // namespace settingstest
