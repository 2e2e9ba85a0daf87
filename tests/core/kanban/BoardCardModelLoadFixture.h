#pragma once
// Fixture of the card model tests: alice signed in against the emulator (bob and carol exist
// there too), kanbans seeded on the service, local contacts, rooms and groups for the titles and
// member lists, and a model whose callbacks record what reached the window and on which thread.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>

#include "EngineTestSupport.h"
#include "NetworkDrain.h"
#include "TestSupport.h"
#include "core/api/calls/BoardCalls.h"
#include "core/foundation/BundleEx.h"
#include "core/groups/GroupInfo.h"
#include "core/kanban/BoardActivityLog.h"
#include "core/kanban/BoardCardModel.h"
#include "core/kanban/KanbanTitleCache.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"

namespace cardmodeltest {

class BoardCardModelTest : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (HasFatalFailure()) return;
    addAccount(QStringLiteral("carol"));
    ASSERT_TRUE(LoginManager::instance().setLoginDisplayName(QStringLiteral("Alice A")));
    makeModel();
  }
  void TearDown() override {
    EXPECT_TRUE(testsupport::drainWithNetwork());
    model.reset();
    EngineTest::TearDown();
  }

  void makeModel() {
    model = std::make_unique<BoardCardModel>();
    model->setDataLoading([this](bool on) {
      onGui();
      loading << on;
    });
    model->updateKanbanData = [this](const KanbanDataPtr& k) {
      onGui();
      kanbans << k;
    };
    model->updateCardDetail = [this](const CardDataPtr& c, bool scroll) {
      onGui();
      details << Detail{c, scroll, qsizetype(model->dataSource.size()), model->card == c};
    };
    model->updateLog = [this](const QList<BoardActivityLogPtr>& list) {
      onGui();
      logs << list;
    };
    model->cardNotFound = [this] {
      onGui();
      ++notFound;
    };
  }
  // Every result reaches the window on the GUI thread.
  void onGui() { offGui += QThread::currentThread() != qApp->thread() ? 1 : 0; }

  static qint64 me() { return LoginManager::instance().user_id(); }
  static qint64 idOf(const QString& account) { return AccountPreferenceManager::instance().getAccountID(account); }
  static QString pair(const QString& a, const QString& b) { return QStringLiteral("%1-%2").arg(idOf(a)).arg(idOf(b)); }
  static QString path(const QString& tail) { return QStringLiteral("/message/v2/kanban/%1/%2").arg(me()).arg(tail); }

  // A kanban on the service: {kanbanId, boardIds, cardIds, replyIds}.
  QJsonObject seed(const QJsonObject& spec) { return emulator->control("board.seed", spec).toObject(); }
  static qint64 at(const QJsonObject& ids, const char* key, int i = 0) {
    return ids.value(QLatin1String(key)).toArray().at(i).toInteger();
  }

  // A contact row of alice's database, with its user id.
  static ContactPtr storedContact(const QString& name, const QString& display, std::optional<qint64> userId) {
    auto contact = std::make_shared<Contact>();
    contact->accountName = name;
    contact->displayName = display;
    contact->setSearchKey(display);
    contact->userId = userId;
    contact->isFriend = true;
    EXPECT_TRUE(contact->create());
    return Contact::readByAccountName(name);
  }
  // The one-to-one room of a stored contact.
  static void storedRoom(const ContactPtr& contact) {
    auto room = std::make_shared<ChatRoom>();
    room->contactId = contact->contactId();
    room->type = ChatRoom::kTypePerson;
    EXPECT_TRUE(room->create());
  }
  // A group of alice's database with members {"userName", "userId"?}.
  static void storedGroup(qint64 id, const QString& name, const QJsonArray& members) {
    auto group = std::make_shared<GroupInfo>();
    group->groupId = id;
    group->groupName = name;
    group->memberList = QString::fromUtf8(QJsonDocument(members).toJson(QJsonDocument::Compact));
    group->relation = 1;
    EXPECT_TRUE(group->create());
  }
  static QJsonObject member(const QString& name, std::optional<qint64> userId = std::nullopt) {
    QJsonObject entry{{"userName", name}};
    if (userId) entry.insert("userId", *userId);
    return entry;
  }
  static void cacheTitle(const QString& roomId, const QString& title) {
    kanban::TitleCache cache = kanban::readTitleCache(QStringLiteral("alice"));
    cache.insert(roomId, {title, QDateTime::currentDateTimeUtc()});
    ASSERT_TRUE(kanban::writeTitleCache(QStringLiteral("alice"), cache));
  }
  static QString localizedKanban() { return foundation::localized(QStringLiteral("Kanban")); }

  // Loads the kanban of the room as the window does; null when none came.
  KanbanDataPtr loadKanban(const QString& roomId) {
    const qsizetype before = kanbans.size();
    model->getKanbanInfoWithRoomId(roomId);
    if (!testsupport::spinUntil([&] { return kanbans.size() > before; }, 15000)) {
      ADD_FAILURE() << "no kanban for " << roomId.toStdString() << ": "
                    << QJsonDocument(emulator->requests(path("info"))).toJson().toStdString();
      return nullptr;
    }
    return kanbans.last();
  }
  // Loads the card's detail; the card that reached the window, or null.
  CardDataPtr loadDetail(qint64 cardId, bool scroll = false) {
    const qsizetype before = details.size();
    model->getCardDetailWithKanbanId(model->kanban ? model->kanban->kanbanId : std::nullopt, cardId,
                                     model->kanban ? model->kanban->roomId : QString(), scroll);
    if (!testsupport::spinUntil([&] { return details.size() > before; }, 15000)) return nullptr;
    return details.last().card;
  }
  // The first activity page, as the window asks it after the detail.
  void loadLog() {
    const qsizetype before = logs.size();
    model->getBaseLog();
    ASSERT_TRUE(testsupport::spinUntil([&] { return logs.size() > before && !model->loadingActivityData; }, 15000));
  }
  // Opens the card of a seeded kanban: the kanban, its detail and its first activity page.
  void open(const QString& roomId, qint64 cardId) {
    ASSERT_TRUE(loadKanban(roomId));
    ASSERT_TRUE(loadDetail(cardId));
    ASSERT_TRUE(testsupport::drainWithNetwork());
  }

  // A call made as another account, waited for; its reply object.
  QJsonObject as(const QString& account,
                 const std::function<void(const QVariant& userId, const QString& token, api::DataCompletion)>& call) {
    const apitest::CallResult result =
        run([&](api::DataCompletion done) { call(QVariant(idOf(account)), tokenOf(account), std::move(done)); });
    return result.data.object();
  }
  // A comment as the account; the reply's status.
  int comment(const QString& account, qint64 kanbanId, qint64 cardId, const QString& text) {
    const QJsonObject reply = as(account, [&](const QVariant& uid, const QString& token, api::DataCompletion done) {
      api::BoardCalls::instance().board_createCardReplyWithUserID(uid, account, token, kanbanId, cardId, text,
                                                                  std::move(done));
    });
    return reply.value("status").toInt();
  }
  void archive(const QString& account, qint64 kanbanId, qint64 cardId, bool on) {
    const QJsonObject reply = as(account, [&](const QVariant& uid, const QString& token, api::DataCompletion done) {
      if (on)
        api::BoardCalls::instance().board_archiveCardViewersWithUserID(uid, account, token, kanbanId, cardId,
                                                                       std::move(done));
      else
        api::BoardCalls::instance().board_unArchiveCardViewersWithUserID(uid, account, token, kanbanId, cardId,
                                                                         std::move(done));
    });
    ASSERT_EQ(reply.value("status").toInt(), 1);
  }

  static QStringList names(const QList<ContactPtr>& contacts) {
    QStringList out;
    for (const ContactPtr& c : contacts) out << (c ? c->accountName : QStringLiteral("<null>"));
    return out;
  }
  static QList<qint64> logIds(const QList<BoardActivityLogPtr>& list) {
    QList<qint64> ids;
    for (const BoardActivityLogPtr& entry : list) ids << entry->logId.value_or(-1);
    return ids;
  }

  struct Detail {
    CardDataPtr card;
    bool scroll = false;
    qsizetype dataSourceSize = 0;  // the activity list when the window was told
    bool published = false;        // the model held the card when the window was told
  };

  std::unique_ptr<BoardCardModel> model;
  QList<bool> loading;
  QList<KanbanDataPtr> kanbans;
  QList<Detail> details;
  QList<QList<BoardActivityLogPtr>> logs;
  int notFound = 0;
  int offGui = 0;
};

}  // namespace cardmodeltest
