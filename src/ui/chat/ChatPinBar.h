#pragma once
// The pinned-message list above a chat's messages, the same in every chat view. Folded, one row
// shows the newest pin and the number of pins; unfolded, every pin has a row whose close button
// drops it, and a last row drops them all. Clicking a pin jumps to its message. Dropping a pin
// only hides its notice on this device.
//
// ChatPinBar holds the widgets, the folding, the rows and the buttons; ChatPinList<Record> adds
// the list of pin records of one record class (Chat, GroupChat): reading the stored pins, adding
// a new one, hiding dropped ones. GUI thread only; database reads and writes run on the shared
// background queue and their answers come back on the GUI thread while the view lives.
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <algorithm>
#include <functional>
#include <memory>

#include "core/database/records/MessageProtocol.h"
#include "platform/DispatchQueue.h"
#include "ui/cells/IMMessageUIModel.h"

class BaseMessageViewController;
class PinMsgCell;
class PinMsgView;
class QPushButton;
class QScrollArea;
class QWidget;

class ChatPinBar : public QObject {
 public:
  static constexpr int kMaxPins = 5;
  static constexpr double kFoldedRowHeight = 52;
  static constexpr double kTipRowHeight = 32;
  // The space between rows of the list.
  static constexpr double kRowSpacing = 2;

  explicit ChatPinBar(BaseMessageViewController& view);
  ~ChatPinBar() override;

  bool isPinFolded() const { return isPinFolded_; }
  // A change reloads the list at once.
  void setIsPinFolded(bool folded);
  // Folds the list.
  void onPinGestureView();
  // The list, its scroll view and the height the view's layout gives the pin area.
  QWidget* pinTableView() const { return pinTableView_; }
  QScrollArea* pinScrollView() const { return pinScrollView_; }
  double pinScrollViewHeight = 0;

  // Sets the list up if needed, sets the area's height and rebuilds the rows.
  void pinTableViewReload();
  // Later on the GUI thread (the view held weakly), or now.
  void pinTableViewReloadDispatchToMainQueue(bool later);
  void initializePinView();
  void updatePinViewHeight();

  // The list's rows: folded one row (none without pins); unfolded each pin and the last row.
  int pin_numberOfRowsInTableView() const;
  double pin_tableView_heightOfRow(int row) const;
  // The row's cell, filled; null past the rows.
  PinMsgCell* pin_tableView_viewForTableColumn(int row);

  // The bars' buttons.
  void pinMsgViewOnLeftButton(PinMsgView* view, QPushButton* button);
  void pinMsgViewOnRightButton(PinMsgView* view, QPushButton* button);

  // Names shown for these accounts changed: the rows of their pins name them anew.
  void namesChanged(const QSet<QString>& accounts);

  // The view lays the pin area out from `top` at `width`; answers the top of what follows.
  int layoutPinArea(int top, int width);
  // The rows on screen now, in order (tests and snapshots).
  QList<PinMsgCell*> visibleCellsForTesting() const;

 protected:
  using MessagePtr = std::shared_ptr<MessageProtocol>;
  using Finder = std::function<MessagePtr(qint64 globalId)>;

  virtual qsizetype pinCount() const = 0;
  virtual const MessageProtocol& pinAt(qsizetype row) const = 0;
  // Out of the list and hidden in the database.
  virtual void closePin(qsizetype row) = 0;
  virtual void closeAllPins() = 0;
  // Reads a shown message by its server id, off the GUI thread.
  virtual Finder pinnedMessageFinder() const = 0;
  // The view's layout after the area's height changed.
  virtual void relayoutView() = 0;
  // The record a pin of the row names: the row's record when the service holds it (it has a
  // server id); null, logged, otherwise.
  static MessagePtr pinnableRecord(const IMMessageUIModelPtr& row);
  // The pin message naming the record, as the sending managers take it.
  static QJsonObject pinInfoOf(const MessageProtocol& record);

  BaseMessageViewController& view_;

 private:
  double rowHeightOfPin(const MessageProtocol& pin) const;
  void layoutRows();
  void openPinnedMessage(qsizetype row);

  bool isPinFolded_ = false;
  QWidget* pinTableView_ = nullptr;
  QScrollArea* pinScrollView_ = nullptr;
  bool initialized_ = false;
  // The list's content height after its last reload (rows and their spacing).
  double tableHeight_ = 0;
  QList<PinMsgCell*> cells_;
  int shownRows_ = 0;
};

// Record: Chat or GroupChat (copy(), hideNoNotify(), readByGlobalID(id, show)).
template <class Record>
class ChatPinList : public ChatPinBar {
 public:
  using RecordPtr = std::shared_ptr<Record>;
  using ChatPinBar::ChatPinBar;

  // Newest pin first; at most kMaxPins.
  QList<RecordPtr> pinChats;

  // A pin just sent or received goes first when not listed yet; the oldest beyond five leave the
  // list and are hidden. A listed one takes the newer record in its place (a sent pin's record
  // gains its server id once the service took it). The caller reloads the list.
  void addPinChat(const RecordPtr& pin) {
    if (!pin) return;
    const auto takeNewer = [&pin](QList<RecordPtr>& list) {
      bool found = false;
      for (RecordPtr& entry : list) {
        if (!samePin(entry, pin)) continue;
        entry = pin;
        found = true;
      }
      return found;
    };
    const bool pending = takeNewer(liveAdded_);
    if (takeNewer(pinChats)) return;
    pinChats.prepend(pin);
    if (!pending) liveAdded_.prepend(pin);
    QList<RecordPtr> dropped;
    while (pinChats.size() > kMaxPins) dropped.append(pinChats.takeLast());
    hidePins(dropped);
  }
  // Out of the list only (no database change).
  void removePinChat(const RecordPtr& pin) {
    pinChats.removeIf([&](const RecordPtr& listed) { return samePin(listed, pin); });
  }
  void removeAllPinChats() { pinChats.clear(); }
  bool canShowPinView() const { return !pinChats.isEmpty(); }

  static bool samePin(const RecordPtr& a, const RecordPtr& b) { return a == b || (a && b && a->isEqual(*b)); }

 protected:
  using Lister = std::function<QList<RecordPtr>()>;

  // Hides `hide`, then lists the stored pins (newest first), off the GUI thread; beyond the
  // newest five each is hidden there too. Only the newest read is applied.
  void readPins(Lister list, QList<RecordPtr> hide = {}) {
    const quint64 generation = ++readGeneration_;
    liveAdded_.clear();
    QPointer<QObject> weakSelf(this);
    platform::DispatchQueue::global()->async([weakSelf, this, list, generation, hide] {
      // Hidden first, so the read no longer finds them.
      for (const RecordPtr& pin : hide) pin->hideNoNotify();
      QList<RecordPtr> pins = list();
      QList<RecordPtr> extra;
      while (pins.size() > kMaxPins) extra.prepend(pins.takeLast());
      for (const RecordPtr& pin : extra) pin->hideNoNotify();
      platform::DispatchQueue::main()->async([weakSelf, this, generation, pins] {
        if (!weakSelf || generation != readGeneration_) return;
        applyPins(pins);
      });
    });
  }
  // Copies are hidden, so that the shown records are not cleared under the list's feet.
  static void hidePins(const QList<RecordPtr>& pins) {
    QList<RecordPtr> copies;
    for (const RecordPtr& pin : pins)
      if (pin) copies.append(pin->copy());
    if (copies.isEmpty()) return;
    platform::DispatchQueue::global()->async([copies] {
      for (const RecordPtr& pin : copies) pin->hideNoNotify();
    });
  }

  qsizetype pinCount() const override { return pinChats.size(); }
  const MessageProtocol& pinAt(qsizetype row) const override { return *pinChats.at(row); }
  void closePin(qsizetype row) override {
    const RecordPtr pin = pinChats.takeAt(row);
    if (!pinChats.isEmpty())
      pinTableViewReload();
    else
      setIsPinFolded(true);
    hidePins({pin});
  }
  void closeAllPins() override {
    const QList<RecordPtr> dropped = pinChats;
    removeAllPinChats();
    hidePins(dropped);
  }
  Finder pinnedMessageFinder() const override {
    return [](qint64 globalId) -> MessagePtr { return Record::readByGlobalID(globalId, 1); };
  }

 private:
  void applyPins(QList<RecordPtr> pins) {
    // A pin that arrived while the read ran stays, newest first.
    for (const RecordPtr& live : std::as_const(liveAdded_)) {
      const bool read = std::any_of(pins.begin(), pins.end(), [&](const RecordPtr& p) { return samePin(p, live); });
      if (!read) pins.prepend(live);
    }
    liveAdded_.clear();
    QList<RecordPtr> dropped;
    while (pins.size() > kMaxPins) dropped.append(pins.takeLast());
    hidePins(dropped);
    pinChats = std::move(pins);
    pinTableViewReload();
  }

  quint64 readGeneration_ = 0;
  // Pins added while a read runs (its answer does not know them).
  QList<RecordPtr> liveAdded_;
};
