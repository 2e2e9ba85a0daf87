#pragma once
// What one kind of conversation decides for the chat view every kind shares: which records it
// reads, how their rows are built, what the message menu allows, how a message is sent, which
// header and input tools show. Each chat view (one-to-one, group, broadcast list) chooses the
// source of its kind; the shared parts ask the source, never the view's class.
//
// Each area of the shared view adds its operations under its own heading below.
#include "core/conversation/ConversationKind.h"
#include "ui/chat/ChatFramePlan.h"

class ConversationSource {
 public:
  virtual ~ConversationSource() = default;
  virtual conversation::Kind kind() const = 0;
  bool isGroupKind() const { return conversation::isGroupKind(kind()); }

  // ---- Records and pages ----

  // ---- Live updates ----

  // ---- Message menu ----

  // ---- Clicks on rows ----

  // ---- Compose bar ----

  // ---- Frame: header, layout, reading, files and windows ----
  // Which tools the input bar has, how they are drawn, how the view's clock ticks.
  virtual chatframe::FramePlan framePlan() const = 0;
};
