// A secret chat between three people, each client in a process of its own on the emulator. alice
// makes "Night owls" in the creation wizard; bob joins by the invitation link, clicked as a link
// in a chat, and carol by the payload of its QR code, read as a scanned code; both go through the
// join window under nicknames of their own. Every member's open chat shows the others' messages
// under their nicknames, sent under their anonymous names and never their accounts. alice then
// sets the auto-delete time on its page: messages older than it are cleared on every member's
// computer, newer ones stay.
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include "../../core/retained/RemoteControlEndToEndSupport.h"
#include "GroupConversationTestSupport.h"
#include "core/anongroup/AnonymousGroupAddModel.h"
#include "core/contacts/QRCodeManager.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/MessageKinds.h"
#include "platform/NotificationCenter.h"
#include "ui/anongroup/create/AnonymousGroupCreateViewController.h"
#include "ui/anongroup/join/GroupJoinViewController.h"
#include "ui/anongroup/join/GroupJoinWindow.h"
#include "ui/cells/IMMessageUIModel.h"
#include "ui/chat/BaseMessageLinks.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/IMTextView.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/groupsettings/pages/AnonymousGroupDeleteTimeViewController.h"
#include "ui/shell/PopupAlertViewController.h"
#include "ui/shell/PopupAlertWindowController.h"

namespace {

using namespace grouptest;

const QString kTitle = QStringLiteral("Night owls");
constexpr int kTimeout = 60000;
constexpr qint64 kDay = 86400;
// Messages of the first round are stamped two days back, older than the delete time of one day.
constexpr qint64 kOldShiftMs = -2 * kDay * 1000;

// The nickname each person goes by in the group.
QString nicknameOf(const QString& account) {
  if (account == QLatin1String("alice")) return QStringLiteral("Owl");
  if (account == QLatin1String("bob")) return QStringLiteral("Badger");
  return QStringLiteral("Crow");
}
QString oldText(const QString& account) {
  return QStringLiteral("old from %1").arg(nicknameOf(account));
}
QString newText(const QString& account) {
  return QStringLiteral("new from %1").arg(nicknameOf(account));
}
const QStringList kPeople{QStringLiteral("alice"), QStringLiteral("bob"), QStringLiteral("carol")};

GroupInfoPtr stored(qint64 id) {
  GroupInfoPtr group = GroupInfo::readByGroupID(id);
  if (group) group->updateNewPropertyFromDB();
  return group;
}

// The anonymous name of the member who goes by `nickname`, from the stored member list.
QString anonymousNameOf(qint64 id, const QString& nickname) {
  const GroupInfoPtr group = stored(id);
  if (!group) return {};
  const QJsonArray members = QJsonDocument::fromJson(group->memberList.toUtf8()).array();
  for (const QJsonValue& m : members)
    if (m.toObject().value("displayName").toString() == nickname) return m.toObject().value("userName").toString();
  return {};
}

// The group and its key, with every person in the stored member list.
bool readyToTalk(qint64 id) {
  const GroupInfoPtr group = stored(id);
  if (!group || group->getGroupEncrypt().isEmpty()) return false;
  for (const QString& person : kPeople)
    if (anonymousNameOf(id, nicknameOf(person)).isEmpty()) return false;
  return true;
}

// Reloads of the group's data until `reached` holds (the member list comes with its newer time).
bool reloadUntil(qint64 id, const std::function<bool()>& reached) {
  return repeatUntil(
      [id](DNMRIMRetainMessageServicer::Done done) {
        const auto servicer = retained();
        const GroupInfoPtr group = stored(id);
        if (servicer && group)
          servicer->getChatRoomInfoAndUpdateByObject(group, done);
        else
          done(-1);
      },
      reached, kTimeout * 2);
}

std::unique_ptr<GroupIMViewController> openChat(qint64 id) {
  auto chat = std::make_unique<GroupIMViewController>();
  chat->roomInfo_ = stored(id);
  chat->resize(700, 600);
  chat->show();
  EXPECT_TRUE(testsupport::spinUntil([&] { return chat->configedForTesting() && !chat->pageReadPending(); }, kTimeout));
  return chat;
}

void say(GroupIMViewController& chat, const QString& text) {
  chat.textView->setFocus();
  QTest::keyClicks(chat.textView, text);
  QTest::keyClick(chat.textView, Qt::Key_Return);
}

// The stored row of the text, shown or cleared; null when there is none.
GroupChatPtr rowOf(const QString& text) {
  for (const GroupChatPtr& row : GroupChat::listAll())
    if (row->getMessageString() == text) return row;
  return nullptr;
}

// The chat's row of the text; null when the chat does not show it.
IMMessageUIModelPtr shownRow(const GroupIMViewController& chat, const QString& text) {
  for (const IMMessageUIModelPtr& row : chat.rows)
    if (row->tag && row->tag->getMessageString() == text) return row;
  return nullptr;
}

// Every person's message of the round is stored here, sent under the sender's anonymous name,
// and the open chat shows it under the sender's nickname.
void expectRound(qint64 id, const GroupIMViewController& chat, const std::function<QString(const QString&)>& textOf,
                 const QString& self) {
  for (const QString& person : kPeople) {
    SCOPED_TRACE(person.toStdString());
    const QString text = textOf(person);
    ASSERT_TRUE(testsupport::spinUntil([&] { return rowOf(text) && shownRow(chat, text); }, kTimeout))
        << qPrintable(self) << " does not show " << qPrintable(text);
    const QString anonymousName = anonymousNameOf(id, nicknameOf(person));
    EXPECT_EQ(rowOf(text)->sender, anonymousName);
    EXPECT_NE(rowOf(text)->sender, person) << "the account name reached " << qPrintable(self);
    if (person != self) {
      EXPECT_EQ(shownRow(chat, text)->senderDisplayName, nicknameOf(person));
    }
  }
}

// The stored rows of the round, by chat id.
QList<std::optional<qint64>> idsOf(const std::function<QString(const QString&)>& textOf) {
  QList<std::optional<qint64>> ids;
  for (const QString& person : kPeople)
    if (const GroupChatPtr row = rowOf(textOf(person))) ids.append(row->chatId());
  return ids;
}

// After the delete time: what is not yet as it should be, empty once the old rows are cleared
// here (hidden placeholders, out of the open chat) and the new round stays, shown.
QString notYetCleared(const GroupIMViewController& chat, const QList<std::optional<qint64>>& oldIds) {
  for (const std::optional<qint64>& id : oldIds) {
    const GroupChatPtr row = GroupChat::readEvenHide(id);
    if (!row) return QStringLiteral("old row %1 is gone").arg(id.value_or(-1));
    if (row->messageType != foundation::kTypeRemovedByTimer || row->show.value_or(1) != 0)
      return QStringLiteral("old row %1 of type %2, shown %3, server time %4")
          .arg(id.value_or(-1))
          .arg(row->messageType.value_or(-1))
          .arg(row->show.value_or(-1))
          .arg(row->server_time.value_or(-1), 0, 'f', 3);
  }
  for (const QString& person : kPeople) {
    if (shownRow(chat, oldText(person))) return QStringLiteral("the chat shows ") + oldText(person);
    const GroupChatPtr kept = rowOf(newText(person));
    if (!kept || kept->show.value_or(1) == 0) return QStringLiteral("lost ") + newText(person);
    if (!shownRow(chat, newText(person))) return QStringLiteral("the chat does not show ") + newText(person);
  }
  return {};
}

// Answers the question the view has up with its first button.
bool confirm(DNMRAlertBaseViewController& view) {
  PopupAlertViewController* alert = nullptr;
  testsupport::spinUntil(
      [&] {
        auto* window = qobject_cast<PopupAlertWindowController*>(view.alertWindowController());
        alert = window && window->isVisible() ? window->contentViewController() : nullptr;
        return alert != nullptr;
      },
      15000);
  if (!alert) return false;
  QTest::mouseClick(alert->yesButton(), Qt::LeftButton);
  return true;
}

QString readText(const Share& share, const QString& mark) {
  QFile file(share.marks + QLatin1Char('/') + mark);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A member's computer: the code that reached it (a link, or a scanned code's text) resolved by
// the service into the main window's join request, the join window it opens, and the join under
// the person's nickname. Answers the group id; 0 when the join did not happen.
qint64 joinFromCode(const QString& account, const std::function<void(BaseMessageViewController&)>& use) {
  QList<QVariantMap> requests;
  auto& center = platform::NotificationCenter::defaultCenter();
  const auto token = center.addObserver(chatlinks::kPopupJoinGroupNotification, QVariant(), nullptr,
                                        [&](const platform::Notification& n) { requests.append(n.userInfo); });
  BaseMessageViewController chat;
  use(chat);
  const bool asked = testsupport::spinUntil([&] { return !requests.isEmpty(); }, kTimeout);
  center.removeObserver(token);
  EXPECT_TRUE(asked) << qPrintable(account) << "'s code did not lead to the join window";
  if (!asked) return 0;
  EXPECT_FALSE(requests.first().contains(chatlinks::kJoinGroupKey)) << "the group is not stored yet";

  GroupJoinWindow window;
  window.open(requests.first(), nullptr);
  GroupJoinViewController* join = window.viewController();
  EXPECT_TRUE(join && join->isAnonymousGroup());
  if (!join) return 0;
  EXPECT_EQ(join->groupNameLabel->text(), kTitle);
  QTest::mouseClick(join->addButton, Qt::LeftButton);
  EXPECT_TRUE(join->joinContentView->isVisible()) << "an anonymous group asks for a nickname first";
  join->inputView->setFocus();
  QTest::keyClicks(join->inputView, nicknameOf(account));
  testsupport::saveSnapshot(window.windowController(), QStringLiteral("AnonymousGroupEndToEnd-%1-join").arg(account));
  const qint64 id = join->groupDataDict.value(QStringLiteral("creator")).toLongLong();
  QTest::mouseClick(join->confirmButton, Qt::LeftButton);
  EXPECT_TRUE(testsupport::spinUntil([&] { return stored(id) != nullptr; }, kTimeout))
      << qPrintable(account) << " did not join";
  return stored(id) ? id : 0;
}

// The part of a member's computer after joining: the group ready, the open chat, both rounds of
// messages and the clearing, each step marked for the others.
void memberConversation(const Share& share, const QString& account, qint64 id) {
  ASSERT_EQ(stored(id)->type, 1);
  EXPECT_FALSE(stored(id)->anonymous_name.isEmpty());
  EXPECT_NE(stored(id)->anonymous_name, account);
  share.mark(account + QStringLiteral("-joined"));
  ASSERT_TRUE(share.waitForMark(QStringLiteral("all-joined"), 180000));
  ASSERT_TRUE(reloadUntil(id, [&] { return readyToTalk(id); })) << qPrintable(account) << " has no key or members";
  std::unique_ptr<GroupIMViewController> chat = openChat(id);

  ASSERT_TRUE(share.waitForMark(QStringLiteral("say-old-") + account, 180000));
  say(*chat, oldText(account));
  ASSERT_TRUE(
      testsupport::spinUntil([&] { return rowOf(oldText(account)) && rowOf(oldText(account))->global_id; }, kTimeout));
  share.mark(account + QStringLiteral("-said-old"));
  ASSERT_NO_FATAL_FAILURE(expectRound(id, *chat, oldText, account));
  const QList<std::optional<qint64>> oldIds = idsOf(oldText);

  ASSERT_TRUE(share.waitForMark(QStringLiteral("say-new-") + account, 180000));
  say(*chat, newText(account));
  ASSERT_TRUE(
      testsupport::spinUntil([&] { return rowOf(newText(account)) && rowOf(newText(account))->global_id; }, kTimeout));
  share.mark(account + QStringLiteral("-said-new"));
  ASSERT_NO_FATAL_FAILURE(expectRound(id, *chat, newText, account));
  testsupport::saveSnapshot(chat.get(), QStringLiteral("AnonymousGroupEndToEnd-%1-chat").arg(account));
  share.mark(account + QStringLiteral("-heard"));

  // The new time reaches this computer with the group's data, which the chat reloads when the
  // person comes back to it.
  ASSERT_TRUE(share.waitForMark(QStringLiteral("delete-time"), 180000));
  EXPECT_TRUE(testsupport::spinUntil(
      [&] {
        if (stored(id)->sendToDeleteTime.value_or(0) != kDay) chat->selectedToRead();
        return notYetCleared(*chat, oldIds).isEmpty();
      },
      kTimeout))
      << qPrintable(account) << ": delete time " << stored(id)->sendToDeleteTime.value_or(-1) << ", "
      << qPrintable(notYetCleared(*chat, oldIds));
  EXPECT_EQ(stored(id)->sendToDeleteTime.value_or(0), kDay);
  testsupport::saveSnapshot(chat.get(), QStringLiteral("AnonymousGroupEndToEnd-%1-chat-cleared").arg(account));
  share.mark(account + QStringLiteral("-cleared"));

  EXPECT_TRUE(share.waitForMark(QStringLiteral("all-done"), 180000));
  chat.reset();
}

class AnonymousGroupEndToEnd : public remotee2e::RemoteControlConversation {
 protected:
  void TearDown() override {
    emulator->control("message.stampShift", {{"ms", 0}});
    RemoteControlConversation::TearDown();
  }

  // The wizard makes the group; its id.
  qint64 createInWizard() {
    AnonymousGroupCreateViewController wizard;
    bool closed = false;
    wizard.closeWindowCompletion = [&] { closed = true; };
    wizard.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&wizard));
    wizard.groupNameInput()->setFocus();
    QTest::keyClicks(wizard.groupNameInput(), kTitle);
    wizard.groupDescInput()->setFocus();
    QTest::keyClicks(wizard.groupDescInput(), QStringLiteral("after hours"));
    QTest::mouseClick(wizard.nextBtn(), Qt::LeftButton);
    wizard.nickNameInput()->setFocus();
    QTest::keyClicks(wizard.nickNameInput(), nicknameOf("alice"));
    testsupport::saveSnapshot(&wizard, QStringLiteral("AnonymousGroupEndToEnd-alice-wizard"));
    QTest::mouseClick(wizard.nextBtn(), Qt::LeftButton);
    EXPECT_FALSE(wizard.nextBtn()->isEnabled()) << "the create button is off while creating";
    EXPECT_TRUE(testsupport::spinUntil([&] { return closed; }, kTimeout)) << "the creation did not finish";
    for (const GroupInfoPtr& group : GroupInfo::listGroups())
      if (group->groupName == kTitle) return group->groupId.value_or(0);
    return 0;
  }

  void bothMarked(const QString& step) {
    for (const char* person : {"bob", "carol"})
      EXPECT_TRUE(share().waitForMark(QString::fromLatin1(person) + QLatin1Char('-') + step, 180000))
          << person << " missed " << qPrintable(step);
  }

  // Everybody says the round's text in turn, alice first; each waits for the one before.
  void round(const QString& phase, GroupIMViewController& chat, const std::function<QString(const QString&)>& textOf) {
    say(chat, textOf("alice"));
    ASSERT_TRUE(
        testsupport::spinUntil([&] { return rowOf(textOf("alice")) && rowOf(textOf("alice"))->global_id; }, kTimeout));
    for (const char* person : {"bob", "carol"}) {
      share().mark(QStringLiteral("say-%1-%2").arg(phase, QString::fromLatin1(person)));
      ASSERT_TRUE(share().waitForMark(QStringLiteral("%1-said-%2").arg(QString::fromLatin1(person), phase), 180000));
    }
  }
};

TEST_F(AnonymousGroupEndToEnd, MembersTalkUnderNicknamesAndTheDeleteTimeClearsEveryComputer) {
  QProcess* bobProcess = startPeer(QStringLiteral("AnonymousGroupPeer.Bob"));
  QProcess* carolProcess = startPeer(QStringLiteral("AnonymousGroupPeer.Carol"));

  const qint64 id = createInWizard();
  ASSERT_NE(id, 0) << "alice has no group " << qPrintable(kTitle);
  const QJsonObject room = emulator->control("chatroom.room", {{"id", id}}).toObject();
  EXPECT_EQ(room.value("root").toString(), QStringLiteral("alice"));
  EXPECT_EQ(room.value("members").toObject().value("alice").toObject().value("nickname").toString(),
            nicknameOf("alice"));
  EXPECT_EQ(stored(id)->type, 1);
  EXPECT_EQ(stored(id)->member_admin_level & anongroup::kQRCodeInviteBit, anongroup::kQRCodeInviteBit);

  // Her client takes the group's join token and her copy of the key with the group's data.
  ASSERT_TRUE(reloadUntil(id, [&] {
    return !stored(id)->qrCodeToken.isEmpty() && !stored(id)->getGroupEncrypt().isEmpty();
  })) << "alice has no join token or key";
  AnonymousGroupAddModel model;
  model.groupInfo = stored(id);
  QString invitation;
  bool answered = false;
  model.getGroupLinkWithCallback([&](const QString& text) {
    invitation = text;
    answered = true;
  });
  ASSERT_TRUE(testsupport::spinUntil([&] { return answered; }, kTimeout));
  const QStringList parts = invitation.split(QLatin1Char('\r'));
  ASSERT_EQ(parts.size(), 2) << qPrintable(invitation);
  ASSERT_TRUE(parts[1].contains(QStringLiteral("?k="))) << "the link is the short one";
  const QString qrPayload = AnonymousGroupAddModel::groupQRCodeString(stored(id)->qrCodeToken);
  ASSERT_FALSE(qrPayload.isEmpty());

  share().mark(QStringLiteral("link"), parts[1].toUtf8());
  ASSERT_TRUE(share().waitForMark(QStringLiteral("bob-joined"), 180000));
  share().mark(QStringLiteral("qr"), qrPayload.toUtf8());
  ASSERT_TRUE(share().waitForMark(QStringLiteral("carol-joined"), 180000));
  const QJsonObject members = emulator->control("chatroom.room", {{"id", id}}).toObject().value("members").toObject();
  for (const QString& person : kPeople)
    EXPECT_EQ(members.value(person).toObject().value("nickname").toString(), nicknameOf(person)) << qPrintable(person);
  share().mark(QStringLiteral("all-joined"));

  ASSERT_TRUE(reloadUntil(id, [&] { return readyToTalk(id); })) << "alice does not see both members";
  std::unique_ptr<GroupIMViewController> chat = openChat(id);

  // A first round stamped two days back, then one of now.
  emulator->control("message.stampShift", {{"ms", kOldShiftMs}});
  ASSERT_NO_FATAL_FAILURE(round(QStringLiteral("old"), *chat, oldText));
  ASSERT_NO_FATAL_FAILURE(expectRound(id, *chat, oldText, "alice"));
  const QList<std::optional<qint64>> oldIds = idsOf(oldText);
  emulator->control("message.stampShift", {{"ms", 0}});
  ASSERT_NO_FATAL_FAILURE(round(QStringLiteral("new"), *chat, newText));
  ASSERT_NO_FATAL_FAILURE(expectRound(id, *chat, newText, "alice"));
  testsupport::saveSnapshot(chat.get(), QStringLiteral("AnonymousGroupEndToEnd-alice-chat"));
  bothMarked(QStringLiteral("heard"));
  // What the service handed each member names the senders by their anonymous names only.
  const QString topic = QStringLiteral("anonymous/%1/MessageBox").arg(id);
  for (const QString& person : kPeople) {
    const QJsonArray box = emulator->control("message.box", {{"account", person}})
                               .toObject()
                               .value("topics")
                               .toObject()
                               .value(topic)
                               .toArray();
    QStringList senders, expected;
    for (const QJsonValue& entry : box) senders << entry.toObject().value("sender").toString();
    // Both rounds of the other two, in order; none of the member's own.
    for (const QString& round : {QStringLiteral("old"), QStringLiteral("new")}) {
      Q_UNUSED(round);
      for (const QString& other : kPeople)
        if (other != person) expected << anonymousNameOf(id, nicknameOf(other));
    }
    EXPECT_EQ(senders, expected) << qPrintable(person);
  }

  // One day on the auto-delete page.
  {
    AnonymousGroupDeleteTimeViewController page;
    page.setGroupInfo(stored(id));
    page.resize(420, 200);
    page.show();
    page.timeSelect(kDay);
    ASSERT_TRUE(confirm(page));
    const QString oneDay = page.timerStrings().value(static_cast<int>(page.timers().indexOf(kDay)));
    ASSERT_TRUE(testsupport::spinUntil([&] { return page.historyBtnLabel->text() == oneDay; }, kTimeout))
        << "the page shows " << qPrintable(page.historyBtnLabel->text());
    EXPECT_EQ(page.groupInfo()->sendToDeleteTime, kDay);
    testsupport::saveSnapshot(&page, QStringLiteral("AnonymousGroupEndToEnd-alice-delete-time"));
  }
  EXPECT_EQ(emulator->control("groups.state", {{"id", id}}).toObject().value("messageSurvivalLimit").toInteger(),
            kDay * 1000);
  EXPECT_TRUE(testsupport::spinUntil([&] { return notYetCleared(*chat, oldIds).isEmpty(); }, kTimeout))
      << "alice: " << qPrintable(notYetCleared(*chat, oldIds));
  testsupport::saveSnapshot(chat.get(), QStringLiteral("AnonymousGroupEndToEnd-alice-chat-cleared"));
  share().mark(QStringLiteral("delete-time"));
  bothMarked(QStringLiteral("cleared"));

  share().mark(QStringLiteral("all-done"));
  chat.reset();
  peertest::expectPassed(peertest::finishPeer(*bobProcess, 240000));
  peertest::expectPassed(peertest::finishPeer(*carolProcess, 240000));
}

// bob's computer: the invitation link, clicked in a chat.
TEST(AnonymousGroupPeer, Bob) {
  const Share share = Share::read(kShareVariable);
  if (share.deployment.isEmpty()) GTEST_SKIP() << "runs only as a child of the secret chat test";
  ASSERT_TRUE(remotee2e::bringUpChild(share, QStringLiteral("bob")));
  ASSERT_TRUE(share.waitForMark(QStringLiteral("link"), 180000));
  const QUrl link(readText(share, QStringLiteral("link")));
  const qint64 id = joinFromCode(QStringLiteral("bob"),
                                 [&](BaseMessageViewController& chat) { chat.openURLAndCheckBrisvaneDetect(link); });
  ASSERT_NE(id, 0);
  memberConversation(share, QStringLiteral("bob"), id);
  conversationtest::bringDown();
}

// carol's computer: the text of the group's QR code, as a scanned code gives it.
TEST(AnonymousGroupPeer, Carol) {
  const Share share = Share::read(kShareVariable);
  if (share.deployment.isEmpty()) GTEST_SKIP() << "runs only as a child of the secret chat test";
  ASSERT_TRUE(remotee2e::bringUpChild(share, QStringLiteral("carol")));
  ASSERT_TRUE(share.waitForMark(QStringLiteral("qr"), 180000));
  const QString scanned = readText(share, QStringLiteral("qr"));
  const std::optional<QJsonObject> payload = QRCodeManager::parseQRCodeString(scanned);
  ASSERT_TRUE(payload) << "the code's text is no payload of the service";
  const QString token = BaseMessageLinks::qrCodeTokenOf(*payload);
  ASSERT_FALSE(token.isEmpty());
  const qint64 id = joinFromCode(QStringLiteral("carol"), [&](BaseMessageViewController& chat) {
    chat.messageLinks().checkQRCodeToken(token, QUrl(scanned));
  });
  ASSERT_NE(id, 0);
  memberConversation(share, QStringLiteral("carol"), id);
  conversationtest::bringDown();
}

}  // namespace
