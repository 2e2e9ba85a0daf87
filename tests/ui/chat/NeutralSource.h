#pragma once
// A conversation source for tests of the shared chat view parts: it answers every operation a
// kind must answer with a neutral value (no menu entries, no clicks, an empty table), so a test's
// fake overrides only what the part under test asks.
#include "ui/chat/ChatCellClicks.h"
#include "ui/chat/ChatMessageMenuBuilder.h"
#include "ui/chat/ChatRowClicks.h"
#include "ui/chat/ConversationSource.h"
#include "ui/chat/IMTableView.h"

class NeutralSource : public ConversationSource {
 public:
  conversation::Kind kind() const override { return conversation::Kind::OneToOne; }
  bool menuAllows(chatmenu::Entry, const chatmenu::MenuRequest&) override { return false; }
  std::function<void(QAction*)> menuAction(chatmenu::Entry, const chatmenu::MenuRequest&) override { return {}; }
  QWidget* menuOwner() override { return nullptr; }
  QList<std::shared_ptr<IMMessageUIModel>>& pageRows() override { return rows_; }
  IMTableView& pageTable() override { return table_; }
  chatrowclicks::ItemValues clickItemValues(const IMMessageUIModel&) override { return {}; }
  const chatcells::Transfers& clickTransfers() override { return transfers_; }
  void clickContactCard(const std::shared_ptr<Contact>&) override {}
  void clickGallery(const IMMessageUIModel&) override {}
  void clickSticker(const std::shared_ptr<MessageProtocol>&) override {}
  chatframe::FramePlan framePlan() const override { return {}; }

 private:
  QList<std::shared_ptr<IMMessageUIModel>> rows_;
  IMTableView table_;
  chatcells::Transfers transfers_;
};
