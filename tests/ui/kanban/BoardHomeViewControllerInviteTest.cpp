// The kanban window's invitation of viewers against the emulator: a chosen contact the service
// never gave a user id is named in the alert and nothing is sent; one with an id is invited and the
// sharing window opens with the new viewer.
#include "BoardHomeViewControllerFixture.h"

using namespace kanbanwindowtest;

namespace {

ContactPtr chosen(const QString& name, const QString& shown, std::optional<qint64> userId) {
  auto contact = std::make_shared<Contact>();
  contact->accountName = name;
  contact->displayName = shown;
  contact->userId = userId;
  return contact;
}

}  // namespace

TEST_F(KanbanWindowTest, AContactWithoutAUserIdIsNamedAndNothingIsSent) {
  const qint64 carolId = 7703;
  emulator->addAccount("carol", "carol-login-token", carolId);
  seed();
  open();
  waitLaidOut(2);
  const QString invitePath = QStringLiteral("/message/v2/kanban/%1/share/invite").arg(aliceId);

  vc->selectedDelegates({chosen("carol", "Carol", carolId), chosen("dave", "Dave", std::nullopt)}, false);
  ASSERT_TRUE(testsupport::spinUntil([&] { return !alerts.isEmpty(); }, 15000));
  EXPECT_EQ(alerts, QStringList{"Dave cannot be invited yet: this contact's account is not known."});
  EXPECT_TRUE(emulator->control("requests", {{"prefix", invitePath}}).toArray().isEmpty());
  EXPECT_FALSE(vc->boardShareWindowController()) << "the sharing window does not open on a refusal";

  alerts.clear();
  vc->selectedDelegates({chosen("carol", "Carol", carolId)}, false);
  ASSERT_TRUE(testsupport::spinUntil([&] { return vc->boardShareWindowController() != nullptr; }, 15000));
  const QJsonArray sent = emulator->control("requests", {{"prefix", invitePath}}).toArray();
  ASSERT_EQ(sent.size(), 1);
  EXPECT_EQ(sent.first().toObject().value("json").toObject().value("viewers").toArray(), QJsonArray{carolId});
  EXPECT_TRUE(alerts.isEmpty()) << alerts.join("; ").toStdString();
}
