#pragma once
// What one kind of conversation decides for the chat view every kind shares: which records it
// reads, how their rows are built, what the message menu allows, how a message is sent, which
// header and input tools show. Each chat view (one-to-one, group, broadcast list) chooses the
// source of its kind; the shared parts ask the source, never the view's class.
//
// Each area of the shared view adds its operations under its own heading below.
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/conversation/ConversationKind.h"
#include "ui/chat/ChatFramePlan.h"

class QAction;
class QWidget;
namespace chatmenu {
enum class Entry;
struct MenuRequest;
}  // namespace chatmenu
class Contact;
class IMMessageUIModel;
class IMTableView;
class MessageProtocol;
namespace chatcells {
struct Transfers;
}
namespace chatrowclicks {
struct ItemValues;
}

class ConversationSource {
 public:
  virtual ~ConversationSource() = default;
  virtual conversation::Kind kind() const = 0;
  bool isGroupKind() const { return conversation::isGroupKind(kind()); }

  // ---- Records and pages ----

  // ---- Live updates ----

  // ---- Message menu ----
  // Whether the message allows the menu's entry: the capability table's rule with this kind's
  // facts, or the kind's own rule.
  virtual bool menuAllows(chatmenu::Entry entry, const chatmenu::MenuRequest& request) = 0;
  // What choosing the entry does, given the chosen item; empty for an entry holding a submenu.
  virtual std::function<void(QAction*)> menuAction(chatmenu::Entry entry, const chatmenu::MenuRequest& request) = 0;
  // The widget the menu opens over; its items do nothing once it is gone.
  virtual QWidget* menuOwner() = 0;

  // ---- Clicks on rows ----
  // The message table's rows and the table, drawn again when a click starts a transfer.
  virtual QList<std::shared_ptr<IMMessageUIModel>>& clickRows() = 0;
  virtual IMTableView* clickTable() = 0;
  // What the row's bubble item holds for its click (ui/chat/ChatRowClicks.h).
  virtual chatrowclicks::ItemValues clickItemValues(const IMMessageUIModel& row) = 0;
  // The kind's managers for cancelling, downloading and opening the files of its records.
  virtual const chatcells::Transfers& clickTransfers() = 0;
  virtual void clickContactCard(const std::shared_ptr<Contact>& contact) = 0;
  // A photo row: the conversation's gallery at the row's record.
  virtual void clickGallery(const IMMessageUIModel& row) = 0;
  virtual void clickSticker(const std::shared_ptr<MessageProtocol>& record) = 0;
  // What only kinds with quotes, posts, calls and kanban boards answer; nothing elsewhere.
  virtual void clickQuote(const std::shared_ptr<MessageProtocol>& /*from*/, qint64 /*globalId*/, bool /*fromText*/) {}
  virtual void clickPost(const QString& /*noteID*/) {}
  virtual void clickCall() {}
  // The room whose board a kanban card notice opens; none: no board to open.
  virtual std::optional<QString> clickKanbanRoom() { return std::nullopt; }
  virtual void clickKanbanBoard() {}

  // ---- Compose bar ----

  // ---- Frame: header, layout, reading, files and windows ----
  // Which tools the input bar has, how they are drawn, how the view's clock ticks.
  virtual chatframe::FramePlan framePlan() const = 0;
};
