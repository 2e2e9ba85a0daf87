#pragma once
// The reaction picker of a chat view, alike for every kind of conversation: made on first use
// over the whole view (hidden), opened for a message once the user's own reaction on it is read
// off the GUI thread (only the newest opening shows), a quick reaction sent by the kind's own
// sending, the more-emoji window and the information panel of a photo's reactions. What differs
// by kind (where a reaction goes, the emoji window's title and catalogue, whether a click outside
// removes the picker, which failures the user is told of) is the kind's: its conversation source
// and core/conversation/ReactionRules.h. GUI thread only.
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "ui/cells/IMFeedbackSelectView.h"
#include "ui/chat/ChatReactionKind.h"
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
  // More emoji: the picker goes, then the kind's emoji window opens for the message once the
  // catalogue is there (downloaded first when none is cached; a download that succeeds runs this
  // again). The catalogue's answers come back on the GUI thread, and only while this lives.
  void imFeedbackSelectViewMoreEmojiTap();

  // Sends one reaction of `value` on `globalId`: the payload of the global id, owner, type 1, the
  // value and an empty comment, handed to the kind's sending manager.
  void sendInfo(qint32 value, std::optional<qint64> globalId, const QString& owner);

  // A click on a photo's reaction summary: the read and reaction information panel, when the
  // photo has one.
  void showPhotoReactionInfo(const std::shared_ptr<MessageProtocol>& photo);

  // The more-emoji window and its content while they exist.
  CustomTittleWindowController* emojiCollectionWindowController() const { return emojiCollectionWindowController_; }
  QWidget* emojiCollectionViewController() const { return emojiCollectionViewController_; }

 protected:
  QPointF pointerInView() const;
  void hideFeedbackSelectView();

  QPointer<IMFeedbackSelectView> feedbackSelectView_;

 private:
  // A new, empty emoji window with `title` in place of any earlier one.
  void newEmojiWindow(const QString& title);
  void emojiCatalogueArrived(const chatreactions::Catalogue& list);
  void closeEmojiWindow();

  BaseMessageViewController& base_;
  QPointer<CustomTittleWindowController> emojiCollectionWindowController_;
  QPointer<QWidget> emojiCollectionViewController_;
  quint64 lookupRequest_ = 0;
  // The kind's emoji window hooks of the latest more-emoji tap.
  std::shared_ptr<const chatreactions::EmojiWindow> emojiWindow_;
};
