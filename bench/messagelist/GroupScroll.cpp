/*
 * Measures a group chat view while it opens and scrolls, and checks that it shows the right
 * messages. openOnce replaces the view and leaves the new one open; grab, visibleSize and scroll
 * then work on that one, so scroll fails before a first open. Both timed paths end in checkRows,
 * which recomputes each row's expected content from its message index. Failures leave their reason
 * in error_, to which the callers of checkRows add the phase.
 */
#include "GroupScroll.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include "../common/BenchSupport.h"
#include "OpenChat.h"
#include "TableFrames.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "ui/chat/ChatRowItems.h"
#include "ui/chat/IMTableView.h"
#include "ui/group/GroupIMViewController.h"

namespace bench {

namespace {

constexpr int kOpenTimeoutMs = 60000;
constexpr int kSettleTimeoutMs = 60000;

// A finished read alone is not enough: the view must also hold rows and be its table's data
// source, or there would be no group rows to paint.
bool pageApplied(GroupIMViewController& view) {
  return view.configedForTesting() && !view.pageReadPending() && !view.rows.isEmpty() &&
         view.tableView()->dataSource() == &view;
}

}  // namespace

// The assets must be the list the conversation was written with, in the same order, because
// checkRows derives each message's expected kind from it.
GroupScroll::GroupScroll(QString account, int width, int height, int memoryMark, const std::vector<MediaAsset>& assets)
    : account_(std::move(account)), width_(width), height_(height), memoryMark_(memoryMark), assets_(assets) {}

// Defined here, where GroupIMViewController is a complete type; the header only declares it, and
// the unique_ptr needs the full type to delete it.
GroupScroll::~GroupScroll() {
  close();
}

// Does nothing without a view, so a repeated close does not wait. Settling after the reset keeps
// work left by the old view out of the next open's timing.
void GroupScroll::close() {
  if (!view_) return;
  view_->hide();
  view_.reset();
  OpenChat::settle(kSettleTimeoutMs);
}

// Counts the row's own message too: in a group of 1000, index 990 gives 10. A row without a
// recognised unique id is counted as if the view held the newest messages, so 50 rows give 50 for
// row 0. The row must be within the view's rows.
int GroupScroll::messagesFrom(const GroupConversation& group, int row) const {
  const IMMessageUIModelPtr& model = view_->rows[row];
  const GroupChatPtr record = model ? std::dynamic_pointer_cast<GroupChat>(model->tag) : nullptr;
  const int index = record ? groupIndexOfUniqueId(record->unique_id) : -1;
  return index < 0 ? static_cast<int>(view_->rows.size()) - row : group.messages - index;
}

// The view's rows are consecutive messages of the group in order (its newest or its oldest ones
// as `held` says), each of the kind it was stored as, with its text, its sender's name and, where
// the items are registered, its picture's item.
bool GroupScroll::checkRows(const GroupConversation& group, Held held) {
  const imrowitems::Services& services = imrowitems::services();
  const int rows = static_cast<int>(view_->rows.size());
  // The index of the message in row 0: with 1000 messages and 50 rows, Newest needs 950 and Oldest
  // needs 0. If row 0 has no usable id, the fallback count can pass the placement test, but the
  // loop below then rejects that row.
  const int first = rows == 0 ? -1 : group.messages - messagesFrom(group, 0);
  const bool placed = held == Held::Newest ? first == group.messages - rows : held == Held::Oldest ? first == 0 : true;
  if (rows == 0 || first < 0 || first + rows > group.messages || !placed) {
    error_ = QStringLiteral("the group view holds %1 rows of the group's %2 from message %3")
                 .arg(rows)
                 .arg(group.messages)
                 .arg(first);
    return false;
  }
  for (int r = 0; r < rows; ++r) {
    const IMMessageUIModelPtr& row = view_->rows[r];
    const GroupChatPtr record = row ? std::dynamic_pointer_cast<GroupChat>(row->tag) : nullptr;
    if (!record || record->groupID() != group.groupId) {
      error_ = QStringLiteral("row %1 of the group view is no stored message of the group").arg(r);
      return false;
    }
    const int index = groupIndexOfUniqueId(record->unique_id);
    if (index != first + r) {
      error_ = QStringLiteral("row %1 of the group view is message \"%2\", message %3 belongs there")
                   .arg(r)
                   .arg(record->unique_id)
                   .arg(first + r);
      return false;
    }
    const int type = groupMessageType(index, assets_);
    const int member = groupSenderOf(index, group.members);
    bool shows = row->msgType == type && record->messageType == type && row->isOutgoing == (member == 0);
    // The sender name is compared only for other members; the account's own rows are not held to
    // "Me".
    if (member != 0) shows = shows && row->senderDisplayName == groupMemberDisplayName(member);
    if (type == 0) shows = shows && row->text == groupMessageText(index, assets_);
    if (type == 7) shows = shows && !row->gifUrl.isEmpty();
    if (type == 33) shows = shows && !row->stickerFileUrl.isEmpty() && (!services.stickerItem || row->item);
    if (type == 2) shows = shows && (!services.photoItem || row->item);
    if (!shows) {
      error_ = QStringLiteral(
                   "row %1 (message %2, kind %3, from \"%4\") is not the row it was stored as (row kind %5, "
                   "name \"%6\"%7)")
                   .arg(r)
                   .arg(index)
                   .arg(type)
                   .arg(record->sender)
                   .arg(row->msgType)
                   .arg(row->senderDisplayName)
                   .arg(row->item ? QStringLiteral(", with an item") : QStringLiteral(", no item"));
      return false;
    }
  }
  return true;
}

std::optional<GroupOpen> GroupScroll::openOnce(const GroupConversation& group) {
  close();
  GroupOpen open;
  QElapsedTimer timer;
  timer.start();
  // As the opener makes it: the group row read again, the view given it, loaded and placed.
  GroupInfoPtr info = GroupInfo::readByGroupID(group.groupId);
  if (!info) {
    error_ = QStringLiteral("the group did not read");
    return std::nullopt;
  }
  info->updateNewPropertyFromDB();
  view_ = std::make_unique<GroupIMViewController>();
  view_->roomInfo_ = info;
  view_->loadViewIfNeeded();
  view_->resize(width_, height_);
  view_->show();
  if (!OpenChat::spinUntil([&] { return pageApplied(*view_); }, kOpenTimeoutMs)) {
    error_ = QStringLiteral("the group view's newest page did not come within %1 s").arg(kOpenTimeoutMs / 1000);
    return std::nullopt;
  }
  open.applied = timer.nsecsElapsed() / 1e9;
  // Delivers events already posted, such as layout requests, before the forced paint; the second
  // call delivers what painting posted, so both count towards the painted time.
  QCoreApplication::sendPostedEvents();
  view_->repaint();
  QCoreApplication::sendPostedEvents();
  open.painted = timer.nsecsElapsed() / 1e9;
  // The member contacts are read off the GUI thread and name the rows when they come (untimed).
  if (!OpenChat::spinUntil([&] { return view_->roomInfo_->hasMemberContacts(); }, kOpenTimeoutMs)) {
    error_ = QStringLiteral("the group's member contacts did not come within %1 s").arg(kOpenTimeoutMs / 1000);
    return std::nullopt;
  }
  if (!checkRows(group, Held::Newest)) {
    error_ = QStringLiteral("newest page: %1").arg(error_);
    return std::nullopt;
  }
  return open;
}

QImage GroupScroll::grab() const {
  return view_ ? view_->grab().toImage() : QImage();
}

QSize GroupScroll::visibleSize() const {
  return view_ ? view_->tableView()->viewport()->size() : QSize();
}

std::optional<GroupRun> GroupScroll::scroll(const GroupConversation& group, int rowsToScroll) {
  if (!view_) {
    error_ = QStringLiteral("no open group view");
    return std::nullopt;
  }
  GroupRun result;
  IMTableView* table = view_->tableView();
  const double step = table->viewport()->height();
  // Position is given as distance from the newest message because row numbers shift when older
  // pages are added above: message 400 of 1000 stays at 600 whatever row it is in.
  TableFrames frames(*table, memoryMark_, [this, &group](int row) { return messagesFrom(group, row); });
  while (frames.scrolledPast < rowsToScroll) {
    // A read still under way counts as older messages to come, even if haveMoreOldMessage is
    // already false.
    const TableFrames::Next next =
        frames.next(step, [this] { return view_->haveMoreOldMessage || view_->loadingMore; });
    if (next == TableFrames::Next::Oldest) break;  // the oldest message is on screen
    if (next == TableFrames::Next::PageLate) {
      error_ = QStringLiteral("an older page did not come within %1 frames at the top (the view held %2 of %3 rows)")
                   .arg(TableFrames::kPageWaitFrames)
                   .arg(table->numberOfRows())
                   .arg(group.messages);
      return std::nullopt;
    }
  }
  result.frames = frames.frames;
  result.framesAtTop = frames.framesAtTop;
  result.pagesApplied = frames.pagesApplied;
  result.scrolledPast = frames.scrolledPast;
  result.rssAtMark = frames.rssAtMark;
  result.rows = table->numberOfRows();
  result.rss = benchsupport::residentMegabytes();
  // With older messages left, only an unbroken run can be required, as the view may have let its
  // newest rows go. With none left, row 0 must be message 0.
  if (!checkRows(group, view_->haveMoreOldMessage ? Held::Any : Held::Oldest)) {
    error_ = QStringLiteral("after scrolling: %1").arg(error_);
    return std::nullopt;
  }
  // checkRows has just shown that no row is null, so rows are used without a test. A record
  // without an id is listed as -1, keeping one entry per row.
  for (const IMMessageUIModelPtr& row : view_->rows)
    result.ids.push_back(row->tag ? row->tag->chatId().value_or(-1) : -1);
  return result;
}

}  // namespace bench
