#pragma once
// What the message menu of every chat view does alike: it pops up for one message (a row, or one
// photo of an album) with the entries the conversation's source allows, and an item chosen hands
// its message to the kind's own work for the entry. Owned by the view; GUI thread only.
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>
#include <utility>

#include "ui/chat/ChatMessageCapabilities.h"
#include "ui/chat/ChatMessageSubject.h"

class BaseMessageViewController;
class QAction;
class QMenu;
class QObject;

class ChatMessageMenu {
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

 protected:
  using SubjectAction = std::function<void(const ChatMessageSubject& subject)>;
  // The kind's work for the entry's message; empty for an entry the kind has no work for.
  virtual SubjectAction subjectAction(chatmenu::Entry entry) = 0;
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
