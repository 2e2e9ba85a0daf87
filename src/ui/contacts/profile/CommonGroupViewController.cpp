/*
 * Puts the base chooser into its shared-groups mode and, after the base class has handled a show,
 * collapses the bottom bar.
 */
#include "ui/contacts/profile/CommonGroupViewController.h"

CommonGroupViewController::CommonGroupViewController(QWidget* parent) : ChooseContactViewController(parent) {
  chooseType = choose::kChooseTypeSharedGroups;
}

void CommonGroupViewController::showEvent(QShowEvent* event) {
  ChooseContactViewController::showEvent(event);
  // No bottom bar, no buttons.
  if (QWidget* bar = bottomView()) {
    bar->setFixedHeight(0);
    bar->hide();
  }
}
