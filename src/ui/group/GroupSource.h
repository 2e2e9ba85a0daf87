#pragma once
// The group chat's conversation sources: an ordinary group, and an anonymous group, whose members
// speak under names of their own there. The group view asks for the source of its group's kind.
#include "ui/chat/ConversationSource.h"

class GroupIMViewController;

class GroupSource : public ConversationSource {
 public:
  explicit GroupSource(GroupIMViewController& view) : view_(view) {}
  conversation::Kind kind() const override { return conversation::Kind::Group; }

  // ---- Records and pages ----

  // ---- Live updates ----

  // ---- Message menu ----
  bool menuAllows(chatmenu::Entry entry, const chatmenu::MenuRequest& request) override;
  std::function<void(QAction*)> menuAction(chatmenu::Entry entry, const chatmenu::MenuRequest& request) override;
  QWidget* menuOwner() override;

  // ---- Clicks on rows ----

  // ---- Compose bar ----

  // ---- Frame: header, layout, reading, files and windows ----
  chatframe::FramePlan framePlan() const override;

 protected:
  GroupIMViewController& view_;
};

class AnonymousGroupSource : public GroupSource {
 public:
  using GroupSource::GroupSource;
  conversation::Kind kind() const override { return conversation::Kind::AnonymousGroup; }

  // ---- Records and pages ----

  // ---- Live updates ----

  // ---- Message menu ----

  // ---- Clicks on rows ----

  // ---- Compose bar ----

  // ---- Frame: header, layout, reading, files and windows ----
};
