#pragma once
// The window content listing the targets a forward did not reach: one 64-point row per failed
// contact or group, drawn with the group list's row (GroupTableCellView) on the contact list's row
// background (ContactNSTableRowView), every row selectable. It reloads each time it is about to
// appear. GUI thread only; it reads nothing from the database or the service.
#include <QList>
#include <QWidget>

#include "ui/forward/ChooseContactData.h"

class BaseMessageViewController;
class QScrollArea;
class QVBoxLayout;

namespace grouprows {
class GroupTableCellView;
}

class ForwardFailListViewController : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kRowHeight = 64;
  static constexpr int kWidth = 360;
  static constexpr int kVisibleRows = 6;
  // Interface-text key of the window title.
  static constexpr const char* kTitleKey = "forward_fail_list_title";

  explicit ForwardFailListViewController(QWidget* parent = nullptr);
  ~ForwardFailListViewController() override;

  // Contacts and groups, in the order of choosing.
  QList<choose::Entry> failList;
  QScrollArea* tableView() const { return tableView_; }

  // Rows again from failList; the selection goes.
  void reloadData();
  int numberOfRows() const { return static_cast<int>(rowViews_.size()); }
  int heightOfRow(int row) const;
  // The row's background view (it holds the cell) and the cell; null outside the rows.
  QWidget* rowView(int row) const;
  grouprows::GroupTableCellView* cellView(int row) const;
  bool shouldSelectRow(int row) const;
  void selectRow(int row);
  int selectedRow() const { return selectedRow_; }

  // Opens (or refills and raises) the chat view's window of failed targets.
  static void showInChat(BaseMessageViewController& chat, const QList<choose::Entry>& failed);

  QSize sizeHint() const override;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QScrollArea* tableView_ = nullptr;
  QWidget* tableContent_ = nullptr;
  QVBoxLayout* tableRows_ = nullptr;
  QList<QWidget*> rowViews_;
  int selectedRow_ = -1;
};
