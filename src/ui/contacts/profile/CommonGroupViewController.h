#pragma once
// The groups the user shares with one contact: the shared chooser in its group-list mode without
// its bottom bar; clicking a group closes the window and opens that group's chat. Its rows are
// the groups given to `contacts` (the contact profile fills them from the service's answer,
// keeping those stored here). GUI thread only.
#include "ui/forward/ChooseContactViewController.h"

class QWidget;

class CommonGroupViewController : public ChooseContactViewController {
  Q_OBJECT

 public:
  explicit CommonGroupViewController(QWidget* parent = nullptr);

 protected:
  void showEvent(QShowEvent* event) override;
};
