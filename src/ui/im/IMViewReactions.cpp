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

imreactions::Services& servicesSlot() {
  static imreactions::Services services;
  return services;
}

const QString kReactionNotSentKey = QStringLiteral("reaction_not_sent");
const QString kEmojiUnavailableKey = QStringLiteral("reaction_emoji_unavailable");
// Seconds between a send and the time the sending manager stamps on its row.
constexpr double kSendStampSlackSeconds = 30;

}  // namespace

IMViewReactions::IMViewReactions(IMViewController& view) : ChatReactions(view), view_(view) {}

IMViewReactions::~IMViewReactions() = default;

void IMViewReactions::setServices(imreactions::Services services) {
  servicesSlot() = std::move(services);
}
const imreactions::Services& IMViewReactions::services() {
  return servicesSlot();
}

void IMViewReactions::sendInfo(qint32 value, std::optional<qint64> globalId, const QString& owner) {
  const QJsonObject payload = IMManager::feedbackInfoWithGlobalID(globalId, owner, 1, value, QStringLiteral(""));
  const ContactPtr peer = view_.roomInfo ? view_.roomInfo->ownContact : nullptr;
  if (!peer || peer->accountName.isEmpty()) {
    DLogWarn("reaction not sent: the chat has no peer account");
    view_.showAlert(foundation::localized(kReactionNotSentKey));
    return;
  }
  PersistentIMManager::instance().sendMessageFeedbackInfo(QStringLiteral(""), peer->accountName, payload);
  unsettledSends_.append(platform::NetworkClock::sharedNetworkClock().now());
}

void IMViewReactions::checkFailedReactions(double now) {
  const double settledBefore = now - MessageProtocol::kSendingGraceSeconds;
  if (checkingFailed_ || unsettledSends_.isEmpty() || unsettledSends_.first() >= settledBefore) return;
  const std::optional<qint64> roomId = view_.roomInfo ? view_.roomInfo->chatRoomId() : std::nullopt;
  const auto pool =
      DataBaseManager::instance().getReadOnlyDBPoolWithAccountName(LoginManager::instance().loginAccountName());
  if (!roomId || !pool) {
    unsettledSends_.clear();
    return;
  }
  // The manager stamps its row a moment after the send: the window allows for that.
  const double from = unsettledSends_.first() - kSendStampSlackSeconds;
  double until = from;
  while (!unsettledSends_.isEmpty() && unsettledSends_.first() < settledBefore) until = unsettledSends_.takeFirst();
  until = std::min(until + kSendStampSlackSeconds, settledBefore);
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
      QList<qint64> ids;
      while (rs.next()) ids.append(rs.longLongIntForColumn(QStringLiteral("id")));
      rs.close();
      for (const qint64 id : ids) {
        const ChatPtr row = Chat::read(id, db);
        if (row && row->checkIsSending()) failed.append(id);
      }
    });
    platform::DispatchQueue::main()->async([self, failed] {
      if (!self) return;
      self->checkingFailed_ = false;
      bool told = false;
      for (const qint64 id : failed) {
        if (self->failedTold_.contains(id)) continue;
        self->failedTold_.insert(id);
        told = true;
      }
      if (told) self->view_.showAlert(foundation::localized(kReactionNotSentKey));
    });
  });
}

void IMViewReactions::imFeedbackSelectViewMoreEmojiTap() {
  imFeedbackSelectViewBGTap();
  const IMViewController::Later& later = IMViewController::later();
  if (!later.getEmojiJsonInfoWithCompletion) {
    DLogWarn("the emoji catalogue is not available; no emoji window opens");
    return;
  }
  newEmojiWindow(QStringLiteral(""));

  struct Pending {
    bool show = true;
    std::optional<chatemoji::EmojiCollectionRequest> request;
  };
  auto pending = std::make_shared<Pending>();
  QPointer<IMViewReactions> self(this);
  later.getEmojiJsonInfoWithCompletion(view_, [self, pending](const std::optional<cells::CatalogueEmojiList>& list) {
    if (!self) return;
    IMViewController& view = self->view_;
    const IMViewController::Later& hooks = IMViewController::later();
    if (list) {
      pending->request = self->emojiRequest(
          view, hooks, *list, false, view.roomInfo ? view.roomInfo->chatRoomId() : std::nullopt, [self] {
            if (self) self->unsettledSends_.append(platform::NetworkClock::sharedNetworkClock().now());
          });
    } else {
      pending->show = false;
      if (hooks.downloadEmojiJsonInfoWithCompletion) {
        hooks.downloadEmojiJsonInfoWithCompletion(view, [self](bool ok) {
          platform::DispatchQueue::main()->async([self, ok] {
            if (!self) return;
            if (ok) {
              self->imFeedbackSelectViewMoreEmojiTap();
            } else {
              self->view_.showAlert(foundation::localized(kEmojiUnavailableKey));
            }
          });
        });
      }
    }
    // The group is left: the window shows on a later turn of the GUI thread.
    platform::DispatchQueue::main()->async([self, pending] {
      if (!self || !pending->show || !pending->request || !self->emojiCollectionWindowController()) return;
      self->showEmojiWindowContent(self->view_, IMViewController::later(), *pending->request);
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
  if (!media) return;
  const imreactions::Services& s = services();
  if (!s.canInfoMessage || !s.showMessageInfo) {
    DLogInfo("message information is not available; the reaction summary opens nothing");
    return;
  }
  if (!s.canInfoMessage(view_, media)) return;
  s.showMessageInfo(view_, media, media->global_id, false, view_.roomInfo);
}

IMViewReactions& IMViewController::reactions() {
  if (!reactions_) reactions_ = std::make_unique<IMViewReactions>(*this);
  return *reactions_;
}
