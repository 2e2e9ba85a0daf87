#pragma once
// The chat list's tag filter picker: shows the filter entries the chat list hands it and reports
// the chosen one (didSelectTag). While its view is on screen it also reports that tags changed
// elsewhere (reloadTagList), so that the chat list rebuilds the entries; "Create New Tag" asks the
// main window for the tag creation window.
#include <QList>
#include <QWidget>

#include "core/chatlist/TagModel.h"
#include "platform/NotificationCenter.h"

class SelectTagView;

class SelectTagViewController : public QWidget {
  Q_OBJECT

 public:
  explicit SelectTagViewController(QWidget* parent = nullptr);
  ~SelectTagViewController() override;

  const QList<TagModelPtr>& arrTags() const { return arrTags_; }
  // Stores the entries and hands them to the list.
  void setArrTags(const QList<TagModelPtr>& arrTags);

  SelectTagView* myView() const { return myView_; }
  // Whether the tag-change observer is registered (the view is on screen).
  bool observesTagChanges() const { return tagUpdateToken_ != 0; }

 Q_SIGNALS:
  // SelectTagViewControllerDelegate.
  void didSelectTag(const TagModelPtr& tagModel);
  void reloadTagList();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void setupUi();
  void stopObservingTagChanges();

  QList<TagModelPtr> arrTags_;
  SelectTagView* myView_ = nullptr;
  platform::NotificationCenter::ObserverToken tagUpdateToken_ = 0;
};
