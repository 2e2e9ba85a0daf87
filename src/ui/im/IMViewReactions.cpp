/*
 * Finds the reactions sent from this view that never got a server id, and opens the shared picker
 * or summary for an album photo. Each send leaves its network time in a queue; once the oldest is
 * past the grace time, checkFailedReactions turns the due times into a time window and searches
 * the stored rows on a background queue. The result returns to the main queue, which alone touches
 * the members and shows the alert. One look-up runs at a time.
 */
#include "ui/im/IMViewReactions.h"

#include <QCursor>
#include <QEvent>

#include "core/database/DataBaseManager.h"
#include "core/database/DatabasePool.h"
#include "core/database/records/Chat.h"
#include "core/engine/IMManager.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/MessageKinds.h"
#include "core/rooms/AlbumMedia.h"
#include "core/rooms/Contact.h"
#include "core/rooms/FeedbackMessage.h"
#include "core/sending/PersistentIMManager.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "platform/NetworkClock.h"
#include "ui/cells/IMFeedbackSelectView.h"
#include "ui/chat/ChatCellClicks.h"
#include "ui/chat/ChatReactionPicker.h"
#include "ui/foundation/PinToParent.h"
#include "ui/im/IMViewController.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace {

const QString kReactionNotSentKey = QStringLiteral("reaction_not_sent");
// Seconds between a send and the time the sending manager stamps on its row.
constexpr double kSendStampSlackSeconds = 30;

}  // namespace

IMViewReactions::IMViewReactions(IMViewController& view) : ChatReactions(view), view_(view) {}

IMViewReactions::~IMViewReactions() = default;

void IMViewReactions::noteSent() {
  // Appended in sending order, so checkFailedReactions treats the first entry as the oldest and
  // stops at the first one not yet due.
  unsettledSends_.append(platform::NetworkClock::sharedNetworkClock().now());
}

void IMViewReactions::checkFailedReactions(double now) {
  const double settledBefore = now - MessageProtocol::kSendingGraceSeconds;
  if (checkingFailed_ || unsettledSends_.isEmpty() || unsettledSends_.first() >= settledBefore) return;
  const std::optional<qint64> roomId = view_.roomInfo ? view_.roomInfo->chatRoomId() : std::nullopt;
  const auto pool =
      DataBaseManager::instance().getReadOnlyDBPoolWithAccountName(LoginManager::instance().loginAccountName());
  if (!roomId || !pool) {
    // Without a room or a database there is nothing to search, so the noted sends are dropped
    // rather than tried at each tick.
    unsettledSends_.clear();
    return;
  }
  // The manager stamps its row a moment after the send: the window allows for that.
  const double from = unsettledSends_.first() - kSendStampSlackSeconds;
  double until = from;
  while (!unsettledSends_.isEmpty() && unsettledSends_.first() < settledBefore) until = unsettledSends_.takeFirst();
  // Sends at 100, 110 and 200 with settledBefore 130 give from 70 and until min(140, 130) = 130;
  // 200 stays queued. The cap keeps out rows still within their grace time.
  until = std::min(until + kSendStampSlackSeconds, settledBefore);
  // Set before the work is queued and cleared on the main queue, so ticks in between return early
  // while new sends keep collecting.
  checkingFailed_ = true;
  const QString me = view_.senderId;
  QPointer<IMViewReactions> self(this);
  platform::DispatchQueue::global()->async([self, pool, roomId, me, from, until] {
    QList<qint64> failed;
    pool->inDatabase([&](database::Connection& db) {
      database::ResultSet rs = db.executeQuery(
          QStringLiteral("SELECT id FROM Message WHERE chat_room_id = ? AND msg_type = ? AND owner = ? AND time >= ? "
                         "AND time <= ? AND global_id IS NULL"),
          {*roomId, foundation::kTypeReaction, me, from, until});
      // The ids are collected and the result set closed first, because Chat::read then uses the
      // same connection.
      QList<qint64> ids;
      while (rs.next()) ids.append(rs.longLongIntForColumn(QStringLiteral("id")));
      rs.close();
      for (const qint64 id : ids) {
        const ChatPtr row = Chat::read(id, db);
        // A missing server id alone is not enough: the row must still exist and report itself as
        // sending.
        if (row && row->checkIsSending()) failed.append(id);
      }
    });
    platform::DispatchQueue::main()->async([self, failed] {
      if (!self) return;
      self->checkingFailed_ = false;
      bool told = false;
      for (const qint64 id : failed) {
        // Windows can overlap through the slack: sends at 100 and 150, checked separately, may
        // search 70 to 130 and 120 to 180, so a row timed 125 can come up twice. Several new
        // failures share one alert.
        if (self->failedTold_.contains(id)) continue;
        self->failedTold_.insert(id);
        told = true;
      }
      if (told) self->view_.showAlert(foundation::localized(kReactionNotSentKey));
    });
  });
}

void IMViewReactions::mediaViewFeedbackButtonClickMedia(const std::shared_ptr<AlbumMedia>& media, IMMessageItem* item) {
  mediaViewFeedbackButtonClickMedia(media, item, pointerInView());
}

void IMViewReactions::mediaViewFeedbackButtonClickMedia(const std::shared_ptr<AlbumMedia>& media,
                                                        IMMessageItem* /*item*/, const QPointF& pointInView) {
  if (!media) return;
  openFeedbackSelectViewForMessage(media, pointInView);
}

void IMViewReactions::mediaViewFeedbackResultClickMedia(const std::shared_ptr<AlbumMedia>& media,
                                                        IMMessageItem* /*item*/) {
  showPhotoReactionInfo(media);
}

IMViewReactions& IMViewController::reactions() {
  if (!reactions_) reactions_ = std::make_unique<IMViewReactions>(*this);
  return *reactions_;
}
