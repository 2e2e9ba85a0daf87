#pragma once
// The message menu of the group chat view: the context menu a right click opens on a message
// (a row, or one photo of an album), with only the entries the message allows, and the rules
// that decide them (the message table, double-click quoting, the Up key and the delete flow ask
// the same rules). Owned by the view; GUI thread only.
#include <QString>

#include "ui/cells/IMMessageUIModel.h"
#include "ui/chat/ChatMessageSubject.h"

class GroupIMViewController;

class GroupMessageMenu {
 public:
  explicit GroupMessageMenu(GroupIMViewController& view) : vc_(view) {}

  // Builds the menu for the subject and pops it up at the mouse pointer.
  void createMenuAndShowByUImodel(const ChatMessageSubject& subject, const QString& selectText);
  // Whether the row offers the quick-unsend button.
  bool canQuickUnsend(const IMMessageUIModel& row);
  bool checkModelCanDeleteForAll(const ChatMessageSubject& subject);

 private:
  GroupIMViewController& vc_;
};
