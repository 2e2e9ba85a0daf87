#pragma once
// The mention picker's list of the single post window: one painted contact row (the mention
// pickers' form of ContactTableCellView), 40 high, per candidate. A click chooses its row and the
// choice is cleared again at once. GUI thread only.
#include <QList>
#include <functional>

#include "core/rooms/Contact.h"
#include "ui/foundation/PaintedListView.h"

class BVSinglePostMentionList : public PaintedListView {
  Q_OBJECT

 public:
  static constexpr int kRowHeight = 40;

  explicit BVSinglePostMentionList(QWidget* parent = nullptr);
  ~BVSinglePostMentionList() override;

  // The rows shown; set by the owner before the reload.
  QList<ContactPtr> contacts;
  // A row was chosen.
  std::function<void(const ContactPtr& contact)> didSelect;

  void selectRow(int row);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  class Delegate;
};
