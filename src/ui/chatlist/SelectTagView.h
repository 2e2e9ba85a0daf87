#pragma once
// The list of the tag filter picker: one row per filter entry (64 high, a radio mark on the
// current one) and a "Create New Tag" button. The choice lives in the entries (isSelected):
// choosing a row leaves exactly that entry selected, reports it and redraws the marks.
#include <QList>
#include <QWidget>
#include <functional>

#include "core/chatlist/TagModel.h"

class CursorButton;
class QLabel;
class QListView;
class SelectTagListModel;
class SelectTagItemDelegate;
class DisableDropDragImageView;

class SelectTagView : public QWidget {
  Q_OBJECT

 public:
  explicit SelectTagView(QWidget* parent = nullptr);
  ~SelectTagView() override;

  const QList<TagModelPtr>& arrTags() const { return arrTags_; }
  // Stores the entries and reloads the table.
  void setArrTags(const QList<TagModelPtr>& arrTags);
  // Clears isSelected of every entry.
  void unSelectAllTagModel();

  // Called with the chosen entry.
  std::function<void(const TagModelPtr&)> selectTag;
  // Called by the "Create New Tag" button.
  std::function<void()> onAddTagBtn;

  void onAddTagButton();

  // Outlets.
  QListView* tableView() const { return tableView_; }
  DisableDropDragImageView* buttonImgView() const { return buttonImgView_; }
  QLabel* buttonLabel() const { return buttonLabel_; }
  CursorButton* addTagButton() const { return addTagButton_; }

 private:
  void setupUi();
  // tableViewSelectionDidChange: only a selected row counts.
  void tableViewSelectionDidChange();

  QList<TagModelPtr> arrTags_;
  QListView* tableView_ = nullptr;
  SelectTagListModel* model_ = nullptr;
  SelectTagItemDelegate* itemDelegate_ = nullptr;
  CursorButton* addTagButton_ = nullptr;
  DisableDropDragImageView* buttonImgView_ = nullptr;
  QLabel* buttonLabel_ = nullptr;
};
