#pragma once
// The left list of the member picker: one chooser row (ContactChooseCellView over a
// ContactChooseTableRowView background) per candidate shown. A click on the row or its check box
// is reported with the row; the list never keeps a selection of its own. GUI thread only.
#include <QStyledItemDelegate>
#include <functional>
#include <memory>

#include "ui/forward/ContactChooseCellView.h"
#include "ui/foundation/PaintedListView.h"

class Contact;

class CreateGroupCandidateList : public PaintedListView {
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

  // The row's cell as it is painted.
  void bindCell(ContactChooseCellView& cell, int row) const;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  class Delegate;
  Delegate* delegate_;
};
