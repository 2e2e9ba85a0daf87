#pragma once
// A conversation's tags page (a contact's or an ordinary group's settings window): every tag of
// the account with a tick where the conversation belongs; a click adds or removes it on the
// service first. Made on its own; the host sets the conversation with setRoom before showing it.
#include "core/tags/ConversationTagsModel.h"
#include "platform/NotificationCenter.h"

#include <QWidget>

class BVStyleButton;
class TagCheckListView;

class AnonymousGroupTagsViewController : public QWidget {
  Q_OBJECT

 public:
  explicit AnonymousGroupTagsViewController(QWidget* parent = nullptr);
  ~AnonymousGroupTagsViewController() override;

  void setRoom(const tags::Member& room);
  AnonymousGroupTagsModel* model() const { return model_; }
  TagCheckListView* tableView() const { return tableView_; }
  BVStyleButton* createBtn() const { return createBtn_; }
  bool observesTagChanges() const { return tagUpdateToken_ != 0; }

  void onCreateBtn();
  void tableViewSelectionDidChange(int row);
  void notifyReload();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void reloadTable();
  void stopObserving();

  AnonymousGroupTagsModel* model_ = nullptr;
  TagCheckListView* tableView_ = nullptr;
  QWidget* bottomView_ = nullptr;
  BVStyleButton* createBtn_ = nullptr;
  platform::NotificationCenter::ObserverToken tagUpdateToken_ = 0;
};
