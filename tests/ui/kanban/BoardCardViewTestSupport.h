#pragma once
// The card window's content against a signed-in account: the kanban, the card and its activity
// built from fixture JSON through the records' readers (off the GUI thread, as the models do),
// and a recorder of the view's events and delegate calls.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <future>

#include "EngineTestSupport.h"
#include "NetworkDrain.h"
#include "TestSupport.h"
#include "core/kanban/BoardActivityLog.h"
#include "core/kanban/CardData.h"
#include "core/kanban/KanbanData.h"
#include "core/session/LoginManager.h"
#include "ui/kanban/BoardCardView.h"

namespace cardviewtest {

inline QJsonObject fixture() {
  QFile file(QStringLiteral(DNMR_SOURCE_DIR "/tests/ui/kanban/fixtures/card-window.json"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QJsonDocument::fromJson(file.readAll()).object();
}

// What the view sent: event codes with their values, and the delegate's calls.
struct Recorder : BoardCardViewDelegate {
  QList<std::pair<int, QVariant>> events;
  QStringList titles;
  QStringList calls;
  void attach(BoardCardView& view) {
    view.delegate = this;
    view.uiHandler = [this](int code, const QVariant& value) { events.append({code, value}); };
  }
  QList<int> codes() const {
    QList<int> out;
    for (const auto& [code, value] : events) out << code;
    return out;
  }
  void setCardCoverWithApi(const QString& id) override { calls << QStringLiteral("cover:") + id; }
  void removeCardCoverWithApi() override { calls << QStringLiteral("uncover"); }
  void updateWindowTitleDelegate(const QString& title) override { titles << title; }
  void checklistDidchange(const CardTodoPtr&, bool) override { calls << QStringLiteral("checked"); }
  void deleteTodo(const CardTodoPtr&) override { calls << QStringLiteral("deleteTodo"); }
  void createNewTodo(const QString& title) override { calls << QStringLiteral("createTodo:") + title; }
  void editTodo(const CardTodoPtr&, const QString&) override { calls << QStringLiteral("editTodo"); }
  void setTodoPosition(const CardTodoPtr&, double) override { calls << QStringLiteral("todoPosition"); }
  void openImageWithArray(const QList<CardFileDataPtr>&, int) override { calls << QStringLiteral("gallery"); }
};

class BoardCardViewTest : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(LoginManager::instance().setLoginDisplayName(QStringLiteral("Alice A")));
    me = LoginManager::instance().user_id();
  }
  void TearDown() override {
    EXPECT_TRUE(testsupport::drainWithNetwork());
    EngineTest::TearDown();
  }

  // The fixture's kanban in a one-to-one room of the signed-in user and `other`, or in `roomId`.
  KanbanDataPtr kanban(const QString& roomId = {}, const QJsonArray& viewers = {}) const {
    QJsonObject data = fixture().value(QStringLiteral("kanban")).toObject();
    data.insert(QStringLiteral("roomId"), roomId.isEmpty() ? QStringLiteral("%1-%2").arg(me).arg(me + 1000) : roomId);
    if (!viewers.isEmpty()) data.insert(QStringLiteral("viewer"), viewers);
    auto built = std::async(std::launch::async, [data] {
      KanbanDataPtr made = KanbanData::initWithData(data);
      made->displayTitle = made->title;
      return made;
    });
    return built.get();
  }
  // The contact the card page resolves for another author.
  static ContactPtr colleague(const QString& account) {
    auto contact = std::make_shared<Contact>();
    contact->accountName = account;
    contact->setSearchKey(QStringLiteral("Bob Brown"));
    return contact;
  }
  // The fixture's card, changed by `edit` before it is read.
  static CardDataPtr card(const std::function<void(QJsonObject&)>& edit = {}) {
    QJsonObject data = fixture().value(QStringLiteral("card")).toObject();
    if (edit) edit(data);
    auto built = std::async(std::launch::async, [data] { return CardData::initWithData(data); });
    CardDataPtr made = built.get();
    made->boardTitle = QStringLiteral("Doing");
    // The card page marks the signed-in user's own comments.
    for (const CardReplyPtr& reply : made->replys) {
      reply->isSelfReply = reply->creatorName == QLatin1String("alice");
      if (!reply->isSelfReply) reply->contact = colleague(reply->creatorName);
    }
    return made;
  }
  static QList<BoardActivityLogPtr> logs() {
    QList<BoardActivityLogPtr> out;
    for (const auto& value : fixture().value(QStringLiteral("logs")).toArray()) {
      BoardActivityLogPtr log = BoardActivityLog::initWithDict(value.toObject());
      log->showForCardLog = true;
      log->isSelfLog = log->userName == QLatin1String("alice");
      if (!log->isSelfLog) log->contact = colleague(log->userName);
      out << log;
    }
    return out;
  }
  // A view 900 × 640 with a kanban, shown, as the card window holds it.
  void show(BoardCardView& view, int height = 640) {
    view.resize(900, height);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    view.updateMainCellViewWidth();
  }

  qint64 me = -1;
};

}  // namespace cardviewtest
