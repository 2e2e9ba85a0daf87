/*
 * Attaches the conversation search panel to a chat view and answers the panel's requests. The
 * first showSearchView() makes the panel as a child of the chat view and a Host as a child of the
 * panel; later calls find both again and set them up for the room given. The Host keeps the panel
 * below the header, and passes chosen messages and the "nothing found" notice on to the chat view.
 * install() connects these functions to the one-to-one and group chat views and to the shared Esc
 * handling.
 */
#include "ui/search/ChatSearchPanelHost.h"

#include <QEvent>
#include <QPointer>

#include "core/database/records/Chat.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "ui/chat/BaseMessagePreview.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/chat/IMHeadView.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/im/IMViewController.h"
#include "ui/search/ChatRoomSearchViewController.h"

namespace chatsearchpanel {

namespace {

const QString kNoResultsKey = QStringLiteral("No Search Results");
const QString kHostName = QStringLiteral("chatSearchPanelHost");

// The chat view's side of the panel: placement and the panel's four requests.
class Host : public QObject, public ChatRoomSearchViewControllerDelegate {
 public:
  // Being the panel's child, the host is deleted with it; the panel itself holds just a plain
  // delegate pointer. The chat view is watched because the panel sits outside its layouts and has
  // to follow its size.
  Host(BaseMessageViewController& base, ChatRoomSearchViewController& panel)
      : QObject(&panel), base_(&base), panel_(&panel) {
    setObjectName(kHostName);
    base.installEventFilter(this);
  }
  // Called on each opening. Installing the same filter twice on a widget does not double it, and
  // events of an earlier header are ignored because eventFilter() compares with header_.
  void setHeader(QWidget* header) {
    header_ = header;
    if (header) header->installEventFilter(this);
  }
  void place() {
    if (!base_ || !panel_) return;
    int top = 0;
    // The panel starts at the header's lower edge in the chat view's coordinates: a header at y 10
    // that is 50 high gives 60. mapTo() needs the chat view to be an ancestor of the header.
    // Without a header the panel starts at 0.
    if (header_ && header_->parentWidget()) top = header_->mapTo(base_.data(), QPoint(0, header_->height())).y();
    panel_->setGeometry(0, top, base_->width(), height_);
    // The panel overlaps its siblings, so it has to be brought above them.
    panel_->raise();
  }

  void onChatroomSearchViewNeedHide() override {
    if (panel_) panel_->hide();
  }
  // Called during setup and whenever the list grows or collapses; the height is kept so that later
  // resizes reuse it.
  void onChatroomSearchViewNeedChangeHeightWithHeight(float height) override {
    height_ = static_cast<int>(height);
    place();
  }
  void onChatroomSearchViewSelectMessageWithChatObject(const std::shared_ptr<MessageProtocol>& object) override {
    // The kind of chat view decides: a one-to-one chat scrolls to Chat records and ignores other
    // kinds, while a group chat gets the object as it is.
    if (auto* chat = qobject_cast<IMViewController*>(base_.data())) {
      if (std::dynamic_pointer_cast<Chat>(object)) chat->scrollToChat(object, true);
    } else if (auto* group = qobject_cast<GroupIMViewController*>(base_.data())) {
      group->onChatroomSearchViewSelectMessageWithChatObject(object);
    }
  }
  void onChatroomSearchViewNotFound() override {
    if (base_) base_->showToast(foundation::localized(kNoResultsKey), QString());
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // A header that moves or changes height shifts the panel's top as well. The event is passed on
    // and never stopped here.
    if ((watched == base_ || watched == header_) && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
      place();
    return QObject::eventFilter(watched, event);
  }

 private:
  QPointer<BaseMessageViewController> base_;
  QPointer<ChatRoomSearchViewController> panel_;
  QPointer<QWidget> header_;
  int height_ = kPanelHeight;
};

// Host has no meta-object of its own: it is found by name among the panel's children.
Host* hostOf(ChatRoomSearchViewController* panel) {
  QObject* host = panel ? panel->findChild<QObject*>(kHostName, Qt::FindDirectChildrenOnly) : nullptr;
  // The cast is unchecked, so no other direct child of the panel may carry the host's name. A null
  // panel gives null.
  return static_cast<Host*>(host);
}

}  // namespace

void showSearchView(BaseMessageViewController& base, const std::shared_ptr<GroupInfo>& group,
                    const std::shared_ptr<ChatRoom>& room, QWidget* headerView, bool showMember) {
  ChatRoomSearchViewController* panel = base.chatroomSearchViewController;
  if (!panel) {
    panel = new ChatRoomSearchViewController(&base);
    auto* host = new Host(base, *panel);
    // Set before the setup below, whose first height request has to reach the host.
    panel->setDelegate(host);
    base.chatroomSearchViewController = panel;
  }
  Host* host = hostOf(panel);
  host->setHeader(headerView);
  host->place();
  panel->show();
  // Comes last: it focuses the field, which takes effect at once only in a visible panel, and it
  // calls back into the host, which needs the header by then.
  panel->setupRoomInfoWithRoomInfo(group, room, showMember);
}

void hideSearchView(BaseMessageViewController& base) {
  if (base.chatroomSearchViewController) base.chatroomSearchViewController->hide();
}

// False means that no panel was showing and the press is free for others. True also covers a press
// that only emptied the text or dropped the sender, with the panel still open.
bool closeByESC(BaseMessageViewController& base) {
  ChatRoomSearchViewController* panel = base.chatroomSearchViewController;
  if (!panel || panel->isHidden()) return false;
  if (panel->checkESCButton()) hideSearchView(base);
  return true;
}

void install() {
  IMViewController::hook(&imlater::Later::showSearchView) = [](IMViewController& vc, bool showMember) {
    showSearchView(vc, nullptr, vc.roomInfo, vc.headView, showMember);
  };

  // The services are fetched, changed in one entry and stored again, so that entries set by others
  // survive; the preview services below are handled the same way.
  imhead::Services head = IMViewController::headServices();
  head.showSearchView = [](IMViewController& vc, const std::shared_ptr<ChatRoom>& room, IMHeadView* headView,
                           bool showMember) { showSearchView(vc, nullptr, room, headView, showMember); };
  IMViewController::setHeadServices(std::move(head));

  // A group goes in without a room; the one-to-one hooks above do the reverse.
  GroupIMViewController::hook(&grouplater::Later::showSearchView) = [](GroupIMViewController& vc, bool showMember) {
    showSearchView(vc, vc.roomInfo(), nullptr, vc.headView, showMember);
  };
  // The group chat asks the base's layers (the panel among them) first, as the one-to-one chat
  // does; left alone when the start-up wiring already answers it.
  if (auto& closeLayers = GroupIMViewController::hook(&grouplater::Later::closeBaseLayersByESC); !closeLayers)
    closeLayers = [](GroupIMViewController& vc) { return !vc.preview().checkShouldCloseChatRoomByESC(); };

  chatpreview::Services preview = chatpreview::services();
  preview.closeChatroomSearchByESC = [](BaseMessageViewController& base) { return closeByESC(base); };
  chatpreview::setServices(std::move(preview));
}

}  // namespace chatsearchpanel
