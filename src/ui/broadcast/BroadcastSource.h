#pragma once
// The broadcast list's conversation source: the user's own messages to a list of contacts, each
// sent once to every member.
#include "ui/chat/ConversationSource.h"

class BroadcastIMViewController;

class BroadcastSource : public ConversationSource {
 public:
  explicit BroadcastSource(BroadcastIMViewController& view) : view_(view) {}
  conversation::Kind kind() const override { return conversation::Kind::Broadcast; }

  // ---- Records and pages ----
  // The list shows its newest page only; the rows, the table and the date tip are shared.
  QList<IMMessageUIModelPtr>& pageRows() override;
  IMTableView& pageTable() override;
  IMDateTipView* pageDateTip() override;

  // ---- Live updates ----

  // ---- Message menu ----

  // ---- Clicks on rows ----

  // ---- Compose bar ----

  // ---- Frame: header, layout, reading, files and windows ----

 private:
  BroadcastIMViewController& view_;
};
