/*
 * Signs an account in, starts an emulator, seeds one kanban there and points a BoardCardModel at
 * the seeded card. The order in SetUp matters: the accounts must be known before the JWT is
 * issued, and the seed reply must be stored before the helpers that read ids from it are used.
 * Tests then drive the model and look at both sides: the lists its callbacks fill, and the
 * requests and state the emulator reports. TearDown drops the model before the emulator it talks
 * to.
 */
#pragma once
// Shared fixture of the card creation, attachment and checklist tests: a signed-in account on
// the service emulator with a seeded kanban (tests/core/kanban/fixtures/cardedit-kanban.json),
// and a card model whose callbacks are recorded.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <memory>

#include "RecordTestSupport.h"
#include "ServiceEmulator.h"
#include "TestSupport.h"
#include "core/api/DomainConfig.h"
#include "core/kanban/BoardCardModel.h"
#include "core/settings/AccountPreferenceManager.h"

namespace cardedittest {

// Given both to the emulator and to the account's stored preferences; the two must match for
// requests to be accepted as this account's.
inline const QString kToken = QStringLiteral("cardedit-login-token");
constexpr qint64 kUserId = 6101;
constexpr qint64 kPeerId = 6102;
constexpr qint64 kThirdId = 6103;

class CardEditTest : public recordtest::SignedInTest {
 protected:
  void SetUp() override {
    recordtest::SignedInTest::SetUp();
    if (HasFatalFailure()) return;
    emulator = std::make_unique<testsupport::ServiceEmulator>();
    ASSERT_TRUE(emulator->isRunning()) << emulator->problem().toStdString();
    // Comes after the emulator has started, and again in TearDown once it is gone, so that the
    // shared configuration does not go on with a domain that no longer answers.
    api::DomainConfig::instance().updateWebDomain();
    emulator->addAccount(accountName, kToken, kUserId);
    emulator->addAccount(QStringLiteral("cedar"), QStringLiteral("cedar-token"), kPeerId);
    emulator->addAccount(QStringLiteral("birch"), QStringLiteral("birch-token"), kThirdId);
    AccountPreferenceManager& prefs = AccountPreferenceManager::instance();
    prefs.setAccountKeyChainPassword(kToken, QString::fromLatin1(AccountPreferenceManager::kToken), accountName);
    prefs.setAccountID(kUserId, accountName);
    // The newer card service (renaming files) takes the account's JWT.
    const QString jwt = emulator->control(QStringLiteral("issueJwt"), {{"name", accountName}}).toString();
    ASSERT_FALSE(jwt.isEmpty());
    ASSERT_TRUE(prefs.API_setV5BackendJWTToken(jwt, accountName));

    QFile fixture(testsupport::sourcePath(QStringLiteral("tests/core/kanban/fixtures/cardedit-kanban.json")));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    QJsonObject seed = QJsonDocument::fromJson(fixture.readAll()).object();
    // insert() replaces whatever the fixture file has under these keys, which ties the kanban to
    // the account of this run.
    seed.insert(QStringLiteral("owner"), accountName);
    seed.insert(QStringLiteral("roomId"), roomId());
    seeded = emulator->control(QStringLiteral("board.seed"), seed).toObject();
    ASSERT_TRUE(seeded.contains(QStringLiteral("kanbanId")));

    // The kanban and the card are built by hand with little more than their ids, so no fetch has
    // to run before a test begins.
    auto kanban = std::make_shared<KanbanData>();
    kanban->kanbanId = seeded.value(QStringLiteral("kanbanId")).toInteger();
    kanban->roomId = roomId();
    kanban->title = QStringLiteral("Sprint");
    auto card = std::make_shared<CardData>();
    card->cardId = cardId();
    card->roomId = roomId();
    model = std::make_unique<BoardCardModel>();
    model->kanban = kanban;
    model->setCard(card);
    model->setErrorAlert([this](const QString& text) { errors.append(text); });
    model->setDataLoading([this](bool on) { loading.append(on); });
    model->creatingCard = [this](bool on) { creating.append(on); };
  }
  void TearDown() override {
    // Pending events are drained after the model is gone but while the emulator still runs, so
    // leftovers of a test end here and not in the next one.
    model.reset();
    testsupport::drain();
    emulator.reset();
    api::DomainConfig::instance().updateWebDomain();
    recordtest::SignedInTest::TearDown();
  }

  // The room of the seeded kanban: a one-to-one room of the account and cedar.
  static QString roomId() { return QStringLiteral("%1-%2").arg(kUserId).arg(kPeerId); }
  // An index outside the seeded lists yields 0 instead of failing, because QJsonArray::at() gives
  // an undefined value there. The other id helpers behave the same way.
  qint64 boardId(int index = 0) const {
    return seeded.value(QStringLiteral("boardIds")).toArray().at(index).toInteger();
  }
  qint64 tagId(int index) const { return seeded.value(QStringLiteral("tagIds")).toArray().at(index).toInteger(); }
  qint64 cardId() const { return seeded.value(QStringLiteral("cardIds")).toArray().at(0).toInteger(); }
  // itemIds is an array of arrays, one for each card; the first one belongs to the card that
  // cardId() names.
  qint64 itemId(int index) const {
    return seeded.value(QStringLiteral("itemIds")).toArray().at(0).toArray().at(index).toInteger();
  }

  // The JSON body (or, for GET and DELETE, the query) of the last request of a path prefix.
  QJsonObject lastBody(const QString& prefix) {
    const QJsonObject request = emulator->lastRequest(prefix);
    const QJsonValue json = request.value(QStringLiteral("json"));
    return json.isObject() ? json.toObject() : request.value(QStringLiteral("query")).toObject();
  }
  // With the tail "/all/simple" this gives "/message/v2/kanban/6101/all/simple".
  QString userPath(const QString& tail) const {
    return QStringLiteral("/message/v2/kanban/%1%2").arg(kUserId).arg(tail);
  }
  // The card as the service holds it now.
  QJsonObject serviceCard(qint64 id) {
    // Asks for the whole state on each call, so the answer is current. A card that is not there
    // gives an empty object.
    const QJsonArray cards = emulator->control(QStringLiteral("board.state")).toObject().value("cards").toArray();
    for (const QJsonValue& c : cards)
      if (c.toObject().value("cardId").toInteger() == id) return c.toObject();
    return {};
  }
  QJsonArray storageLog() { return emulator->control(QStringLiteral("storage.log")).toArray(); }
  // The loading state ended: the last report is false.
  bool loadingEnded() const { return !loading.isEmpty() && !loading.last(); }

  std::unique_ptr<testsupport::ServiceEmulator> emulator;
  QJsonObject seeded;
  std::unique_ptr<BoardCardModel> model;
  QStringList errors;
  QList<bool> loading;
  QList<bool> creating;
};

}  // namespace cardedittest
