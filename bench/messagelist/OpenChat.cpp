/*
 * Drives the real main window through opening one conversation and times it from the click to the
 * painted page. prepare has to succeed first: it builds the window, waits for the chat list and
 * badges, and finds the conversation's row. Each openOnce then clears the right pane, finds the
 * row again, clicks it, spins the event loop until the page is painted, and compares the rows with
 * the bare reader's. The row index found by the scroll step is what the click uses, so the two run
 * back to back. A step that fails leaves its reason in error_.
 */
#include "OpenChat.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QScrollBar>
#include <algorithm>
#include <vector>

#include "../common/EventWaits.h"
#include "BareMessageList.h"
#include "PaintShowing.h"
#include "core/chatlist/ChatListRow.h"
#include "platform/DispatchQueue.h"
#include "ui/chat/IMTableView.h"
#include "ui/chatlist/ChatListEventTableView.h"
#include "ui/chatlist/ChatListModel.h"
#include "ui/chatlist/ChatListViewController.h"
#include "ui/im/IMViewController.h"
#include "ui/main/MainViewController.h"
#include "ui/shell/MainWindowController.h"

namespace bench {

namespace {

// The whole list of the full form's 10,000 rooms and its badges come within this on a loaded
// machine; an open that takes longer has gone wrong.
constexpr int kPrepareTimeoutMs = 180000;
constexpr int kOpenTimeoutMs = 60000;
constexpr int kSettleTimeoutMs = 60000;

}  // namespace

OpenChat::OpenChat(QString account, qint64 roomId, int width, int height)
    : account_(std::move(account)), roomId_(roomId), width_(width), height_(height) {}

OpenChat::~OpenChat() {
  // The window goes before the wait, so that the work its teardown leaves behind is waited for as
  // well.
  window_.reset();
  // The list's and the view's reads finish before the account's database is closed.
  settle(kSettleTimeoutMs);
}

bool OpenChat::spinUntil(const std::function<bool()>& done, int timeoutMs, double* longestStep) {
  return benchwait::spinUntil(done, timeoutMs, longestStep);
}

bool OpenChat::settle(int timeoutMs) {
  return benchwait::settle(timeoutMs);
}

// Builds the window once and waits in two stages: first for the list and at least one badge
// update, then for all background work, so that none of the start runs into the first timed open.
// The last step also makes a conversation absent from the list fail here.
bool OpenChat::prepare() {
  auto* content = new MainViewController;
  // main_ is a QPointer and turns null when the view is destroyed, which the later checks of main_
  // rely on.
  main_ = content;
  if (ChatListViewController* list = content->chatListViewController()) {
    // Connected before the window is made and shown, so the signal cannot pass unseen. With list
    // as the context object, the connection ends when the list does.
    QObject::connect(list, &ChatListViewController::wholeListApplied, list, [this](int) { wholeList_ = true; });
  }
  window_ = std::make_unique<MainWindowController>(content);
  window_->resize(width_, height_);
  window_->show();
  window_->activateWindow();
  if (!spinUntil([this] { return wholeList_ && main_ && main_->badgeUpdatesApplied() > 0; }, kPrepareTimeoutMs)) {
    error_ =
        QStringLiteral("the main window's chat list or badges did not come within %1 s").arg(kPrepareTimeoutMs / 1000);
    return false;
  }
  if (!settle(kSettleTimeoutMs)) {
    error_ = QStringLiteral("the main window's start did not settle");
    return false;
  }
  return scrollRowIntoView();
}

bool OpenChat::scrollRowIntoView() {
  ChatListViewController* list = main_->chatListViewController();
  // Looked up each time: a reload of the list may have moved the row.
  listRow_ = -1;
  const QList<chatlist::ChatListRow>& rows = list->dataSource();
  // The search stops at the first match. A room without an id has an empty optional, which equals
  // no room number, so it is passed over.
  for (qsizetype i = 0; i < rows.size() && listRow_ < 0; ++i) {
    const ChatRoomPtr room = chatlist::rowRoom(rows.at(i));
    if (room && room->chatRoomId() == roomId_) listRow_ = static_cast<int>(i);
  }
  if (listRow_ < 0) {
    error_ = QStringLiteral("the chat list (%1 rows) does not hold the conversation's room %2")
                 .arg(rows.size())
                 .arg(roomId_);
    return false;
  }
  ChatListEventTableView* table = list->tableView();
  // The position in the data source is used as the model's row, so the two must keep the same
  // order.
  const QModelIndex index = list->model()->index(listRow_, 0);
  table->scrollTo(index, QAbstractItemView::PositionAtCenter);
  // Lets the scroll and any pending layout take effect before the row's rectangle is read.
  QCoreApplication::processEvents();
  const QRect rect = table->visualRect(index);
  // The centre is tested because click aims there; a row cut off at an edge still passes if its
  // middle is inside the viewport.
  if (!rect.isValid() || !table->viewport()->rect().contains(rect.center())) {
    error_ = QStringLiteral("the conversation's row %1 is not on screen in the chat list").arg(listRow_);
    return false;
  }
  return true;
}

// Sends both events straight to the viewport, where an item view takes its mouse input, in the
// viewport's own coordinates. sendEvent delivers at once, so the list has handled press and
// release when this returns. The place is worked out from listRow_, which must be current.
void OpenChat::click() {
  ChatListEventTableView* table = main_->chatListViewController()->tableView();
  QWidget* viewport = table->viewport();
  const QPointF at = table->visualRect(main_->chatListViewController()->model()->index(listRow_, 0)).center();
  const QPointF global = viewport->mapToGlobal(at);
  QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(viewport, &press);
  // The buttons argument is the state after the event: the left button is held after a press, and
  // none after a release.
  QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(viewport, &release);
}

// The cast gives null for any other kind of view in the pane, such as the welcome placeholder, so
// callers can poll this until the chat view arrives.
IMViewController* OpenChat::shownChat() const {
  return main_ ? qobject_cast<IMViewController*>(main_->rightViewController()) : nullptr;
}

std::optional<OpenTiming> OpenChat::openOnce(BareMessageList& bare, bool withUndecrypted) {
  if (!main_) {
    error_ = QStringLiteral("the main window is gone");
    return std::nullopt;
  }
  // A fresh view each time: the previous one leaves with its work done.
  QPointer<QWidget> previous = main_->rightViewController();
  main_->showWelcome();
  if (!settle(kSettleTimeoutMs) || previous) {
    error_ = QStringLiteral("the previous chat view did not go");
    return std::nullopt;
  }
  if (!scrollRowIntoView()) return std::nullopt;

  OpenTiming timing;
  // The page is in once the view's newest read is applied and the table serves its rows from the
  // newest.
  const auto pageIn = [](IMViewController* chat) {
    // No pending read is not enough alone, as that can also hold for a view without any rows yet;
    // hence the tests for messages, data source and scroll position. A null chat answers false.
    return chat && chat->isVisible() && !chat->pageReadPending() && !chat->messages.isEmpty() &&
           chat->tableView()->dataSource() == chat && chat->tableView()->isAtBottom();
  };
  // The open ends at the loop's first paint of the table with the page in it.
  PaintShowing firstScreen(
      [this]() -> QWidget* {
        // Looked up at each call, because the view to watch does not exist until the click has
        // been handled.
        IMViewController* chat = shownChat();
        return chat ? chat->tableView()->viewport() : nullptr;
      },
      [&] { return pageIn(shownChat()); });
  QElapsedTimer timer;
  timer.start();
  click();
  const bool painted = spinUntil(
      [&] {
        IMViewController* chat = shownChat();
        if (!chat) return false;
        const double now = timer.nsecsElapsed() / 1e9;
        // Zero means not seen yet, so each time is set once, at the first look that finds its
        // condition true. One look can set both.
        if (timing.placed == 0) timing.placed = now;
        if (timing.applied == 0 && pageIn(chat)) timing.applied = now;
        return firstScreen.painted();
      },
      kOpenTimeoutMs, &timing.longestStep);
  timing.painted = timer.nsecsElapsed() / 1e9;
  // If no look caught the page as applied, the end time stands in and the order placed, applied,
  // painted holds: 0.12, 0 and 0.31 become 0.12, 0.31 and 0.31.
  if (timing.applied == 0) timing.applied = timing.painted;
  IMViewController* chat = shownChat();
  // Tested again after the wait, since the pane may have changed between the paint and now.
  const bool applied = pageIn(chat);
  if (!painted || !applied || !chat) {
    error_ =
        chat
            ? QStringLiteral(
                  "the chat view's newest page was not applied and painted within %1 s (visible %2, "
                  "read pending %3, rows %4, served %5, at the end %6, painted %7, scrolled to %8 of %9)")
                  .arg(kOpenTimeoutMs / 1000)
                  .arg(chat->isVisible())
                  .arg(chat->pageReadPending())
                  .arg(chat->messages.size())
                  .arg(chat->tableView()->dataSource() == chat)
                  .arg(chat->tableView()->isAtBottom())
                  .arg(painted)
                  .arg(chat->tableView()->verticalScrollBar()->value())
                  .arg(chat->tableView()->verticalScrollBar()->maximum())
            : QStringLiteral("no one-to-one chat view came into the right pane within %1 s").arg(kOpenTimeoutMs / 1000);
    return std::nullopt;
  }
  // Runs after the times are taken, so the bare reader's query is in none of them.
  if (!checkShown(*chat, bare, withUndecrypted)) return std::nullopt;
  return timing;
}

// Checks from coarse to fine: the right room, stored messages only, the right number of them, the
// same ids in order, and last the table's own state. The first mismatch ends it.
bool OpenChat::checkShown(IMViewController& chat, BareMessageList& bare, bool withUndecrypted) {
  if (!chat.roomInfo || chat.roomInfo->chatRoomId() != roomId_) {
    error_ = QStringLiteral("the right pane shows room %1, not the clicked conversation %2")
                 .arg(chat.roomInfo ? chat.roomInfo->chatRoomId().value_or(-1) : -1)
                 .arg(roomId_);
    return false;
  }
  // Every row is one of the conversation's records, and together they are its newest messages.
  std::vector<qint64> shown;
  for (const IMMessageUIModelPtr& row : chat.messages) {
    const ChatPtr record = row ? std::dynamic_pointer_cast<Chat>(row->tag) : nullptr;
    if (!record || !record->chatId()) {
      // One id is pushed for each accepted row, so the size of shown is the index of the row that
      // failed.
      error_ = QStringLiteral("row %1 of the chat view is no stored message").arg(shown.size());
      return false;
    }
    shown.push_back(*record->chatId());
  }
  std::vector<BarePageRow> newest;
  // Asks for as many messages as the view shows; fewer come back if the conversation is shorter,
  // and the size test below catches that.
  if (!bare.readPage(roomId_, 0, static_cast<int>(shown.size()), withUndecrypted, newest)) {
    error_ = QStringLiteral("bare: the newest page failed: %1").arg(bare.error());
    return false;
  }
  if (shown.size() < static_cast<size_t>(IMViewController::kPageSize) || newest.size() != shown.size()) {
    error_ = QStringLiteral("the chat view shows %1 rows, the conversation's newest page holds %2")
                 .arg(shown.size())
                 .arg(newest.size());
    return false;
  }
  for (size_t i = 0; i < shown.size(); ++i) {
    // The view's rows are oldest first, the bare page newest first.
    const qint64 expected = newest[newest.size() - 1 - i].id;
    if (shown[i] != expected) {
      error_ = QStringLiteral("the chat view's row %1 is message %2, the newest page has %3 there")
                   .arg(i)
                   .arg(shown[i])
                   .arg(expected);
      return false;
    }
  }
  // The first screen is the end of the conversation, in a table as large as the pane.
  IMTableView* table = chat.tableView();
  // Matching ids do not prove what is on screen, so the table must also serve that many rows,
  // stand at its end and fill at least half the view's height: in a view 700 high, 350 passes and
  // 349 fails.
  if (table->numberOfRows() != static_cast<int>(shown.size()) || !table->isAtBottom() ||
      table->height() < chat.height() / 2) {
    error_ = QStringLiteral("the chat view's table (%1 rows, %2 px high) is not at the newest message")
                 .arg(table->numberOfRows())
                 .arg(table->height());
    return false;
  }
  return true;
}

QImage OpenChat::grabChatView() const {
  IMViewController* chat = shownChat();
  // grab takes in the view's child widgets, so the picture holds more than the table viewport
  // whose paint is timed.
  return chat ? chat->grab().toImage() : QImage();
}

}  // namespace bench
