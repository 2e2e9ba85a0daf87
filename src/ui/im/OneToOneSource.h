#pragma once
// The one-to-one chat's conversation source: what a chat with one person (or a bot, an official
// account or the personal hideout) decides for the shared chat view.
#include "ui/chat/ConversationSource.h"

class IMViewController;

class OneToOneSource : public ConversationSource {
 public:
  explicit OneToOneSource(IMViewController& view) : view_(view) {}
  conversation::Kind kind() const override { return conversation::Kind::OneToOne; }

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

 private:
  IMViewController& view_;
};
