#pragma once
// The pinned messages of a one-to-one chat: every shown pin notice (kind 30) of the room counts
// as a pin; the newest five are listed in a small list above the messages. Folded, one row shows
// the newest pin and the number of pins; unfolded, every pin has a row with a button that drops
// it, and a last row drops them all. Clicking a pin jumps to its message. Dropping a pin only
// hides its notice on this device.
//
// GUI thread only. Database reads and writes run on the shared background queue; their answers
// come back on the GUI thread while the view lives.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>

#include "core/database/records/Chat.h"
#include "ui/cells/IMMessageUIModel.h"

class IMViewController;
class PinMsgCell;
class PinMsgView;
class QPushButton;
class QScrollArea;
class QWidget;

class IMViewPins : public QObject {
  Q_OBJECT

 public:
  static constexpr int kMaxPins = 5;
  static constexpr double kFoldedRowHeight = 52;
  static constexpr double kTipRowHeight = 32;
  // The space between rows of the list.
  static constexpr double kRowSpacing = 2;

  explicit IMViewPins(IMViewController& vc);
  ~IMViewPins() override;

  // Newest pin first; at most kMaxPins.
  QList<ChatPtr> pinChats;
  bool isPinFolded() const { return isPinFolded_; }
  // A change reloads the list at once.
  void setIsPinFolded(bool folded);
  // The list, its scroll view and the height the view's layout gives the pin area.
  QWidget* pinTableView() const { return pinTableView_; }
  QScrollArea* pinScrollView() const { return pinScrollView_; }
  double pinScrollViewHeight = 0;

  // Reads the room's pins; beyond the newest five, each is hidden in the database.
  void loadPinMessage();
  // A pin just sent or received goes first when not listed yet; the oldest beyond five leave the
  // list and are hidden. The caller reloads the list. An own pin whose sending failed is told
  // and the list is read again from what is stored.
  void addPinChat(const ChatPtr& pin);
  // Out of the list only (no database change).
  void removePinChat(const ChatPtr& pin);
  void removeAllPinChats();
  bool canShowPinView() const { return !pinChats.isEmpty(); }
  // Sets the list up if needed, sets the area's height and rebuilds the rows.
  void pinTableViewReload();
  // Later on the GUI thread (the view held weakly), or now.
  void pinTableViewReloadDispatchToMainQueue(bool later);
  void initializePinView();
  void updatePinViewHeight();
  // Folds the list.
  void onPinGestureView();

  // The list's rows: folded one row (none without pins); unfolded each pin and the last row.
  int pin_numberOfRowsInTableView() const;
  double pin_tableView_heightOfRow(int row) const;
  // The row's cell, filled; null past the rows.
  PinMsgCell* pin_tableView_viewForTableColumn(int row);

  // The bars' buttons.
  void pinMsgViewOnLeftButton(PinMsgView* view, QPushButton* button);
  void pinMsgViewOnRightButton(PinMsgView* view, QPushButton* button);

  // The message menu's Pin: a pin notice naming the row's message goes to the peer. A message
  // without a server id is logged and nothing is sent.
  void pinMessageByObject(const IMMessageUIModelPtr& model);

  // Each refresh tick: an own pin whose sending has failed (still unsent past its grace time) is
  // told, hidden and the list read again.
  void checkFailedPins();

  // The view lays the pin area out from `top` at `width`; answers the top of what follows.
  int layoutPinArea(int top, int width);
  // The rows on screen now, in order (tests and snapshots).
  QList<PinMsgCell*> visibleCellsForTesting() const;

 private:
  // Reads the pins off the GUI thread after hiding `hide` there, and applies them.
  void readPins(QList<ChatPtr> hide);
  void applyPins(QList<ChatPtr> pins);
  void hidePins(QList<ChatPtr> pins);
  bool failedOwnPin(const Chat& pin) const;
  // Told once each, out of the list, hidden, and the list read again.
  void dropFailedPins(const QList<ChatPtr>& failed);
  double rowHeightOfPin(const Chat& pin) const;
  void layoutRows();

  IMViewController& vc_;
  bool isPinFolded_ = false;
  QWidget* pinTableView_ = nullptr;
  QScrollArea* pinScrollView_ = nullptr;
  bool initialized_ = false;
  // The list's content height after its last reload (rows and their spacing).
  double tableHeight_ = 0;
  QList<PinMsgCell*> cells_;
  int shownRows_ = 0;
  // Pins whose failure was told (each once).
  QSet<qint64> failedTold_;
  quint64 readGeneration_ = 0;
  // Pins added while a read runs (its answer does not know them).
  QList<ChatPtr> liveAdded_;
};
