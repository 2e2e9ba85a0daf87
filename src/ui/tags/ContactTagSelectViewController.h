#pragma once
// The contact tag selection: every tag of the account with a tick where the contact (or group) is
// a member; a click puts it into that tag or takes it out, on the service first. "Create New Tag"
// asks the main window for the tag creation window with the contact chosen.
#include <QPointer>

#include "core/tags/ContactTagSelectViewModel.h"
#include "ui/shell/DNMRAlertBaseViewController.h"

class BVStyleButton;
class TagCheckListView;

class ContactTagSelectViewController : public DNMRAlertBaseViewController {
  Q_OBJECT

 public:
  static constexpr int kRowHeight = 48;

  explicit ContactTagSelectViewController(QWidget* parent = nullptr);

  // Before the dialog is shown.
  void setupContact(const tags::Member& contact);
  ContactTagSelectViewModel* model() const { return model_; }
  TagCheckListView* tableView() const { return tableView_; }
  BVStyleButton* createTagButton() const { return createTagButton_; }

  void onCreateTagButton();
  void tableViewSelectionDidChange(int row);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void reloadTable();

  ContactTagSelectViewModel* model_ = nullptr;
  TagCheckListView* tableView_ = nullptr;
  QWidget* toolbar_ = nullptr;
  BVStyleButton* createTagButton_ = nullptr;
};
