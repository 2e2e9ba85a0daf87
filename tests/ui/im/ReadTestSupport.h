#pragma once
// Fixture of the read-marking tests: the calls read marking makes of the engine are recorded,
// rows are built over stored records and put in the view, and the view is shown in a window of
// its own, as the content of a titled window, or inside a host window (as in the main window's
// pane, where the view is not the window's content).
#include <QTest>
#include <QWidget>
#include <mutex>

#include "IMViewTestSupport.h"
#include "core/database/records/Chat.h"
#include "platform/NetworkClock.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace readtest {

class ReadTest : public imtest::IMViewTest {
 protected:
  // One expiry report: its topic, the rows' ids and due dates when it was made.
  struct Batch {
    QString topic;
    QList<qint64> ids;
    QList<double> dueDates;
  };

  void SetUp() override {
    imtest::IMViewTest::SetUp();
    if (HasFatalFailure()) return;
    // A person room: its unread rows are the ones marking reads.
    roomId = addRoom(peerId, ChatRoom::kTypePerson);
    IMViewController::ReadCalls calls;
    calls.sendReadTimeToSender = [this](const QString& peer) { record(QStringLiteral("read ") + peer); };
    calls.checkUserRead = [this](const QString& peer) { record(QStringLiteral("check ") + peer); };
    calls.updateUserProfileRetainTopicMessage = [this](const QString& peer) {
      record(QStringLiteral("profile ") + peer);
    };
    calls.batchUpdateTTLWithTopic = [this](const QString& topic, const QList<ChatPtr>& rows) {
      Batch batch{topic, {}, {}};
      for (const ChatPtr& row : rows) {
        batch.ids << row->chatId().value_or(0);
        batch.dueDates << row->dueDate.value_or(0);
      }
      std::lock_guard lock(mutex_);
      batches_ << batch;
    };
    IMViewController::setReadCallsForTesting(calls);
  }
  void TearDown() override {
    testsupport::drain();
    view.reset();
    host.reset();
    titled.reset();
    other.reset();
    IMViewController::setReadCallsForTesting({});
    imtest::IMViewTest::TearDown();
  }

  void record(const QString& entry) {
    std::lock_guard lock(mutex_);
    calls_ << entry;
  }
  QStringList calls() {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  QList<Batch> batches() {
    std::lock_guard lock(mutex_);
    return batches_;
  }
  void forget() {
    std::lock_guard lock(mutex_);
    calls_.clear();
    batches_.clear();
  }

  static double now() { return platform::NetworkClock::sharedNetworkClock().now(); }

  // A stored message of the room with a read-to-delete time (0: an ordinary one).
  qint64 addRow(const QString& owner, qint64 readToDelete, std::optional<double> burnTime = std::nullopt,
                std::optional<double> dueDate = std::nullopt, int readCount = 1) {
    roomtest::Msg m;
    m.room = roomId;
    m.owner = owner;
    m.readCount = readCount;
    if (dueDate) m.dueDate = *dueDate;
    const qint64 id = addMessage(m);
    inDB([&](database::Connection& db) {
      EXPECT_TRUE(
          db.executeUpdate(QStringLiteral("UPDATE Message SET read_to_delete_second = ?, burn_time = ? WHERE id = ?"),
                           {readToDelete, burnTime ? QVariant(*burnTime) : QVariant(), id}));
    });
    return id;
  }
  // Rows over the stored records, oldest first, in the view and its table.
  void putRows(const QList<qint64>& ids) {
    // The view's own first page comes first, so it cannot replace these rows later.
    view->loadViewIfNeeded();
    ASSERT_TRUE(testsupport::spinUntil([&] { return !view->pageReadPending(); }));
    view->messages.clear();
    for (const qint64 id : ids) {
      const ChatPtr chat = Chat::read(id);
      ASSERT_TRUE(chat) << id;
      auto row = std::make_shared<IMMessageUIModel>(chat->sender, chat->sender, chat->time);
      row->tag = chat;
      view->messages.append(row);
    }
    view->tableView()->setDataSource(view.get());
    view->tableView()->reloadData();
  }
  ChatPtr recordOf(int row) const { return std::dynamic_pointer_cast<Chat>(view->messages.at(row)->tag); }
  // Every row of the view is on screen.
  void expectAllRowsOnScreen() {
    const IMTableRowRange range = view->tableView()->rowsInRect(view->tableView()->visibleRect());
    ASSERT_EQ(range.location, 0);
    ASSERT_EQ(range.length, view->messages.size()) << "the rows must fit the view for this test";
  }
  QVariant column(qint64 id, const char* name) { return messageColumn(id, name); }

  static void activate(QWidget* window) {
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  }
  // The view as a window of its own, shown and active.
  void showInOwnWindow() {
    view->show();
    activate(view.get());
    ASSERT_TRUE(testsupport::spinUntil([&] { return view->configedForTesting(); }));
  }
  // The view inside an active host window whose content it is not, shown once the host is active.
  void showInHost() {
    host = std::make_unique<QWidget>();
    host->resize(view->size());
    view->setParent(host.get());
    view->hide();
    host->show();
    activate(host.get());
    view->show();
    ASSERT_TRUE(testsupport::spinUntil([&] { return view->configedForTesting(); }));
  }
  // Another window takes the activation.
  void activateOther() {
    if (!other) {
      other = std::make_unique<QWidget>();
      other->resize(200, 200);
      other->show();
    }
    activate(other.get());
  }

  std::unique_ptr<QWidget> host;
  std::unique_ptr<CustomTittleWindowController> titled;
  std::unique_ptr<QWidget> other;

 private:
  std::mutex mutex_;
  QStringList calls_;
  QList<Batch> batches_;
};

}  // namespace readtest
