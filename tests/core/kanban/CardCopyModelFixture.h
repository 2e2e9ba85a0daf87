#pragma once
// Alice signed in with her keyed database against the emulator, bob and carol as further
// accounts, kanbans seeded on the emulator, replies scripted from the copy-*.json and
// archive-*.json fixtures, and the title cache emptied. Shared by the copy and archive tests.
#include <gtest/gtest.h>

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "TestSupport.h"
#include "support/kanban/KanbanTestSupport.h"

namespace cardcopytest {

class KanbanModelTest : public kanbantest::AliceKanbanTest {
 protected:
  // A kanban on the emulator: {"owner", "roomId", "title", "boards", "cards", "viewers"} as
  // board.seed takes them; answers the ids made.
  QJsonObject seed(const QJsonObject& kanban) {
    return emulator->control(QStringLiteral("board.seed"), kanban).toObject();
  }
  static QJsonObject viewer(const QString& account, int editAuth = 1) {
    return {{"account", account}, {"editAuth", editAuth}};
  }
  // A fixture file, with each placeholder of `values` replaced by its text first.
  static QJsonDocument fixture(const QString& name, const QHash<QString, QString>& values = {}) {
    QFile file(testsupport::sourcePath(QStringLiteral("tests/core/kanban/fixtures/") + name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    QString text = QString::fromUtf8(file.readAll());
    for (auto it = values.begin(); it != values.end(); ++it) text.replace(it.key(), it.value());
    return QJsonDocument::fromJson(text.toUtf8());
  }
  // Holds the next reply of a path until release() names it.
  void hold(const QString& method, const QString& path, const QString& name) {
    emulator->respond({{"method", method}, {"path", path}, {"hold", name}});
  }
  void release(const QString& name) { emulator->control(QStringLiteral("release"), {{"name", name}}); }
  void refuseNext(const QString& op, int status) {
    emulator->control(QStringLiteral("board.refuseNext"), {{"op", op}, {"status", status}});
  }
  // The emulator's cards.
  QJsonArray cards() {
    return emulator->control(QStringLiteral("board.state")).toObject().value(QStringLiteral("cards")).toArray();
  }
  QJsonObject cardById(qint64 cardId) {
    for (const QJsonValue& card : cards())
      if (card.toObject().value(QStringLiteral("cardId")).toInteger() == cardId) return card.toObject();
    return {};
  }
  QJsonArray cardsOfKanban(qint64 kanbanId) {
    QJsonArray out;
    for (const QJsonValue& card : cards())
      if (card.toObject().value(QStringLiteral("kanbanId")).toInteger() == kanbanId) out << card;
    return out;
  }
  static QList<qint64> ids(const QJsonValue& list) {
    QList<qint64> out;
    for (const QJsonValue& id : list.toArray()) out << id.toInteger();
    return out;
  }
};

}  // namespace cardcopytest
