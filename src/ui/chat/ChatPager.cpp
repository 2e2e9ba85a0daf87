// The pages of every chat view that pages: the newest page (or the first unread record), the
// window around a record, and the pages beyond either held end. The reads run off the GUI thread
// with the conversation source's reader; the rows are made and applied on the GUI thread, and the
// model (core/conversation/Paging.h) decides the ends and flags.
#include <QDateTime>
#include <QPointer>
#include <utility>

#include "core/database/records/Chat.h"
#include "core/foundation/MiscUtil.h"
#include "core/groups/GroupChat.h"
#include "core/rooms/AlbumMedia.h"
#include "platform/DispatchQueue.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/chat/ChatRowBuilder.h"
#include "ui/chat/ChatRowOrder.h"
#include "ui/chat/ChatRowWindow.h"
#include "ui/chat/IMTableView.h"

using conversation::End;
using conversation::PageRecords;
using conversation::RecordReader;

namespace {

// The day a row counts for: its record's server time, else the row's date.
double dayKey(const IMMessageUIModel& row) {
  return chatrows::timeKey(row);
}

// An album row is unread while any of its photos is.
bool isUnread(const IMMessageUIModel& row) {
  if (!row.tag) return false;
  if (row.msgType == MessageProtocol::kTypeAlbum) {
    QList<AlbumMediaPtr> photos;
    if (const auto* album = dynamic_cast<const Chat*>(row.tag.get())) photos = album->medias;
    if (const auto* album = dynamic_cast<const GroupChat*>(row.tag.get())) photos = album->medias;
    for (const auto& photo : photos)
      if (photo && photo->readCount == 0) return true;
    return false;
  }
  return row.tag->readCount == 0;
}

std::vector<int> rowRange(int from, int count) {
  std::vector<int> out(static_cast<size_t>(std::max(count, 0)));
  for (int i = 0; i < count; ++i) out[static_cast<size_t>(i)] = from + i;
  return out;
}

}  // namespace

bool BaseMessageViewController::readRecordsOffThread(PageRead read, PageApply apply) {
  ConversationSource* conversation = source();
  std::shared_ptr<const RecordReader> reader = conversation ? conversation->recordReader() : nullptr;
  if (!reader) return false;
  // A page still loading is dropped with the rest: the new read's answer replaces the rows.
  const quint64 generation = paging_.startRead();
  QPointer<BaseMessageViewController> weakSelf(this);
  platform::DispatchQueue::global()->async(
      [weakSelf, generation, reader, read = std::move(read), apply = std::move(apply)]() mutable {
        auto records = std::make_shared<PageRecords>(read(*reader));
        auto cards = std::make_shared<chatrowbuild::CardContacts>(chatrowbuild::readCardContacts(*records));
        platform::DispatchQueue::main()->async([weakSelf, generation, records, cards, apply = std::move(apply)] {
          if (!weakSelf || !weakSelf->paging_.takeAnswer(generation)) return;
          chatrowbuild::keepCardContacts(*weakSelf, *cards);
          apply(*records);
          if (!weakSelf || weakSelf->pageReadPending()) return;
          for (const auto& mark : std::exchange(weakSelf->readsAfterPage_, {}))
            if (weakSelf) mark();
        });
      });
  return true;
}

bool BaseMessageViewController::markReadAfterPage(std::function<void()> mark) {
  if (!pageReadPending()) return false;
  readsAfterPage_.push_back(std::move(mark));
  return true;
}

void BaseMessageViewController::loadData() {
  ConversationSource* conversation = source();
  if (!conversation) return;
  conversation->willReadNewest();
  readRecordsOffThread([](const RecordReader& reader) { return conversation::readNewest(reader); },
                       [this](PageRecords& page) { applyNewestPage(page); });
}

void BaseMessageViewController::applyNewestPage(PageRecords& page) {
  ConversationSource& conversation = *source();
  if (page.firstUnread) {
    conversation.firstUnreadCame(page.firstUnread);
    return;
  }
  QList<IMMessageUIModelPtr>& rows = conversation.pageRows();
  rows.clear();
  rows = conversation.rowsOfRecords(paging_.takeNewest(page));
  const std::optional<int> unreadRow = setShowUnreadLabel();
  int target = unreadRow.value_or(static_cast<int>(rows.size()) - 1);
  if (!paging_.haveMoreOld) {
    const double firstDate =
        rows.isEmpty() || !rows.first()->date ? QDateTime::currentMSecsSinceEpoch() / 1000.0 : *rows.first()->date;
    if (const IMMessageUIModelPtr tip = conversation.historyStartRow(firstDate - 60)) {
      rows.insert(0, tip);
      ++target;
    }
  }
  reloadMessageTable();
  automaticallyScrollsToRow = target;
  if (isVisible() && automaticallyScrollsToRow != -1)
    conversation.pageTable().scrollRowToVisible(std::exchange(automaticallyScrollsToRow, -1));
}

void BaseMessageViewController::loadDataFromChat(const std::shared_ptr<MessageProtocol>& target,
                                                 std::function<void()> then) {
  ConversationSource* conversation = source();
  if (!target || !conversation) return;
  // The read may fill in the anchor's server time: it reads a copy.
  const conversation::RecordPtr anchor = conversation->copyToRead(*target);
  if (!anchor) return;
  readRecordsOffThread(
      [anchor](const RecordReader& reader) { return conversation::readAround(reader, anchor); },
      [this, target, then = std::move(then)](PageRecords& page) { applyPageAround(target, page, then); });
}

void BaseMessageViewController::applyPageAround(const std::shared_ptr<MessageProtocol>& target, PageRecords& page,
                                                const std::function<void()>& then) {
  QList<IMMessageUIModelPtr>& rows = source()->pageRows();
  rows.clear();
  rows = source()->rowsOfRecords(paging_.takeAround(target, page));
  for (qsizetype row = 0; row < rows.size(); ++row) {
    const auto& tag = rows[row]->tag;
    if (tag && tag->chatId() == target->chatId()) {
      automaticallyScrollsToRow = static_cast<int>(row);
      break;
    }
  }
  if (then) then();
}

void BaseMessageViewController::loadMoreData(int direction) {
  const End end = direction == kOlderPage ? End::Older : End::Newer;
  ConversationSource* conversation = source();
  const conversation::RecordPtr& held = paging_.anchorAt(end);
  // The read may fill in the anchor's server time: it reads a copy.
  const conversation::RecordPtr anchor = held && conversation ? conversation->copyToRead(*held) : nullptr;
  const bool started =
      anchor && readRecordsOffThread(
                    [anchor, end](const RecordReader& reader) { return conversation::readBeyond(reader, anchor, end); },
                    [this, anchor, end](PageRecords& page) {
                      applyPageBeyond(anchor, page, end);
                      paging_.loadingMore = false;
                    });
  // Starting the read dropped any earlier one; this one runs until its answer is applied.
  paging_.loadingMore = started;
}

bool BaseMessageViewController::tableServesView() {
  return source()->pageTable().dataSource() == dynamic_cast<IMTableViewDataSource*>(this);
}

void BaseMessageViewController::applyPageBeyond(const std::shared_ptr<MessageProtocol>& anchor, PageRecords& page,
                                                End end) {
  ConversationSource& conversation = *source();
  const conversation::Records records = paging_.takeBeyond(anchor, page, end);
  if (records.isEmpty()) return;
  const QList<IMMessageUIModelPtr> added = conversation.rowsOfRecords(records);
  if (added.isEmpty()) return;
  QList<IMMessageUIModelPtr>& rows = conversation.pageRows();
  IMTableView& table = conversation.pageTable();
  const int count = static_cast<int>(added.size());
  if (end == End::Older) {
    const bool hadRows = !rows.isEmpty();
    if (hadRows) {
      IMMessageUIModel& previousFirst = *rows.first();
      if (!previousFirst.tag || !previousFirst.tag->checkIsSending())
        previousFirst.showDateLabel = MiscUtil::daysBetweenDate(dayKey(*added.last()), dayKey(previousFirst)) > 0;
    }
    rows = added + rows;
    if (!tableServesView() || table.numberOfRows() + count != rows.size()) {
      reloadMessageTable();
      table.scrollRowToVisible(count);
      return;
    }
    // Inserted above the rows on screen, the new rows leave the visible content where it is: the
    // previous first row stays where the user had it.
    table.insertRowsAtIndexes(rowRange(0, count));
    if (hadRows) {
      table.noteHeightOfRowsWithIndexesChanged({count});
      table.reloadDataForRowIndexes({count});
    }
    letGoOfFarRows(true);
    return;
  }
  const int first = static_cast<int>(rows.size());
  // The page's first row shows its date when a day lies between it and the row it follows.
  chatrows::checkNewAndDownMessageNeedShowDateLabel(rows, *added.first(), first);
  rows += added;
  if (!tableServesView() || table.numberOfRows() != first) {
    reloadMessageTable();
    return;
  }
  table.insertRowsAtIndexes(rowRange(first, count));
  letGoOfFarRows(false);
}

void BaseMessageViewController::letGoOfFarRows(bool olderCame) {
  // Selected rows stay with their selection.
  if (messageSelecting() || !tableServesView()) return;
  ConversationSource* conversation = source();
  chatrows::letGoOfFarRows(
      conversation->pageRows(), conversation->pageTable(), olderCame,
      [conversation](const MessageProtocol& record) { return conversation->ownsRecord(record); },
      [this, olderCame](const std::shared_ptr<MessageProtocol>& anchor) {
        paging_.letGo(olderCame ? End::Newer : End::Older, anchor);
      });
}

std::optional<int> BaseMessageViewController::setShowUnreadLabel() {
  ConversationSource* conversation = source();
  if (!conversation) return std::nullopt;
  QList<IMMessageUIModelPtr>& rows = conversation->pageRows();
  for (qsizetype row = 0; row < rows.size(); ++row) {
    IMMessageUIModel& model = *rows[row];
    model.showUnreadLabel = false;
    if (isUnread(model)) {
      model.showUnreadLabel = true;
      return static_cast<int>(row);
    }
  }
  return std::nullopt;
}
