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
  QList<std::shared_ptr<IMMessageUIModel>>& clickRows() override;
  IMTableView* clickTable() override;
  chatrowclicks::ItemValues clickItemValues(const IMMessageUIModel& row) override;
  const chatcells::Transfers& clickTransfers() override;
  void clickContactCard(const std::shared_ptr<Contact>& contact) override;
  void clickGallery(const IMMessageUIModel& row) override;
  void clickSticker(const std::shared_ptr<MessageProtocol>& record) override;
  void clickQuote(const std::shared_ptr<MessageProtocol>& from, qint64 globalId, bool fromText) override;
  void clickPost(const QString& noteID) override;
  void clickCall() override;
  std::optional<QString> clickKanbanRoom() override;
  void clickKanbanBoard() override;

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
  chatframe::FramePlan framePlan() const override;

 private:
  IMViewController& view_;
};
