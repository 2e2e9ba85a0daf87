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

  // ---- Clicks on rows ----

  // ---- Compose bar ----
  void composeSend() override;
  void composeEditLastMessage() override;
  bool composeCanPaste(IMTextView* textView) override;
  void composeTyped() override;
  bool composeKeepsDraft() const override { return true; }
  void composeStoreDraft() override;
  void composeSelectionChanged() override;
  void composeLayoutInput(double textHeight) override;
  void composeRelayout() override;
  int composeSuggestionsPerRow() override;
  void composePickSuggestion(int index) override;
  void composeSuggestionHighlight(int previous, std::optional<int> index) override;

  // ---- Frame: header, layout, reading, files and windows ----

 private:
  IMViewController& view_;
};
