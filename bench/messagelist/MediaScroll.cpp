/*
 * Opens the media room in a real chat view, scrolls it frame by frame from the newest message to
 * the oldest, and gathers times, memory and drawn sizes in a MediaRun. The rows are checked
 * against the conversation on the first page and again at the oldest message, so figures are
 * answered just for a view that held the right rows. run does not call installStickerLookUp; that
 * has to come before it if pictures fetched by address are to be served from local files. Failures
 * leave their reason in error_, and each way out of run closes the view and lets pending work
 * settle.
 */
#include "MediaScroll.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <map>
#include <memory>

#include "../common/BenchSupport.h"
#include "OpenChat.h"
#include "TableFrames.h"
#include "platform/DispatchQueue.h"
#include "ui/cells/IMMessageItem.h"
#include "ui/cells/IMMessageUIModel.h"
#include "ui/cells/RowPictures.h"
#include "ui/cells/StickerLocation.h"
#include "ui/chat/ChatRowItems.h"
#include "ui/chat/ChatRowWindow.h"
#include "ui/chat/IMTableView.h"
#include "ui/foundation/FrameClock.h"
#include "ui/im/IMViewController.h"

namespace bench {

namespace {

constexpr int kOpenTimeoutMs = 60000;
constexpr int kSettleTimeoutMs = 60000;

// Rows in the list are not enough: the view must be configured, have no page read pending, and be
// the table's data source. Before that, a repaint could show a table without the page.
bool pageApplied(IMViewController& view) {
  return view.configedForTesting() && !view.pageReadPending() && !view.messages.isEmpty() &&
         view.tableView()->dataSource() == &view;
}

// The conversation's message index of the row's record; -1 for none.
int messageIndexOf(const IMViewController& view, const MediaMix& mix, int row) {
  // The row must lie within the view's messages. A null model or a tag that is no Chat gives -1,
  // as does a unique id from outside this mix.
  const IMMessageUIModelPtr& model = view.messages[row];
  const ChatPtr record = model ? std::dynamic_pointer_cast<Chat>(model->tag) : nullptr;
  return record ? mix.indexOfUniqueId(record->unique_id) : -1;
}

// The conversation's messages from the row's message to the newest.
int messagesFrom(const IMViewController& view, const MediaConversation& conversation, const MediaMix& mix, int row) {
  const int index = messageIndexOf(view, mix, row);
  // In a conversation of 1000, a row showing message 940 answers 60. When the message is unknown,
  // the rows from this one to the end are counted instead: row 20 of 80 also answers 60.
  return index < 0 ? static_cast<int>(view.messages.size()) - row : conversation.messages - index;
}

// Which run of the conversation the view holds: the newest messages, the oldest, or any.
enum class Held { Newest, Oldest, Any };

// The view's rows are consecutive messages of the conversation in order (its newest or oldest
// ones as `held` says), each a media row of the kind its message was stored as, with what its
// kind shows.
bool checkRows(const IMViewController& view, const MediaConversation& conversation,
               const std::vector<MediaAsset>& assets, const MediaMix& mix, Held held, QString& problem) {
  const imrowitems::Services& services = IMViewController::rowItemServices();
  const int rows = static_cast<int>(view.messages.size());
  const int first = rows == 0 ? -1 : messageIndexOf(view, mix, 0);
  // With 1000 messages and 60 rows held, the newest run must start at message 940 and the oldest
  // at message 0. Any leaves the start open, but the range check below still applies.
  const bool placed = held == Held::Newest   ? first == conversation.messages - rows
                      : held == Held::Oldest ? first == 0
                                             : true;
  if (rows == 0 || first < 0 || first + rows > conversation.messages || !placed) {
    problem = QStringLiteral("the chat view holds %1 rows of the conversation's %2 from message %3")
                  .arg(rows)
                  .arg(conversation.messages)
                  .arg(first);
    return false;
  }
  for (int r = 0; r < rows; ++r) {
    const IMMessageUIModelPtr& row = view.messages[r];
    const ChatPtr record = row ? std::dynamic_pointer_cast<Chat>(row->tag) : nullptr;
    if (!record || record->chatroomId != conversation.roomId) {
      problem = QStringLiteral("row %1 of the chat view is no stored message of the media room").arg(r);
      return false;
    }
    const int index = mix.indexOfUniqueId(record->unique_id);
    // Each row must be exactly one message after the row before it, so a gap, a duplicate or a
    // swapped pair is reported at the first row that is off.
    if (index != first + r) {
      problem = QStringLiteral("row %1 of the chat view is message \"%2\", message %3 belongs there")
                    .arg(r)
                    .arg(record->unique_id)
                    .arg(first + r);
      return false;
    }
    const int assetIndex = mix.assetOf(index);
    if (assetIndex < 0) {
      problem = QStringLiteral("row %1 (message %2) shows no picture of the conversation").arg(r).arg(index);
      return false;
    }
    const MediaAsset& asset = assets[static_cast<size_t>(assetIndex)];
    const int type = storedMessageType(asset.kind);
    // Both the row and its record must have the stored type; an unset type on the record never
    // compares equal. Items are demanded when the matching item service is installed, since a view
    // without it makes no claim to have them.
    bool shows = row->msgType == type && record->messageType == type;
    if (type == 7) shows = shows && !row->gifUrl.isEmpty();
    if (type == 33) shows = shows && !row->stickerFileUrl.isEmpty() && (!services.stickerItem || row->item);
    if (type == 2) shows = shows && (!services.photoItem || row->item);
    if (!shows) {
      problem = QStringLiteral("row %1 (message %2, kind %3) is not the media row it was stored as (row kind %4%5)")
                    .arg(r)
                    .arg(index)
                    .arg(type)
                    .arg(row->msgType)
                    .arg(row->item ? QStringLiteral(", with an item") : QStringLiteral(", no item"));
      return false;
    }
  }
  return true;
}

// The size the row's content is drawn at (the item's display size, a GIF row's GIF size), noted
// for its message.
void noteDrawnSize(const IMMessageUIModel& row, int index, std::vector<QSizeF>& sizes) {
  // Drops -1 from an unknown row as well as an index beyond the conversation. A later call for the
  // same message replaces the size noted before, while a row with neither an item nor a GIF
  // address leaves it as it was.
  if (index < 0 || index >= static_cast<int>(sizes.size())) return;
  if (row.item) {
    sizes[static_cast<size_t>(index)] = row.item->mediaViewDisplaySize();
  } else if (!row.gifUrl.isEmpty()) {
    sizes[static_cast<size_t>(index)] = row.getGIFDisplaySize();
  }
}

}  // namespace

MediaScroll::MediaScroll(QString account, int width, int height, double step, int memoryMark)
    : account_(std::move(account)), width_(width), height_(height), step_(step), memoryMark_(memoryMark) {}

// Both hooks set here are shared by all chat views, not tied to this object. They hold their own
// copies of the maps, so they keep working after assets and this MediaScroll are gone.
void MediaScroll::installStickerLookUp(const std::vector<MediaAsset>& assets) {
  // The pictures rows fetch by address (GIF rows from the GIF host, stickers from the sticker
  // host) are served from the assets' files, read off the GUI thread: nothing goes to the network.
  std::map<QUrl, QString> files;
  for (const MediaAsset& a : assets) {
    if (a.kind == MediaKind::Gif) files[gifAddress(a)] = a.path;
    if (!isSticker(a.kind)) continue;
    // A sticker for which no location can be made gets no entry, and a fetch for it is then
    // answered with empty bytes.
    if (const auto location = cells::StickerLocation::make(a.stickerSetId, a.stickerId)) {
      files[location->URL] = a.path;
      if (!a.lottiePath.isEmpty() && !location->lottieURL.isEmpty()) files[location->lottieURL] = a.lottiePath;
      if (a.kind == MediaKind::GifSticker && !location->customGifURL.isEmpty())
        files[location->customGifURL] = a.gifPath;
    }
  }
  // An address that is not in the map, or a file that does not open, ends in empty bytes and not
  // in a request. The done callback runs on the global queue and not on the caller's thread, so
  // receivers have to cope with an answer from there.
  cells::rowpictures::setRemoteFetchForTesting([files](const QUrl& url, cells::rowpictures::BytesDone done) {
    const auto it = files.find(url);
    const QString path = it == files.end() ? QString() : it->second;
    platform::DispatchQueue::global()->async([path, done] {
      QFile file(path);
      done(!path.isEmpty() && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    });
  });
  imrowitems::Services services = IMViewController::rowItemServices();
  // A look-up that is already installed is kept; the fetch hook above has been replaced by then in
  // either case.
  if (services.getStickerByStickerSetID) return;
  std::map<std::pair<QString, QString>, imrowitems::RowSticker> stickers;
  for (const MediaAsset& a : assets) {
    if (!isSticker(a.kind)) continue;
    const QUrl file = QUrl::fromLocalFile(a.path);
    // Keyed by set id and sticker id as strings, the form in which the look-up is asked. Both
    // addresses of the entry point at the same local still.
    stickers[{QString::number(a.stickerSetId), a.stickerId}] =
        imrowitems::RowSticker{QStringLiteral("bench"), a.stickerSetId, a.stickerId, file, file};
  }
  services.getStickerByStickerSetID = [stickers](const QString& set,
                                                 const QString& id) -> std::optional<imrowitems::RowSticker> {
    const auto it = stickers.find({set, id});
    if (it == stickers.end()) return std::nullopt;
    return it->second;
  };
  IMViewController::setRowItemServices(std::move(services));
}

std::optional<MediaRun> MediaScroll::run(const ChatRoomPtr& room, const MediaConversation& conversation,
                                         const std::vector<MediaAsset>& assets, const MediaMix& mix, int holdFrames) {
  MediaRun result;
  QElapsedTimer timer;
  // Started before the view exists, so the first screen figure includes building the view, reading
  // its newest page and painting it.
  timer.start();
  // Made as the main view makes it for a room, shown on its own at the screen's size.
  std::unique_ptr<IMViewController> view(new IMViewController);
  view->roomInfo = room;
  view->loadViewIfNeeded();
  view->resize(width_, height_);
  view->show();
  const bool opened = OpenChat::spinUntil([&] { return pageApplied(*view); }, kOpenTimeoutMs);
  if (opened) {
    // Events posted while the page was applied are delivered before the forced paint, and those
    // posted by the paint right after it. Both rounds are part of the first screen time.
    QCoreApplication::sendPostedEvents();
    view->repaint();
    QCoreApplication::sendPostedEvents();
  }
  result.firstScreen = timer.nsecsElapsed() / 1e9;
  // Destroys the view, so table, frames and anything else that reaches into it must not be used
  // afterwards. Settling then lets leftover work finish before the caller measures anything else.
  const auto closeView = [&view] {
    view->hide();
    view.reset();
    OpenChat::settle(kSettleTimeoutMs);
  };
  if (!opened) {
    error_ = QStringLiteral("the media chat view's newest page did not come within %1 s").arg(kOpenTimeoutMs / 1000);
    closeView();
    return std::nullopt;
  }
  // Grabbed after the time was taken, since rendering the view into an image would add to the
  // figure.
  if (!qEnvironmentVariableIsEmpty("DNMR_BENCH_SCREENS")) result.firstScreenImage = view->grab().toImage();
  if (!checkRows(*view, conversation, assets, mix, Held::Newest, error_)) {
    error_ = QStringLiteral("newest page: %1").arg(error_);
    closeView();
    return std::nullopt;
  }

  IMTableView* table = view->tableView();
  result.visibleHeight = table->viewport()->height();
  const foundation::FrameClock& clock = foundation::FrameClock::instance();
  // The callback reads the view through a reference to the owning pointer, so frames must ask for
  // no more rows once the view has been closed.
  TableFrames frames(*table, memoryMark_,
                     [&view, &conversation, &mix](int row) { return messagesFrom(*view, conversation, mix, row); });
  // One slot per message, empty until the message has been seen with a size.
  result.drawnSizes.assign(static_cast<size_t>(conversation.messages), QSizeF());
  result.held = holdFrames;
  bool failed = false;
  // The loop has no frame limit of its own. It ends when the oldest message is on screen, when an
  // older page is late, or when the observer refuses to go on.
  for (int f = 0;; ++f) {
    const TableFrames::Next next =
        frames.next(f < holdFrames ? 0 : step_, [&view] { return view->haveMoreOldMessage || view->loadingMore; });
    result.clockMs.push_back(clock.nowMs());
    if (clock.isRunning()) ++result.framesAnimated;
    // Untimed: the sizes the rows on screen were drawn at, as the view lets far rows go.
    const auto [firstShown, lastShown] = chatrows::visibleRows(*table);
    // Clamped at both ends, since the visible range may start below 0 or reach past the messages,
    // and indexing outside the list is not allowed.
    for (int r = std::max(firstShown, 0); r <= lastShown && r < view->messages.size(); ++r)
      noteDrawnSize(*view->messages[r], messageIndexOf(*view, mix, r), result.drawnSizes);
    // Asked before the end is tested, so the observer also sees the last frame. When it answers
    // false, the run fails with whatever reason it put in error_.
    if (frameObserver_ && !frameObserver_(*view, error_)) {
      failed = true;
      break;
    }
    if (next == TableFrames::Next::Oldest) break;  // the oldest message is on screen
    if (next == TableFrames::Next::PageLate) {
      error_ = QStringLiteral("an older page did not come within %1 frames at the top (the view held %2 of %3 rows)")
                   .arg(TableFrames::kPageWaitFrames)
                   .arg(table->numberOfRows())
                   .arg(conversation.messages);
      failed = true;
      break;
    }
  }
  result.frames = frames.frames;
  result.framesAtTop = frames.framesAtTop;
  result.pagesApplied = frames.pagesApplied;
  result.scrolledPast = frames.scrolledPast;
  result.rssAtMark = frames.rssAtMark;
  result.rows = table->numberOfRows();
  // Read while the view and its rows are still alive, so the figure includes what the full list
  // holds.
  result.rss = benchsupport::residentMegabytes();
  // Reaching the top is not proof enough: the rows held must start at message 0 and run on without
  // a gap.
  if (!failed && !checkRows(*view, conversation, assets, mix, Held::Oldest, error_)) {
    error_ = QStringLiteral("at the oldest message: %1").arg(error_);
    failed = true;
  }
  if (!failed) {
    // Covers the rows the view still holds, on screen or not. Their present sizes replace those
    // noted during the scroll, and messages no longer held keep their earlier ones.
    for (int r = 0; r < view->messages.size(); ++r)
      noteDrawnSize(*view->messages[r], messageIndexOf(*view, mix, r), result.drawnSizes);
  }
  // Runs just after a good scroll and before the view is closed, so the observer can still inspect
  // it and can turn the result into a failure.
  if (!failed && endObserver_ && !endObserver_(*view, error_)) failed = true;
  closeView();
  if (failed) return std::nullopt;
  return result;
}

}  // namespace bench
