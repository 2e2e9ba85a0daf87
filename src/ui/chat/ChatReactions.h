#pragma once
// The reaction picker of a chat view, alike for every kind of conversation: made on first use
// over the whole view (hidden), opened for a message once the user's own reaction on it is read
// off the GUI thread (only the newest opening shows), a quick reaction sent by the kind's own
// sending, and the more-emoji window's life. What differs by kind (sending, the emoji window's
// content, whether a click outside removes the picker) is the kind's: its reactions class and
// core/conversation/ReactionRules.h. GUI thread only.
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "ui/cells/IMFeedbackSelectView.h"
#include "ui/chat/ChatEmojiRequest.h"
#include "ui/shell/CustomTittleWindowController.h"

class BaseMessageViewController;
class MessageProtocol;
class QWidget;

class ChatReactions : public QObject {
  Q_OBJECT

 public:
  explicit ChatReactions(BaseMessageViewController& view);
  ~ChatReactions() override;

  // The picker, made on first use (hidden).
  IMFeedbackSelectView* feedbackSelectView();
  // The message (or album photo) the open picker reacts to; null when no picker is open.
  std::shared_ptr<MessageProtocol> feedbackTempMessage;

  // Shows the picker marking `value` (-1: none), its strip at the pointer's place now, or at a
  // point of the view's coordinates.
  void showFeedbackSelectView(qint32 value);
  void showFeedbackSelectView(qint32 value, const QPointF& pointInView);
  // The user's newest reaction on the message (its value and owner) is read off the GUI thread,
  // then the picker opens for it at `pointInView`; only the newest request opens.
  void openFeedbackSelectViewForMessage(const std::shared_ptr<MessageProtocol>& message, const QPointF& pointInView);

  // The picker's reports: a quick reaction is sent for the open message, a click outside closes.
  void imFeedbackSelectViewButtonTap(qint32 value);
  void imFeedbackSelectViewBGTap();
  virtual void imFeedbackSelectViewMoreEmojiTap() = 0;

  // Sends one reaction of `value` on `globalId` the way the kind sends it.
  virtual void sendInfo(qint32 value, std::optional<qint64> globalId, const QString& owner) = 0;

  // The more-emoji window and its content while they exist.
  CustomTittleWindowController* emojiCollectionWindowController() const { return emojiCollectionWindowController_; }
  QWidget* emojiCollectionViewController() const { return emojiCollectionViewController_; }

 protected:
  QPointF pointerInView() const;
  void hideFeedbackSelectView();
  // A new, empty emoji window with `title` in place of any earlier one.
  void newEmojiWindow(const QString& title);
  // The window shows `content`.
  void showEmojiContent(QWidget* content);
  void closeEmojiWindow();

  // The emoji window's request for the open picker's message: the catalogue `list`, the kind's
  // recent emoji (when it has any), and, once an emoji is sent, `onSent` before the picker hides
  // and the window closes.
  template <class View, class Hooks>
  chatemoji::EmojiCollectionRequest emojiRequest(View& view, const Hooks& hooks, const cells::CatalogueEmojiList& list,
                                                 bool isGroup, std::optional<qint64> chatRoomID,
                                                 std::function<void()> onSent = {}) {
    std::optional<cells::CatalogueEmojiList> recent;
    if (hooks.getRecentUsedEmoji) recent = hooks.getRecentUsedEmoji(view);
    return emojiRequest(list, std::move(recent), isGroup, chatRoomID, std::move(onSent));
  }
  // The kind's content for `request` shows in the emoji window; without content nothing shows.
  template <class View, class Hooks>
  void showEmojiWindowContent(View& view, const Hooks& hooks, const chatemoji::EmojiCollectionRequest& request) {
    QWidget* content =
        hooks.makeEmojiCollectionViewController ? hooks.makeEmojiCollectionViewController(view, request) : nullptr;
    if (!content) return noEmojiContent();
    if (hooks.reloadRecentViewController) hooks.reloadRecentViewController(view, content);
    showEmojiContent(content);
  }

  QPointer<IMFeedbackSelectView> feedbackSelectView_;

 private:
  chatemoji::EmojiCollectionRequest emojiRequest(const cells::CatalogueEmojiList& list,
                                                 std::optional<cells::CatalogueEmojiList> recent, bool isGroup,
                                                 std::optional<qint64> chatRoomID, std::function<void()> onSent);
  void noEmojiContent();

  BaseMessageViewController& base_;
  QPointer<CustomTittleWindowController> emojiCollectionWindowController_;
  QPointer<QWidget> emojiCollectionViewController_;
  quint64 lookupRequest_ = 0;
};
