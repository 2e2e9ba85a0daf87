#pragma once
// What the one-to-one and group control tests check alike: the outcome a control reports, the
// text stored for a row, and an edit that failed leaving the row as it was.
#include <gtest/gtest.h>

#include <QJsonObject>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "TestSupport.h"
#include "core/database/records/MessageProtocol.h"

namespace controltest {

// What a control reported to its caller: -1 nothing yet, 0 failed, 1 published.
struct Reported {
  std::shared_ptr<std::atomic<int>> value = std::make_shared<std::atomic<int>>(-1);
  std::function<void(bool published)> completion() const {
    auto target = value;
    return [target](bool published) { target->store(published ? 1 : 0); };
  }
  bool wait() const {
    return testsupport::spinUntil([&] { return value->load() >= 0; }, 60000);
  }
  int get() const { return value->load(); }
};

// The "msg" of the row as stored now; null when it is gone.
template <class Row>
QString storedMsg(const std::shared_ptr<Row>& row) {
  const std::shared_ptr<Row> stored = Row::read(row->chatId().value_or(0));
  return stored ? stored->txtDict().value_or(QJsonObject()).value("msg").toString() : QString();
}

// Whether a log line holds the text; never for a null text.
inline bool anyLineContains(const QStringList& lines, const char* text) {
  if (!text) return false;
  for (const QString& line : lines)
    if (line.contains(QString::fromUtf8(text))) return true;
  return false;
}

// The service refuses every message sent from now on, until its responses are cleared.
template <class Emulator>
void refuseEveryMessage(Emulator& emulator) {
  emulator.respond(
      {{"prefix", "/message/send_message/"}, {"times", -1}, {"status", 503}, {"json", QJsonObject{{"status", 0}}}});
}

// A failed edit changes nothing: the stored row and the caller's keep their text, and the
// interface was not asked to show the row again (updatedIds: the rows it was asked for).
template <class Row>
void expectEditNotApplied(const std::shared_ptr<Row>& row, const QString& before, const QList<qint64>& updatedIds) {
  const std::shared_ptr<Row> stored = Row::read(row->chatId().value_or(0));
  ASSERT_TRUE(stored) << "a failed edit never removes the message";
  EXPECT_EQ(stored->text(), before);
  EXPECT_NE(stored->edited, 1);
  EXPECT_EQ(row->text(), before);
  EXPECT_FALSE(updatedIds.contains(*row->chatId()));
}

// An edit sent while the service refuses every message is reported failed and leaves the stored
// text; sent again once the service answers, it is published and changes it. setWait sets the
// manager's confirmation wait, send(text, completion) sends the edit of row.
template <class Row, class Emulator>
void expectAFailedEditCanBeSentAgain(Emulator& emulator, const std::shared_ptr<Row>& row,
                                     const std::function<void(std::optional<double>)>& setWait,
                                     const std::function<void(const QString&, std::function<void(bool)>)>& send) {
  const QString before = storedMsg(row);
  ASSERT_FALSE(before.isEmpty()) << "the row is stored with a text";
  setWait(2);
  refuseEveryMessage(emulator);
  Reported first;
  send(QStringLiteral("final"), first.completion());
  ASSERT_TRUE(first.wait());
  EXPECT_EQ(first.get(), 0);
  EXPECT_EQ(storedMsg(row), before);

  // The service answers again; the user sends the same edit once more.
  emulator.control("clearResponses");
  setWait(std::nullopt);
  Reported second;
  send(QStringLiteral("final"), second.completion());
  ASSERT_TRUE(second.wait());
  EXPECT_EQ(second.get(), 1);
  EXPECT_EQ(storedMsg(row), "final");
}

}  // namespace controltest
