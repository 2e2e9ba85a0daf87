#pragma once
// The message cell: frames one message row of a one-to-one, group or broadcast chat with the date
// separator, avatar, sender name, time, send status and read marks, and hosts the painted
// content of the row's bubble item. It is a plain object, not a widget: the message list
// (IMTableView) keeps cells only for the rows on screen, reuses them per kind through their reuse
// identifier, gives each its size, paints it and hands it the mouse and key events that land in
// it. The cell reports every click to its chat view through IMTableCellViewDelegate.
//
// The sub-views of the system's cell (labels, images, buttons, overlays) are painted parts of
// the cell with the same rules: shown or hidden, texts, colours and the layout constants the
// binding sets.
//
// Everything runs on the GUI thread, except the two transfer-progress observers, which only
// compare their key on the posting thread and hand the update to the GUI thread.
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <memory>
#include <optional>

#include "ui/cells/IMMessageUIModel.h"
#include "ui/cells/MessageItemView.h"

class ChatRoom;
class GroupInfo;
class GroupRead;
class IMTableCellView;
class QKeyEvent;
class QPainter;
class QWidget;

// The room of the chat a row belongs to, as the chat view holds it: a one-to-one (or broadcast
// list) room, or a group.
struct CellRoomInfo {
  std::shared_ptr<ChatRoom> chatRoom;
  std::shared_ptr<GroupInfo> groupInfo;
};

// The list that shows a cell.
class IMTableCellHost {
 public:
  virtual ~IMTableCellHost() = default;
  // Repaint the cell's row (contents changed, size unchanged).
  virtual void cellNeedsDisplay(IMTableCellView* cell) = 0;
  // The cell shows something that moves: give it frames (advanceFrame) while it is on screen and
  // answers needsFrames().
  virtual void cellNeedsFrames(IMTableCellView* cell) = 0;
  // The cell (its text) takes the keyboard focus of the list: key presses and copy go to it.
  virtual void cellBecameFirstResponder(IMTableCellView* cell) = 0;
  // The widget the cell is painted in (menus, tool tips, the window).
  virtual QWidget* cellHostWidget() = 0;
};

// What the cell asks of and reports to its chat view. Every operation is optional: the defaults
// are what a chat view that does not answer it gives (nothing happens; no value).
class IMTableCellViewDelegate {
 public:
  virtual ~IMTableCellViewDelegate() = default;

  virtual void doubleClickEntireCellView(IMTableCellView*) {}
  virtual void tableViewDidClickCustomViewByCell(IMTableCellView*) {}
  virtual void tableViewDidDoubleClickCustomViewByCell(IMTableCellView*) {}
  virtual void tableViewDidRightClickCustomViewByCell(IMTableCellView*) {}
  virtual void tableViewDidClickImageByCell(IMTableCellView*) {}
  virtual void tableViewDidDoubleClickImageByCell(IMTableCellView*) {}
  virtual void tableViewDidRightClickImageByCell(IMTableCellView*) {}
  virtual void tableViewDidRightClickTextViewByCell(IMTableCellView*, const QString& /*selected*/) {}
  virtual void tableViewDidClickAvatarImageByCell(IMTableCellView*) {}
  virtual void tableViewDidClickNameLabelByCell(IMTableCellView*) {}
  virtual void tableViewDidClickFeedbackInfoView(IMTableCellView*) {}
  // May the reaction button show while the pointer is over the cell; nullopt: not answered.
  virtual std::optional<bool> needShowTableViewDidClickFeedbackButtonByCell(IMTableCellView*) { return std::nullopt; }
  virtual void tableViewDidClickFeedbackButtonByCell(IMTableCellView*) {}
  virtual void tableViewDidClickQuickUnsendButtonByCell(IMTableCellView*) {}
  virtual void tableViewDidClickSelectButton(IMTableCellView*) {}
  // The photo key of a member's avatar; nullopt: not answered, or no key.
  virtual std::optional<QString> getPhotoKey(const QString& /*accountName*/, IMTableCellView*) { return std::nullopt; }
  // The user's own sender id in this chat; nullopt: not answered.
  virtual std::optional<QString> getIMVCSenderIdByCell(IMTableCellView*) { return std::nullopt; }
  // The chat's group read table; null: none.
  virtual std::shared_ptr<GroupRead> getGroupReadByCell(IMTableCellView*) { return nullptr; }
  // The row's reaction counts (type in decimal -> count); nullopt: none.
  virtual std::optional<QVariantMap> tableViewGetFeedbackInfoByRow(int /*row*/) { return std::nullopt; }
  virtual QString tableViewGetFeedbackInfoTooltip(int /*row*/) { return {}; }
  // The chat's room record (declared for the chat views; no cell asks).
  virtual CellRoomInfo getRoomInfoByCell(IMTableCellView*) { return {}; }
  virtual void tableViewDidClickBottomLabelByCell(IMTableCellView*, qint64 /*index*/) {}

  // The object whose lifetime bounds the delegate (the chat view).
  virtual QObject* delegateObject() = 0;
};

class IMTableCellView : public QObject {
  Q_OBJECT

 public:
  IMTableCellView();
  ~IMTableCellView() override;

  // The kind's class name: the list's pool key and the kind's identity.
  virtual QString cellReuseIdentifier() const = 0;
  // YES in the four outgoing kinds.
  virtual bool isOutgoingCellView() const { return false; }
  // The one-time set-up after creation (what the kind's interface file and its waking step did).
  virtual void awakeFromNib() {}
  // Makes the cell blank for its next row.
  virtual void prepareForReuse() {}

  // The list that shows the cell; set by the list when it makes the cell.
  void setHost(IMTableCellHost* host) { host_ = host; }
  IMTableCellHost* host() const { return host_; }
  // The row's width and height (points), set by the list before the cell is painted.
  virtual void setFrameSize(const QSizeF& size) { frameSize_ = size; }
  QSizeF frameSize() const { return frameSize_; }

  // Paints the whole row in the cell's coordinates (origin top-left, size frameSize()).
  virtual void paint(QPainter& /*painter*/) const {}
  // A mouse event in the cell's coordinates.
  virtual void mouseEvent(const CellMouseEvent& /*event*/) {}
  // A key press while the cell holds the list's keyboard focus; true when taken.
  virtual bool keyPress(QKeyEvent* /*event*/) { return false; }
  virtual Qt::CursorShape cursorAt(const QPointF& /*pos*/) const { return Qt::ArrowCursor; }
  virtual QString toolTipAt(const QPointF& /*pos*/) const { return {}; }
  // The text selected in the row; empty when nothing is.
  virtual QString selectedText() const { return {}; }
  virtual void clearSelection() {}
  // True while something in the row moves; the list then calls advanceFrame on each tick.
  virtual bool needsFrames() const { return false; }
  virtual void advanceFrame(qint64 /*monotonicMs*/) {}

  // Asks the list to repaint the row.
  void setNeedsDisplay();

  void setDelegate(IMTableCellViewDelegate* delegate);
  // The chat view, while it exists; null otherwise.
  IMTableCellViewDelegate* delegate() const;

 private:
  IMTableCellHost* host_ = nullptr;
  QSizeF frameSize_;
  IMTableCellViewDelegate* delegate_ = nullptr;
  QPointer<QObject> delegateObject_;
};
