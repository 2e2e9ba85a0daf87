#pragma once
// A list of tags, each a GroupTagCellView row with its tick, shared by the contact tag selection
// and the conversation tags page. Reports the clicked row; the owner decides what a click does.
#include <QColor>
#include <QList>
#include <QListView>
#include <functional>

#include "core/rooms/Tag.h"

class TagCheckListModel;

class TagCheckListView : public QListView {
  Q_OBJECT

 public:
  struct Row {
    TagPtr tag;
    QString title;
    bool ticked = false;
  };

  explicit TagCheckListView(int rowHeight, QWidget* parent = nullptr);

  void setRows(const QList<Row>& rows);
  const QList<Row>& rows() const;
  void setIconTint(const QColor& tint) { iconTint_ = tint; }
  // A click on a row (the selection moved to it); -1 never comes.
  std::function<void(int row)> rowClicked;

 private:
  TagCheckListModel* model_ = nullptr;
  QColor iconTint_;
  friend class TagCheckListDelegate;
};
