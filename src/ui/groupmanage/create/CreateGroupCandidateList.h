#pragma once
// The left list of the member picker: one chooser row (ContactChooseCellView over a
// ContactChooseTableRowView background) per candidate shown. A click on the row or its check box
// is reported with the row; the list never keeps a selection of its own. GUI thread only.
#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>
#include <functional>
#include <memory>

#include "ui/forward/ContactChooseCellView.h"

class Contact;

class CreateGroupCandidateList : public QListView {
  Q_OBJECT

 public:
  static constexpr int kRowHeight = 60;
  using ContactPtr = std::shared_ptr<Contact>;

  explicit CreateGroupCandidateList(QWidget* parent = nullptr);

  // Set by the owner before the first reload: the rows shown and whether a contact is chosen.
  std::function<QList<ContactPtr>()> shownContacts;
  std::function<bool(const ContactPtr&)> isChosen;
  // The row was clicked (`onCheckBox`: on its check box).
  std::function<void(int row, bool onCheckBox)> rowClicked;

  void reloadData();
  int numberOfRowsShown() const;
  // The row's cell as it is painted.
  void bindCell(ContactChooseCellView& cell, int row) const;
  QRect rowRect(int row) const;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  class Model;
  class Delegate;
  Model* model_;
  Delegate* delegate_;
};
