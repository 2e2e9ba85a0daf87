#pragma once
// What the message menu of every chat view does alike: it pops up for one message (a row, or one
// photo of an album) with the entries the conversation's source allows, and an item chosen hands
// its message to the work for the entry: the kind's own, or the work every chat view does alike
// (forwarding, copying and saving, the read information, the kanban selection, and the entries of
// later work registered once for every view in `chatmenu::Hooks`). Owned by the view; GUI thread only.
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>
#include <utility>

#include "ui/chat/ChatMessageCapabilities.h"
#include "ui/chat/ChatMessageSubject.h"
#include "ui/chat/ChatViewLater.h"

class BaseMessageViewController;
class MessageProtocol;
class QAction;
class QMenu;
class QObject;

namespace chatmenu {

using SubjectRule = std::function<bool(BaseMessageViewController&, const ChatMessageSubject&)>;
using SubjectHook = std::function<void(BaseMessageViewController&, const ChatMessageSubject&)>;

// What the message menu of every chat view hands to later work, given the view and the message.
// Registered once per feature at start on the GUI thread (`ChatMessageMenu::hook`); a rule left
// unset answers no (its entry is not offered), an action left unset is logged and does nothing.
struct Hooks {
  // Keeping the message in the safe box (a group may also switch it off).
  SubjectRule canKeepMessage;
  SubjectHook keepMessageByChat;
  // Reminders about the message, for the others or for the user.
  SubjectHook remindOthers;
  SubjectHook remindMe;
};

}  // namespace chatmenu

class ChatMessageMenu : public chatview::LaterHooks<chatmenu::Hooks> {
 public:
  explicit ChatMessageMenu(BaseMessageViewController& view) : view_(view) {}
  virtual ~ChatMessageMenu();
  ChatMessageMenu(const ChatMessageMenu&) = delete;
  ChatMessageMenu& operator=(const ChatMessageMenu&) = delete;

  // Builds the menu for the subject and pops it up at the mouse pointer; nothing while selecting.
  void createMenuAndShowByUImodel(const ChatMessageSubject& subject, const QString& selectText);
  // The menu's items in order, separators included, owned by `owner` (the Delete title is red:
  // its item carries the colour as the "titleColor" property).
  QList<QAction*> createMenuItems(const ChatMessageSubject& subject, const QString& selectText, QObject* owner);
  // The menu shown last (null once it closed).
  QMenu* menuForTesting() const;
  // What choosing the entry's item does, given the item: Copy puts the item's text on the
  // clipboard; any other entry hands the item's message to the kind's work. Empty: no action.
  std::function<void(QAction*)> actionFor(chatmenu::Entry entry);

  // Select mode started from the menu or an operation: the bar shows, the kind's bars over the
  // input close, the input area and the tool bar hide, and the subject's record is the one ticked.
  virtual void beginSelectMode(qint64 mode, const ChatMessageSubject& subject, std::function<void()> confirm,
                               std::function<void()> cancel) = 0;
  // The input area and the tool bar come back (the selection emptied first when asked) and the
  // rows reload.
  virtual void endSelectMode(bool emptySelection) = 0;
  // The subject of a ticked record: its row when it is shown, an album photo as itself; a record no
  // longer shown is judged by a row made of its own values.
  ChatMessageSubject subjectForRecord(const std::shared_ptr<MessageProtocol>& record);
  // "Add to Kanban": the kanban selection opens with the message ticked; its confirm makes the
  // card of the ticked messages in the conversation's room.
  void passMessageToKanban(const ChatMessageSubject& subject);

 protected:
  using SubjectAction = std::function<void(const ChatMessageSubject& subject)>;
  // The work for the entry's message: a kind answers its own entries and leaves the others to
  // this, the work every chat view does alike; empty for an entry nobody has work for.
  virtual SubjectAction subjectAction(chatmenu::Entry entry);
  // The rule every view shares for saving a sticker, or the registered rule of later work for
  // the safe box; no for others.
  bool hookAllows(chatmenu::Entry entry, const ChatMessageSubject& subject);
  // The room id text the conversation's kanban cards are made in.
  virtual QString kanbanRoomId() const = 0;
  // Work on the subject's row only (nothing for an album photo).
  template <class Op>
  static SubjectAction onRow(Op op) {
    return [op = std::move(op)](const ChatMessageSubject& subject) {
      if (subject.row) op(subject.row);
    };
  }
  // Work on the subject's row, else on its album photo (`op` takes either).
  template <class Op>
  static SubjectAction onRowOrPhoto(Op op) {
    return [op = std::move(op)](const ChatMessageSubject& subject) {
      if (subject.row) {
        op(subject.row);
      } else if (subject.photo) {
        op(subject.photo);
      }
    };
  }

 private:
  BaseMessageViewController& view_;
  QPointer<QMenu> menu_;
};
