#pragma once
// Reactions in the one-to-one chat view: the shared picker, sending and emoji window
// (ui/chat/ChatReactions.h, the peer's part in OneToOneSourceReactions.cpp), the reaction button
// and summary of an album photo, and the notice of reactions the service never took. The view
// owns one of these (`IMViewController::reactions()`).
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
#include "ui/chat/ChatReactions.h"
#include "ui/shell/CustomTittleWindowController.h"

class AlbumMedia;
class IMMessageItem;
class IMViewController;
class MessageProtocol;
class QWidget;

class IMViewReactions : public ChatReactions {
  Q_OBJECT

 public:
  explicit IMViewReactions(IMViewController& view);
  ~IMViewReactions() override;

  // The picker while it exists; null otherwise.
  IMFeedbackSelectView* existingFeedbackSelectView() const { return feedbackSelectView_; }

  // A reaction went to the sending manager now (from the picker or the emoji window).
  void noteSent();
  // Tells the user, once per reaction, of each one this view sent that the service had not taken
  // when its sending grace time ran out: the manager no longer sends it then. The shown counts
  // stay the service's. Called by the view's tick with the network time; the look-up runs in the
  // account's read-only pool.
  void checkFailedReactions(double now);

  // An album photo's reaction button and reaction summary.
  void mediaViewFeedbackButtonClickMedia(const std::shared_ptr<AlbumMedia>& media, IMMessageItem* item);
  void mediaViewFeedbackButtonClickMedia(const std::shared_ptr<AlbumMedia>& media, IMMessageItem* item,
                                         const QPointF& pointInView);
  void mediaViewFeedbackResultClickMedia(const std::shared_ptr<AlbumMedia>& media, IMMessageItem* item);

 private:
  IMViewController& view_;
  // Network times of this view's reaction sends not yet past their grace time.
  QList<double> unsettledSends_;
  QSet<qint64> failedTold_;
  bool checkingFailed_ = false;
};
