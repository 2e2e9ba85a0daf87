#pragma once
// Three services of the chat view base that every chat view shares: link previews of text rows,
// the read-information panel of a message and the rule deciding which messages offer it, and Esc
// closing the base's layers before a chat. Owned by the chat view base; GUI thread only.
//
// Link previews, while the user's switch is on: a plain (not HTML) text row's first web link is
// looked up once per text while the view lives (a text without one is examined once); a preview
// kept in memory or in the account's database is attached, otherwise the page is fetched through
// the address guard off the GUI thread, stored under the link's digest and attached to every row
// of that text still waiting, and the table reloads. A failed fetch leaves no mark, so the next
// build of the row tries again.
#include <QHash>
#include <QPointer>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

#include "core/linkpreview/LinkPreviewFetcher.h"
#include "ui/cells/IMMessageUIModel.h"

class BaseMessageViewController;
class ChatRoom;
class GroupInfo;
class MessageProtocol;
class QWidget;

namespace chatpreview {

// The room of a message's information: a one-to-one room or a group.
struct MessageInfoRoom {
  std::shared_ptr<ChatRoom> chatRoom;
  std::shared_ptr<GroupInfo> group;
};

// What the base takes from the read-information panel and the in-chat search, built by their own
// work. Registered once at start on the GUI thread; each unset service is logged and does nothing.
struct Services {
  // Hands the message to the view's panel (made on first use, with the view as its delegate)
  // and answers the panel, which the base then lays over the whole chat; null when none.
  std::function<QWidget*(BaseMessageViewController& base, const std::shared_ptr<MessageProtocol>& record,
                         std::optional<qint64> globalId, bool isGroup, const MessageInfoRoom& room)>
      showMessageInfo;
  // Esc's share of the in-chat search: when its view shows, it clears its text or filter, or
  // else hides; true when it showed.
  std::function<bool(BaseMessageViewController& base)> closeChatroomSearchByESC;
};
void setServices(Services services);
const Services& services();

}  // namespace chatpreview

class BaseMessagePreview {
 public:
  explicit BaseMessagePreview(BaseMessageViewController& view);
  ~BaseMessagePreview();

  // Attaches a kept preview to the text row, or starts its lookup.
  void checkMessageLinkPreview(const IMMessageUIModelPtr& model);

  // Whether the message has read information: decrypted, and of a kind that has it (texts,
  // pictures, voice, video, GIFs, files, stickers, contact cards, post notices 700 to 702 and
  // kanban notices 900 to 902, 907 and 908).
  static bool canInfoMessage(const IMMessageUIModel& model);
  static bool canInfoMessage(const std::shared_ptr<MessageProtocol>& albumMedia);
  static bool hasReadInfo(int kind);

  // Lays the message's read-information panel over the chat view (an earlier showing removed
  // first) and hands it the message.
  void showMessageInfo(const std::shared_ptr<MessageProtocol>& record, std::optional<qint64> globalId, bool isGroup,
                       const chatpreview::MessageInfoRoom& room);
  // The panel's close button and dimmed background: the panel leaves the chat view.
  void messageInfoDidPressCloseButton();
  bool messageInfoShowing() const;

  // Esc, one press: closes the panel, cancels the selection bar and steps the in-chat search
  // back; true only when none of them was open (the chat may close).
  bool checkShouldCloseChatRoomByESC();

  // Tests: the page fetch (the real guarded fetch by default).
  using Fetch = std::function<linkpreview::FetchResult(const QUrl&)>;
  static void setFetchForTesting(Fetch fetch);

 private:
  // The preview goes to every row of the text still waiting; the table reloads.
  void attach(const QString& text, const LinkPreviewInfoPtr& info);

  BaseMessageViewController& view_;
  // Text -> its first link (empty: the text has none), once examined.
  QHash<QString, QUrl> textLinks_;
  // Texts whose lookup runs, with the rows waiting for it.
  QHash<QString, QList<std::weak_ptr<IMMessageUIModel>>> inFlight_;
  QPointer<QWidget> messageInfoView_;
};
