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
  virtual std::optional<bool> needShowTableViewDidClickFeedbackButtonByCell(IMTableCellView*) {
    return std::nullopt;
  }
  virtual void tableViewDidClickFeedbackButtonByCell(IMTableCellView*) {}
  virtual void tableViewDidClickQuickUnsendButtonByCell(IMTableCellView*) {}
  virtual void tableViewDidClickSelectButton(IMTableCellView*) {}
  // The photo key of a member's avatar; nullopt: not answered, or no key.
  virtual std::optional<QString> getPhotoKey(const QString& /*accountName*/, IMTableCellView*) {
    return std::nullopt;
  }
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
