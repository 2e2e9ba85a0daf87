/*
 * Ties the menu of a chat view to the work behind its entries. The popup and the bare item list
 * both come from the builder, fed with the view's conversation source and one subject. A chosen
 * item runs the function from actionFor, which asks the virtual subjectAction, so a kind can
 * answer first and fall back on the shared work here. These functions refer to the view or to this
 * object without owning it, so they must not be called after the view is gone.
 */
#include "ui/chat/ChatMessageMenu.h"

#include <QAction>
#include <QMenu>

#include "ui/chat/BaseMessagePreview.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/chat/ChatKanbanCard.h"
#include "ui/chat/ChatMessageMenuBuilder.h"
#include "ui/chat/ChatMessageMenuItems.h"
#include "ui/chat/ChatMessageSave.h"
#include "ui/chat/ConversationSource.h"

ChatMessageMenu::~ChatMessageMenu() = default;

void ChatMessageMenu::createMenuAndShowByUImodel(const ChatMessageSubject& subject, const QString& selectText) {
  // A popup needs a subject and a source, and none opens during select mode, where messages are
  // being ticked instead.
  if (view_.messageSelecting() || subject.isEmpty() || !view_.source()) return;
  menu_ = chatmenu::popUpMenu(*view_.source(), chatmenu::MenuRequest{subject, selectText});
}

QList<QAction*> ChatMessageMenu::createMenuItems(const ChatMessageSubject& subject, const QString& selectText,
                                                 QObject* owner) {
  if (!view_.source()) return {};
  // The rules are asked in the order of the items.
  return chatmenu::buildMenuItems(*view_.source(), chatmenu::MenuRequest{subject, selectText}, owner);
}

QMenu* ChatMessageMenu::menuForTesting() const {
  return menu_;
}

// Copy needs no subject: it reads the text the builder stored as the item's data. Other entries
// take the subject back from the chosen item at the moment of the choice.
std::function<void(QAction*)> ChatMessageMenu::actionFor(chatmenu::Entry entry) {
  if (entry == chatmenu::Entry::Copy)
    return [](QAction* chosen) { chatmenu::copyText(chosen ? chosen->data().toString() : QString()); };
  SubjectAction action = subjectAction(entry);
  // An empty action is returned as such, not wrapped: the wrapper would test as set, and calling
  // it would throw std::bad_function_call.
  if (!action) return {};
  return [action = std::move(action)](QAction* chosen) { action(chatmenu::subjectOf(chosen)); };
}

ChatMessageMenu::SubjectAction ChatMessageMenu::subjectAction(chatmenu::Entry entry) {
  using chatmenu::Entry;
  BaseMessageViewController& view = view_;
  // The hook is looked up when the item is chosen, not when the menu is built, so one registered
  // in between is still found.
  const auto hook = [&view](auto member, const char* what) -> SubjectAction {
    return [&view, member, what](const ChatMessageSubject& subject) {
      chatmenu::runHook(later().*member, view, subject, what);
    };
  };
  switch (entry) {
    case Entry::Forward:
      return [&view](const ChatMessageSubject& subject) { view.forwardMessageByObject(subject); };
    case Entry::MultiCopy:
      // The subject is rebuilt from the row alone, and a subject with only a photo does nothing.
      return onRow([&view](const IMMessageUIModelPtr& row) {
        view.multiCopyMessageByObject(ChatMessageSubject{row, nullptr});
      });
    case Entry::ReadInfo:
      return [&view](const ChatMessageSubject& subject) {
        // Record and source are fetched at the choice, and either may be missing by then.
        const std::shared_ptr<MessageProtocol> record = subject.record();
        ConversationSource* source = view.source();
        if (!record || !source) return;
        view.preview().showMessageInfo(record, record->global_id, source->isGroupKind(), source->reactionInfoRoom());
      };
    case Entry::CopyPicture:
      return [&view](const ChatMessageSubject& subject) { view.save().copyPictureByObject(subject); };
    case Entry::CopyCaption:
      return onRow([&view](const IMMessageUIModelPtr& row) { view.save().copyCaptionByObject(row); });
    case Entry::Download:
      return [&view](const ChatMessageSubject& subject) { view.save().saveAsFileByObject(subject); };
    case Entry::Reminder:
      return hook(&chatmenu::Hooks::remindMe, "remindMe");
    case Entry::RemindOthers:
      return hook(&chatmenu::Hooks::remindOthers, "remindOthers");
    case Entry::SafeBox:
      return hook(&chatmenu::Hooks::keepMessageByChat, "keepMessageByChat");
    case Entry::SaveSticker:
      return onRow([&view](const IMMessageUIModelPtr& row) { view.onSaveCustomStickerMenu(row); });
    case Entry::AddToKanban:
      return [this](const ChatMessageSubject& subject) { passMessageToKanban(subject); };
    default:
      return {};
  }
}

bool ChatMessageMenu::hookAllows(chatmenu::Entry entry, const ChatMessageSubject& subject) {
  if (entry == chatmenu::Entry::SaveSticker) return BaseMessageViewController::canSaveCustomSticker(subject.row);
  // Stays null for entries other than the safe box, which then answer no, as does a rule nobody
  // registered.
  const chatmenu::SubjectRule* rule = nullptr;
  if (entry == chatmenu::Entry::SafeBox) rule = &later().canKeepMessage;
  return rule && *rule && (*rule)(view_, subject);
}

void ChatMessageMenu::passMessageToKanban(const ChatMessageSubject& subject) {
  if (!subject.record()) return;
  // The menu lives as long as its view.
  QPointer<BaseMessageViewController> weakView(&view_);
  // Both callbacks run later, so each tests the view before it touches this object.
  beginSelectMode(
      BaseMessageViewController::kSelectKanban, subject,
      [this, weakView] {
        if (!weakView) return;
        // The ticked records are passed on before endSelectMode(true) empties the selection.
        // Cancelling ends the mode with false and does not ask for that.
        chatkanban::createCardByChats(kanbanRoomId(), weakView->selectObjects, [weakView](const QString& text) {
          if (weakView) weakView->showAlert(text);
        });
        weakView->hideSelectConfirmView();
        endSelectMode(true);
      },
      [this, weakView] {
        if (weakView) endSelectMode(false);
      });
}

ChatMessageSubject ChatMessageMenu::subjectForRecord(const std::shared_ptr<MessageProtocol>& record) {
  if (auto photo = std::dynamic_pointer_cast<AlbumMedia>(record)) return ChatMessageSubject{nullptr, photo};
  if (!record) return {};
  // Rows are matched by chat id, not by pointer, so another instance of the same record still
  // finds its row.
  if (ConversationSource* source = view_.source())
    for (const IMMessageUIModelPtr& row : source->pageRows())
      if (row && row->tag && row->tag->chatId() == record->chatId()) return ChatMessageSubject{row, nullptr};
  // A temporary row that is not added to the source. Its text is empty, its tag holds the record,
  // and an unset type becomes -1.
  auto row = std::make_shared<IMMessageUIModel>(record->sender, QString(), record->time);
  row->tag = record;
  row->msgType = record->messageType.value_or(-1);
  return ChatMessageSubject{row, nullptr};
}
