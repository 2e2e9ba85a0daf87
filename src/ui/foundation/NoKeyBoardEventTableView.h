#pragma once
// A table view that ignores key presses (they neither move its selection nor reach its parents)
// and otherwise behaves as a plain table view.
#include <QTableView>

class NoKeyBoardEventTableView : public QTableView {
  Q_OBJECT

 public:
  explicit NoKeyBoardEventTableView(QWidget* parent = nullptr);
  ~NoKeyBoardEventTableView() override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};
