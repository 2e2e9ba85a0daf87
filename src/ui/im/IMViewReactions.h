#pragma once
// Reactions in the one-to-one chat view: the floating reaction picker over the view, the reaction
// sent to the peer, the emoji window for more emoji, and the reaction button and summary of an
// album photo. The view owns one of these (`IMViewController::reactions()`).
//
// The picker is made on first use and pinned over the whole view; a quick reaction only hides
// it, a click outside (or more emoji) removes it and the next opening makes a new one. Nothing
// here changes a row: the reaction goes to the sending manager, which stores and publishes it
// (and resends what does not arrive), and the rows show the counts the service sends back.
//
// GUI thread; the look-up of the user's own reaction runs in the account's read-only pool.
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QSet>
#include <memory>
#include <optional>

#include "ui/cells/IMFeedbackSelectView.h"
#include "ui/im/IMViewReactionsServices.h"
#include "ui/shell/CustomTittleWindowController.h"

class AlbumMedia;
class IMMessageItem;
class IMViewController;
class MessageProtocol;
class QWidget;

class IMViewReactions : public QObject {
  Q_OBJECT

 public:
  explicit IMViewReactions(IMViewController& view);
  ~IMViewReactions() override;

  static void setServices(imreactions::Services services);
  static const imreactions::Services& services();

  // The picker, made on first use (hidden).
  IMFeedbackSelectView* feedbackSelectView();
  // The picker while it exists; null otherwise.
  IMFeedbackSelectView* existingFeedbackSelectView() const { return feedbackSelectView_; }
  // The message (or album photo) the open picker reacts to; null when no picker is open.
  std::shared_ptr<MessageProtocol> feedbackTempMessage;

  // Shows the picker marking `value` (-1: none), its strip at the pointer's place now, or at a
  // point of the view's coordinates.
  void showFeedbackSelectView(qint32 value);
  void showFeedbackSelectView(qint32 value, const QPointF& pointInView);

  // The user's newest reaction on the message (its value and owner) is read off the GUI thread,
  // then the picker opens for it at `pointInView`; only the newest request opens.
  void openFeedbackSelectViewForMessage(const std::shared_ptr<MessageProtocol>& message, const QPointF& pointInView);

  // The picker's delegate side.
  void imFeedbackSelectViewButtonTap(qint32 value);
  void imFeedbackSelectViewBGTap();
  void imFeedbackSelectViewMoreEmojiTap();

  // Sends the reaction to the peer: the payload of the global id, owner, type 1, the value and an
  // empty comment. Without a peer account nothing can be sent and the user is told.
  void sendInfo(qint32 value, std::optional<qint64> globalId, const QString& owner);

  // Tells the user, once per reaction, of each one this view sent (from the picker or the emoji
  // window) that the service had not taken when its sending grace time ran out: the manager no
  // longer sends it then. The shown counts stay the service's. Called by the view's tick with the
  // network time; the look-up runs in the account's read-only pool.
  void checkFailedReactions(double now);

  // An album photo's reaction button and reaction summary.
  void mediaViewFeedbackButtonClickMedia(const std::shared_ptr<AlbumMedia>& media, IMMessageItem* item);
  void mediaViewFeedbackButtonClickMedia(const std::shared_ptr<AlbumMedia>& media, IMMessageItem* item,
                                         const QPointF& pointInView);
  void mediaViewFeedbackResultClickMedia(const std::shared_ptr<AlbumMedia>& media, IMMessageItem* item);

  // The more-emoji window and its content, made new on every more-emoji tap.
  CustomTittleWindowController* emojiCollectionWindowController() const { return emojiCollectionWindowController_; }
  QWidget* emojiCollectionViewController() const { return emojiCollectionViewController_; }

 private:
  QPointF pointerInView() const;
  void hideFeedbackSelectView();
  void closeEmojiWindow();

  IMViewController& view_;
  QPointer<IMFeedbackSelectView> feedbackSelectView_;
  QPointer<CustomTittleWindowController> emojiCollectionWindowController_;
  QPointer<QWidget> emojiCollectionViewController_;
  quint64 lookupRequest_ = 0;
  // Network times of this view's reaction sends not yet past their grace time.
  QList<double> unsettledSends_;
  QSet<qint64> failedTold_;
  bool checkingFailed_ = false;
};
