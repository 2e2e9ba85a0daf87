// The message menu: the one-to-one chat's own work behind its entries (most hand the message to
// the part of the view that owns it); the work every view shares is the chat menu's.
#include "ui/im/IMViewMessageMenu.h"

#include "ui/chat/ChatPostList.h"

#include <QAction>
#include <QMenu>

#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "ui/chat/ChatMessageMenuBuilder.h"
#include "ui/chat/ChatMessageMenuItems.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/LayerView.h"
#include "ui/im/IMViewController.h"
#include "ui/im/IMViewDelete.h"
#include "ui/im/IMViewLater.h"
#include "ui/im/IMViewPins.h"
#include "ui/im/IMViewQuoteEdit.h"

IMViewMessageMenu::IMViewMessageMenu(IMViewController& view) : ChatMessageMenu(view), vc_(view) {}

// Defined here, where IMViewDelete is a complete type, because destroying deleter_ needs its full
// definition.
IMViewMessageMenu::~IMViewMessageMenu() = default;

// ---- The work behind the entries ----

ChatMessageMenu::SubjectAction IMViewMessageMenu::subjectAction(chatmenu::Entry entry) {
  using chatmenu::Entry;
  // The returned actions run after this function has ended. Capturing a reference by reference
  // binds to the view itself, not to this local name, so the actions stay valid as long as the
  // view does.
  IMViewController& vc = vc_;
  switch (entry) {
    case Entry::Reply:
      return onRowOrPhoto([&vc](const auto& target) { vc.quoteEdit().quoteMessageByObject(target); });
    case Entry::Edit:
      return onRowOrPhoto([&vc](const auto& target) { vc.quoteEdit().editMessageByObject(target); });
    // Pinning takes rows only, while Reply and Edit also accept a single album photo.
    case Entry::Pin:
      return onRow([&vc](const IMMessageUIModelPtr& row) { vc.pins().pinMessageByObject(row); });
    case Entry::AddToPost:
      return [&vc](const MenuModel& model) { vc.postList().addChatToPost(model); };
    case Entry::AddToAlbum:
      return [&vc](const MenuModel& model) { vc.postList().addChatToAlbum(model); };
    // deleter() is called when the entry is clicked, so building the menu does not create the
    // delete helper.
    case Entry::Resend:
      return [this](const MenuModel& model) { deleter().resendMessageByObject(model); };
    case Entry::Delete:
      return [this](const MenuModel& model) { deleter().deleteMessage(model); };
    // Entries without work of their own in this chat fall through to the shared menu.
    default:
      return ChatMessageMenu::subjectAction(entry);
  }
}

QString IMViewMessageMenu::kanbanRoomId() const {
  return vc_.createRoomIDString();
}

// ---- Select mode started from the menu ----

void IMViewMessageMenu::beginSelectMode(qint64 mode, const MenuModel& model, std::function<void()> confirm,
                                        std::function<void()> cancel) {
  vc_.showSelectConfirmView(std::move(confirm), std::move(cancel), mode);
  vc_.quoteEdit().selectMessageViewOnCloseButton();
  showInputArea(false);
  // The old ticks are cleared before the clicked record is added, and the table and title are
  // refreshed after that. A model without a record starts the mode with nothing ticked.
  vc_.selectObjects.clear();
  if (const auto record = model.record()) vc_.selectObjects.append(record);
  vc_.reloadMessageTable();
  vc_.updateConfirmTitle();
}

// With emptySelection false the ticked records stay in selectObjects for the caller to use
// afterwards.
void IMViewMessageMenu::endSelectMode(bool emptySelection) {
  showInputArea(true);
  if (emptySelection) vc_.selectObjects.clear();
  vc_.reloadMessageTable();
}

void IMViewMessageMenu::showInputArea(bool shown) {
  // The unblock button stands in for both while the peer is blocked.
  const bool blocked = vc_.unBlockButton && !vc_.unBlockButton->isHidden();
  // Ending select mode therefore does not bring the input back for a blocked peer: shown is true,
  // blocked is true, and both areas stay hidden.
  if (vc_.textContentView) vc_.textContentView->setVisible(shown && !blocked);
  if (vc_.toolbarContentView) vc_.toolbarContentView->setVisible(shown && !blocked);
}

// Created on first use and then kept, so deleting and resending share one helper.
IMViewDelete& IMViewMessageMenu::deleter() {
  if (!deleter_) deleter_ = std::make_unique<IMViewDelete>(vc_);
  return *deleter_;
}

// ---- The view's side ----

IMViewMessageMenu& IMViewController::messageMenu() {
  // The menu is likewise made on the first request and owned by the view, which it refers to
  // throughout its life.
  if (!messageMenu_) messageMenu_ = std::make_unique<IMViewMessageMenu>(*this);
  return *messageMenu_;
}
