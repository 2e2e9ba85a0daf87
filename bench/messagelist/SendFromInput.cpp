/*
 * Times one send in two ways, from a synthetic Return key press to the painted row. SendFromInput
 * drives the program's chat view and turns the event loop until PaintShowing has seen the table
 * paint with the new row at the bottom. BareSend has to be opened first; it then inserts into its
 * own database copy and paints the list into an image from inside the key handler. Both fill the
 * input and let events run before the clock starts, and both answer nullopt with error() set when
 * a send fails.
 */
#include "SendFromInput.h"

#include <sqlite3.h>

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTimer>
#include <functional>

// Under callgrind (--instr-atstart=no), only the timed part of each send is counted: the
// program's, or the bare side's with DNMR_BENCH_PROFILE=bare.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
// The condition lets one side through per process: with DNMR_BENCH_PROFILE=bare, START(true)
// switches counting on and START(false) does nothing.
#define DNMR_PROFILE_START(bareSide) \
  if (profilesBare() == (bareSide)) CALLGRIND_START_INSTRUMENTATION
#define DNMR_PROFILE_STOP(bareSide) \
  if (profilesBare() == (bareSide)) CALLGRIND_STOP_INSTRUMENTATION
#else
#define DNMR_PROFILE_START(bareSide)
#define DNMR_PROFILE_STOP(bareSide)
#endif

#include "../database/Statements.h"
#include "BareMessageList.h"
#include "OpenChat.h"
#include "PaintShowing.h"
#include "core/database/records/Chat.h"
#include "ui/chat/IMTableView.h"
#include "ui/foundation/IMTextView.h"
#include "ui/im/IMViewController.h"

namespace bench {

namespace {

constexpr int kSendTimeoutMs = 30000;

// Read from the environment once and kept. Without the callgrind header the macros expand to
// nothing and leave this uncalled, hence maybe_unused.
[[maybe_unused]] bool profilesBare() {
  static const bool bare = qEnvironmentVariable("DNMR_BENCH_PROFILE") == QLatin1String("bare");
  return bare;
}

void pressReturn(QWidget* target) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  // sendEvent delivers directly, so the key handler has run to its end before the release is made.
  QCoreApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  QCoreApplication::sendEvent(target, &release);
}

// The GUI thread's events, woken by each one, until `done` answers true.
bool spinUntil(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer elapsed;
  elapsed.start();
  // The timer has no slot. It only wakes WaitForMoreEvents, which could otherwise block on a quiet
  // queue and leave both done() and the timeout unasked.
  QTimer tick;
  tick.setTimerType(Qt::PreciseTimer);
  tick.start(1);
  while (!done()) {
    if (elapsed.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  return true;
}

// A null row, or one whose tag is not a Chat, gives an empty string.
QString rowText(const IMMessageUIModelPtr& row) {
  const ChatPtr record = row ? std::dynamic_pointer_cast<Chat>(row->tag) : nullptr;
  return record ? record->getMessageString() : QString();
}

// The bare input: Return hands the text over instead of breaking the line.
class BareInput : public QPlainTextEdit {
 public:
  std::function<void()> onReturn;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && onReturn) {
      onReturn();
      return;
    }
    QPlainTextEdit::keyPressEvent(event);
  }
};

}  // namespace

std::optional<double> SendFromInput::sendOnce(const QString& text) {
  IMTextView* input = chat_.textView;
  if (!input) {
    error_ = QStringLiteral("the chat view has no input");
    return std::nullopt;
  }
  // Setting the text, the cursor and the focus causes events of its own; they are processed here
  // so that they stay out of the timed part.
  input->setPlainText(text);
  input->moveCursor(QTextCursor::End);
  input->setFocus();
  QCoreApplication::processEvents();
  const qsizetype before = chat_.messages.size();
  // The model and the table both have to have caught up. With 20 rows before, this needs at least
  // 21 messages, the last one with the sent text, as many table rows as messages, and the table at
  // its bottom.
  const auto rowIn = [&] {
    return chat_.messages.size() > before && rowText(chat_.messages.last()) == text &&
           chat_.tableView()->numberOfRows() == chat_.messages.size() && chat_.tableView()->isAtBottom();
  };
  // The send ends at the loop's first paint of the table with the sent row in it.
  PaintShowing painted([this]() -> QWidget* { return chat_.tableView()->viewport(); }, rowIn);
  QElapsedTimer timer;
  DNMR_PROFILE_START(false);
  timer.start();
  pressReturn(input);
  // painted() stays true once set, so rowIn() is asked again in case the rows or the scroll
  // position changed after that paint.
  const bool shown = spinUntil([&] { return painted.painted(); }, kSendTimeoutMs) && rowIn();
  // Taken before the checks below, so waiting for the input to empty does not count.
  const double seconds = timer.nsecsElapsed() / 1e9;
  DNMR_PROFILE_STOP(false);
  if (!shown) {
    error_ = QStringLiteral("the sent text's row did not come within %1 s (rows %2 -> %3)")
                 .arg(kSendTimeoutMs / 1000)
                 .arg(before)
                 .arg(chat_.messages.size());
    return std::nullopt;
  }
  // The input is emptied by the send's own step, which may come after the row's first paint.
  if (!spinUntil([&] { return input->toPlainText().isEmpty(); }, kSendTimeoutMs)) {
    error_ = QStringLiteral("the input still holds the sent text");
    return std::nullopt;
  }
  if (!chat_.tableView()->isAtBottom()) {
    error_ = QStringLiteral("the sent row is not on screen");
    return std::nullopt;
  }
  return seconds;
}

BareSend::~BareSend() {
  // Also runs after an open() that failed or was never called: deleting, finalizing and closing
  // null do nothing, and copy_ is empty until a copy was begun. The files go last, once the
  // connection has let go of them.
  delete edit_;
  sqlite3_finalize(insert_);
  sqlite3_close_v2(db_);
  if (!copy_.isEmpty())
    for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(copy_ + QLatin1String(suffix));
}

bool BareSend::open(const QString& path, const QByteArray& passPhrase, qint64 roomId, const QString& account) {
  roomId_ = roomId;
  account_ = account;
  // A file of its own: a commit to the program's file would make the program's connections drop
  // their page caches before its next send. The copy is taken while nothing writes (the main
  // file and its log together are the same database).
  OpenChat::settle(60000);
  copy_ = path + QStringLiteral(".bare-send");
  // QFile::copy does not overwrite, so files left by an earlier run would make the copy fail; an
  // old log must not be paired with the new main file either.
  for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(copy_ + QLatin1String(suffix));
  if (!QFile::copy(path, copy_) || (QFile::exists(path + QStringLiteral("-wal")) &&
                                    !QFile::copy(path + QStringLiteral("-wal"), copy_ + QStringLiteral("-wal")))) {
    error_ = QStringLiteral("could not copy the account's database for the bare side");
    return false;
  }
  // The key has to be set before the first statement touches the file, and the prepare is the
  // first step here that reads the encrypted schema. The chain stops at the first failure, whose
  // message the handle then holds.
  if (sqlite3_open_v2(copy_.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
      sqlite3_key(db_, passPhrase.constData(), static_cast<int>(passPhrase.size())) != SQLITE_OK ||
      sqlite3_busy_timeout(db_, 5000) != SQLITE_OK ||
      sqlite3_prepare_v2(db_, sql::kInsertChat, -1, &insert_, nullptr) != SQLITE_OK) {
    error_ = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("open failed");
    return false;
  }
  auto* edit = new BareInput;
  edit_ = edit;
  edit_->resize(width_, 60);
  edit_->show();
  return true;
}

std::optional<double> BareSend::sendOnce(const QString& text) {
  auto* edit = static_cast<BareInput*>(edit_);
  QImage screen(width_, height_, QImage::Format_ARGB32_Premultiplied);
  bool stored = true;
  // The handler refers to this call's locals, so it is valid only until sendOnce returns; each
  // call installs a new one before it presses Return.
  edit->onReturn = [&] {
    const QString typed = edit->toPlainText();
    const QByteArray payload =
        QJsonDocument(QJsonObject{{QStringLiteral("msg"), typed}}).toJson(QJsonDocument::Compact);
    const QByteArray owner = account_.toUtf8();
    const double now = QDateTime::currentMSecsSinceEpoch() / 1000.0;
    // The numbers follow the parameter order of sql::kInsertChat. Parameters 8 and 9 are not bound
    // and so go in as NULL.
    sqlite3_bind_int(insert_, 1, 0);
    sqlite3_bind_int(insert_, 2, 0);
    sqlite3_bind_text(insert_, 3, owner.constData(), static_cast<int>(owner.size()), SQLITE_TRANSIENT);
    sqlite3_bind_blob(insert_, 4, payload.constData(), static_cast<int>(payload.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(insert_, 5, roomId_);
    sqlite3_bind_double(insert_, 6, now);
    sqlite3_bind_int(insert_, 7, 0);
    sqlite3_bind_int(insert_, 10, 1);
    stored = sqlite3_step(insert_) == SQLITE_DONE;
    // A stepped statement has to be reset before it can be bound and run again for the next send.
    sqlite3_reset(insert_);
    sqlite3_clear_bindings(insert_);
    edit->clear();
    BarePageRow row;
    // Belongs to the insert just made because this connection does no other inserting.
    row.id = sqlite3_last_insert_rowid(db_);
    row.owner = account_;
    row.text = typed;
    // The order matters: the row has to be in the list before the scroll can reach it, and the
    // scroll has to come before the paint for the image to show it.
    list_.addNewest(row);
    list_.scrollToEnd();
    list_.paint(screen);
  };
  edit->setPlainText(text);
  edit->moveCursor(QTextCursor::End);
  QCoreApplication::processEvents();
  QElapsedTimer timer;
  DNMR_PROFILE_START(true);
  timer.start();
  pressReturn(edit);
  // The insert and the list's paint are already done, inside pressReturn. What remains is the
  // emptied input: its posted events, then a repaint that draws at once, so its cost is timed too.
  QCoreApplication::sendPostedEvents();
  edit->repaint();
  const double seconds = timer.nsecsElapsed() / 1e9;
  DNMR_PROFILE_STOP(true);
  if (!stored) {
    error_ = QString::fromUtf8(sqlite3_errmsg(db_));
    return std::nullopt;
  }
  return seconds;
}

}  // namespace bench
