#pragma once
// What one kind of conversation decides for the chat view every kind shares: which records it
// reads, how their rows are built, what the message menu allows, how a message is sent, which
// header and input tools show. Each chat view (one-to-one, group, broadcast list) chooses the
// source of its kind; the shared parts ask the source, never the view's class.
//
// Each area of the shared view adds its operations under its own heading below.
#include <functional>

#include "core/conversation/ConversationKind.h"
#include "ui/chat/ChatFramePlan.h"

class QAction;
class QWidget;
namespace chatmenu {
enum class Entry;
struct MenuRequest;
}  // namespace chatmenu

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

  // ---- Compose bar ----

  // ---- Frame: header, layout, reading, files and windows ----
  // Which tools the input bar has, how they are drawn, how the view's clock ticks.
  virtual chatframe::FramePlan framePlan() const = 0;
};
