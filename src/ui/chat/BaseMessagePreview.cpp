/*
 * Adds link previews to text rows, decides which messages have an info panel, and shows and hides
 * that panel. A row's text is first checked against the links already found; on a miss a
 * background queue finds the link, reads the stored preview or fetches one, and goes back to the
 * GUI thread to update the waiting rows. The background step touches neither the table of links
 * nor that of waiting rows. The panel itself comes from a registered service, and the Esc handling
 * here hides it.
 */
#include "ui/chat/BaseMessagePreview.h"

#include "ui/foundation/PinToParent.h"

#include <QEvent>
#include <QWidget>

#include "core/database/DataBaseManager.h"
#include "core/foundation/Log.h"
#include "core/foundation/MessageKinds.h"
#include "core/linkpreview/LinkPreviewAddressGuard.h"
#include "core/linkpreview/LinkPreviewInfoCache.h"
#include "core/rooms/AlbumMedia.h"
#include "core/settings/InAppSettingManager.h"
#include "platform/DispatchQueue.h"
#include "ui/cells/IMMessageTextItem.h"
#include "ui/cells/LinkRule.h"
#include "ui/chat/BaseMessageViewController.h"

namespace chatpreview {

namespace {
Services& registered() {
  static Services s;
  return s;
}
}  // namespace

void setServices(Services services) {
  registered() = std::move(services);
}

const Services& services() {
  return registered();
}

}  // namespace chatpreview

namespace {

BaseMessagePreview::Fetch& fetchOverride() {
  static BaseMessagePreview::Fetch fetch;
  return fetch;
}

// One lookup at a time: previews are never urgent, and a chat full of links must not open a
// connection per row at once.
platform::DispatchQueue::Ptr lookupQueue() {
  static const auto queue = platform::DispatchQueue::create(QStringLiteral("DNMR.LinkPreview"));
  return queue;
}

// The first web link of the text; empty when there is none.
QUrl firstLink(const QString& text) {
  for (const links::LinkMatch& match : links::findLinks(text)) {
    const QUrl url(match.url);
    // A link that fails this test doesn't end the search: with two links where the second alone is
    // fetchable, the second is returned.
    if (linkpreview::isFetchableUrl(url)) return url;
  }
  return {};
}

}  // namespace

BaseMessagePreview::BaseMessagePreview(BaseMessageViewController& view) : view_(view) {}

BaseMessagePreview::~BaseMessagePreview() = default;

void BaseMessagePreview::setFetchForTesting(Fetch fetch) {
  fetchOverride() = std::move(fetch);
}

void BaseMessagePreview::checkMessageLinkPreview(const IMMessageUIModelPtr& model) {
  if (!model || !InAppSettingManager::getShowLinkPreview()) return;
  if (model->msgType != foundation::kTypeText || model->isHTMLString) return;
  const QString text = model->text;
  const QString account = DataBaseManager::instance().getLoginAccountName();
  if (text.isEmpty() || account.isEmpty()) return;
  // A text has three states: no entry means not examined, an empty URL means no link, and a URL
  // means the link is known. A known link with no cached preview goes on to a new lookup.
  if (const auto known = textLinks_.constFind(text); known != textLinks_.constEnd()) {
    if (known->isEmpty()) return;  // examined once: no link
    const QString key = LinkPreviewInfoCache::keyForUrl(*known);
    if (auto kept = LinkPreviewInfoCache::instance().getLinkPreviewInfoFromCache(account, key)) {
      // The row is being built: no reload.
      if (auto item = std::dynamic_pointer_cast<IMMessageTextItem>(model->item)) item->setLinkPreviewInfo(kept);
      return;
    }
  }
  // Rows with the same text share one lookup. The list holds weak pointers, so waiting doesn't
  // keep a row alive.
  if (auto waiting = inFlight_.find(text); waiting != inFlight_.end()) {
    waiting->append(model);
    return;
  }
  inFlight_.insert(text, {model});
  const Fetch fetch = fetchOverride();
  QPointer<BaseMessageViewController> weakView(&view_);
  lookupQueue()->async([text, account, fetch, weakView] {
    const QUrl url = firstLink(text);
    LinkPreviewInfoPtr info;
    if (!url.isEmpty()) {
      const QString key = LinkPreviewInfoCache::keyForUrl(url);
      // Tried before the network. As lookups run one after another, a second text with the same
      // link can use what the first one stored.
      info = LinkPreviewInfoCache::instance().readLinkPreviewInfo(account, key);
      if (!info) {
        const linkpreview::FetchResult result = fetch ? fetch(url) : linkpreview::fetchMetadata(url);
        if (result.error == linkpreview::FetchError::None) {
          info = std::make_shared<LinkPreviewInfo>(LinkPreviewInfo::fromMetadata(result.metadata));
          LinkPreviewInfoCache::instance().setLinkPreviewInfoToCache(account, info, key);
        }
      }
    }
    platform::DispatchQueue::main()->async([weakView, text, url, info] {
      if (!weakView) return;
      BaseMessagePreview& self = weakView->preview();
      // Recorded even when the fetch failed. With the waiting entry removed below, the next build
      // finds the link, misses the cache and starts a new lookup.
      self.textLinks_.insert(text, url);
      if (url.isEmpty()) return;  // the mark stays: a text without a link is examined once
      if (info)
        self.attach(text, info);
      else
        self.inFlight_.remove(text);  // failed: the next build of the row tries again
    });
  });
}

void BaseMessagePreview::attach(const QString& text, const LinkPreviewInfoPtr& info) {
  // The entry is removed before the rows are updated, so a row built by the reload can't be put on
  // a finished list.
  const QList<std::weak_ptr<IMMessageUIModel>> waiting = inFlight_.take(text);
  bool changed = false;
  for (const auto& weak : waiting) {
    const auto model = weak.lock();
    if (!model) continue;
    auto item = std::dynamic_pointer_cast<IMMessageTextItem>(model->item);
    if (!item) continue;
    item->setLinkPreviewInfo(info);
    item->clearCachedMediaViews();
    changed = true;
  }
  // One reload serves all updated rows; when every waiting row has gone, the table is left alone.
  if (changed) view_.reloadMessageTable();
}

bool BaseMessagePreview::hasReadInfo(int kind) {
  switch (kind) {
    case foundation::kTypeText:
    case foundation::kTypeImage:
    case foundation::kTypeVoice:
    case foundation::kTypeVideo:
    case foundation::kTypeGif:
    case foundation::kTypeFile:
    case foundation::kTypeSticker:
    case foundation::kTypeContactCard:
    case foundation::kTypeKanbanAllCardsMoved:
    case foundation::kTypeKanbanShared:
      return true;
    default:
      // The two ranges include both ends and depend on the order of the kind numbers: a new kind
      // numbered between two bounds counts as having info without being listed here.
      return (kind >= foundation::kTypePostAdded && kind <= foundation::kTypePostCommented) ||
             (kind >= foundation::kTypeKanbanCardAdded && kind <= foundation::kTypeKanbanCardEvent);
  }
}

bool BaseMessagePreview::canInfoMessage(const IMMessageUIModel& model) {
  if (model.notDecoded()) return false;
  return hasReadInfo(model.msgType);
}

bool BaseMessagePreview::canInfoMessage(const std::shared_ptr<MessageProtocol>& albumMedia) {
  const auto media = std::dynamic_pointer_cast<AlbumMedia>(albumMedia);
  if (!media || media->notDecoded() || !media->messageType) return false;
  return hasReadInfo(*media->messageType);
}

void BaseMessagePreview::showMessageInfo(const std::shared_ptr<MessageProtocol>& record, std::optional<qint64> globalId,
                                         bool isGroup, const chatpreview::MessageInfoRoom& room) {
  const auto& show = chatpreview::services().showMessageInfo;
  if (!show) {
    DLogWarn("showMessageInfo is not available");
    return;
  }
  // A panel still showing leaves first; the view owns the panel, which is made once and reused.
  if (messageInfoShowing()) messageInfoView_->hide();
  QWidget* panel = show(view_, record, globalId, isGroup, room);
  if (!panel) return;
  messageInfoView_ = panel;
  // Reparenting hides a QWidget, which is why show() has to come after it.
  if (panel->parentWidget() != &view_) panel->setParent(&view_);
  foundation::pinToParent(panel);
  panel->show();
  panel->raise();
}

void BaseMessagePreview::messageInfoDidPressCloseButton() {
  if (messageInfoView_) messageInfoView_->hide();
}

bool BaseMessagePreview::messageInfoShowing() const {
  // isHidden() reflects the panel's own state, so the panel counts as showing even while the chat
  // view is off screen, which isVisible() would deny.
  return messageInfoView_ && messageInfoView_->parentWidget() == &view_ && !messageInfoView_->isHidden();
}

bool BaseMessagePreview::checkShouldCloseChatRoomByESC() {
  // Each step runs whatever the earlier ones did, so one press can close the panel, the confirm
  // view and the search together. True comes back only when none of them reported anything to
  // close.
  bool close = true;
  if (messageInfoShowing()) {
    messageInfoDidPressCloseButton();
    close = false;
  }
  if (view_.closeSelectConfirmViewByESC()) close = false;
  const auto& search = chatpreview::services().closeChatroomSearchByESC;
  if (search && search(view_)) close = false;
  return close;
}
