#pragma once
// The groups the user shares with one contact: the shared chooser in its group-list mode without
// its bottom bar; clicking a group closes the window and opens that group's chat. Its rows are
// the groups given to `contacts` (the contact profile fills them from the service's answer,
// keeping those stored here). GUI thread only.
#include <QList>
#include <memory>

#include "ui/forward/ChooseContactViewController.h"

class CustomTittleWindowController;
class GroupInfo;
class QWidget;

class CommonGroupViewController : public ChooseContactViewController {
  Q_OBJECT

 public:
  explicit CommonGroupViewController(QWidget* parent = nullptr);

  // A window titled "choose_contacts" listing `groups`, owned by `owner`; nothing opens for an
  // empty list. The window goes when it closes.
  static CustomTittleWindowController* open(QWidget* owner, const QList<std::shared_ptr<GroupInfo>>& groups);

 protected:
  void showEvent(QShowEvent* event) override;
};
