#pragma once
// Fixture of the group input tests: the group view shown over a small stored group, keys typed
// into its input with Qt Test, and every send the view hands the sending manager recorded.
#include <QApplication>
#include <QClipboard>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include "GroupViewTestSupport.h"
#include "core/settings/InAppSettingManager.h"
#include "platform/UserDefaults.h"
#include "ui/foundation/IMTextView.h"

namespace groupinputtest {

struct Sent {
  QString kind;  // "text", "edit" or "photo"
  QString text;
  QStringList mentions;
  std::optional<QJsonObject> style;
  std::shared_ptr<MessageProtocol> quote;
  GroupChatPtr edited;
  QSize imageSize;
};

class GroupInputTest : public grouptest::GroupViewTest {
 protected:
  void SetUp() override {
    grouptest::GroupViewTest::SetUp();
    if (HasFatalFailure()) return;
    clearEnterToSend();
    GroupIMViewController::SendCalls calls;
    calls.sendMessage = [this](const QString& text, qint64 groupId, const std::shared_ptr<MessageProtocol>& quote,
                               const QStringList& mentions, const std::optional<QJsonObject>& style,
                               std::function<void(bool)> onStored) {
      EXPECT_EQ(groupId, grouptest::kGroupId);
      sent.append(Sent{QStringLiteral("text"), text, mentions, style, quote, nullptr, {}});
      // Stored at once unless a test holds the answer back.
      if (holdStored)
        heldStored.append(std::move(onStored));
      else if (onStored)
        onStored(true);
    };
    calls.sendEditMessage = [this](const GroupChatPtr& edited, const GroupInfoPtr& group, const QString& text) {
      EXPECT_TRUE(group && group->groupId == grouptest::kGroupId);
      sent.append(Sent{QStringLiteral("edit"), text, {}, std::nullopt, nullptr, edited, {}});
    };
    calls.sendPhoto = [this](const QImage& image, qint64 groupId) {
      EXPECT_EQ(groupId, grouptest::kGroupId);
      sent.append(Sent{QStringLiteral("photo"), QString(), {}, std::nullopt, nullptr, nullptr, image.size()});
    };
    calls.sendTypingMsgToGroup = [this](const GroupInfoPtr&) { ++typingFrames; };
    GroupIMViewController::setSendCallsForTesting(calls);
  }
  void TearDown() override {
    grouptest::GroupViewTest::TearDown();
    GroupIMViewController::setSendCallsForTesting({});
    clearEnterToSend();
  }
  static void clearEnterToSend() {
    platform::UserDefaults::standard().removeObjectForKey(QString::fromLatin1(InAppSettingManager::kEnterToSend));
  }

  // The group with the account and these members ({account, display name}), user ids from 2 on.
  void addGroupWithMembers(const QList<std::pair<QString, QString>>& members, int type = 0) {
    if (!group()) addGroup(type);
    GroupInfoPtr g = group();
    const QString me = type == 1 ? g->anonymous_name : accountName;
    QJsonArray list{QJsonObject{{QStringLiteral("userName"), me},
                                {QStringLiteral("userId"), 1},
                                {QStringLiteral("displayName"), QStringLiteral("Me")}}};
    int id = 2;
    for (const auto& [account, display] : members)
      list.append(QJsonObject{{QStringLiteral("userName"), account},
                              {QStringLiteral("userId"), id++},
                              {QStringLiteral("displayName"), display}});
    g->memberList = QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
    g->memberCount = static_cast<int>(list.size());
    g->updateMemberList();
    inDB([&](database::Connection& db) { g->updateMemberCountWithDB(db); });
  }

  // The view shown, its input holding the keyboard.
  GroupIMViewController& shownInput(QSize size = QSize(700, 600)) {
    makeView(size);
    showView();
    view->activateWindow();
    view->textView->setFocus();
    return *view;
  }
  // Typed key by key; a line break goes in as pasted text (whatever Return would do).
  void type(const QString& text) {
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
      if (i > 0) view->textView->insertPlainText(QStringLiteral("\n"));
      QTest::keyClicks(view->textView, lines[i]);
    }
  }
  void key(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(view->textView, Qt::Key(k), modifiers);
  }
  void paste() { key(Qt::Key_V, Qt::ControlModifier); }
  void setCaret(int position) {
    QTextCursor cursor = view->textView->textCursor();
    cursor.setPosition(position);
    view->textView->setTextCursor(cursor);
  }
  int caret() const { return view->textView->textCursor().position(); }
  QStringList sentTexts() const {
    QStringList texts;
    for (const Sent& s : sent) texts << s.text;
    return texts;
  }

  QList<Sent> sent;
  // While set, the sends' stored answers wait here.
  bool holdStored = false;
  QList<std::function<void(bool)>> heldStored;
  int typingFrames = 0;
};

}  // namespace groupinputtest
