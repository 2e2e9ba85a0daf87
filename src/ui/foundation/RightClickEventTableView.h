#pragma once
// A table view that reports right presses to its delegate and ignores key presses: the contact
// list, the tag list, the global search results and the posts side list. The right press is not
// handled further (no context menu of the table, no selection change); keys neither move the
// selection nor reach the table's parents.
#include <QPointer>
#include <QTableView>

class QMouseEvent;

class RightClickEventTableViewDelegate {
 public:
  virtual ~RightClickEventTableViewDelegate() = default;
  virtual void tableViewRightClick(QMouseEvent* event) = 0;
  // The object whose lifetime bounds the delegate.
  virtual QObject* delegateObject() = 0;
};

class RightClickEventTableView : public QTableView {
  Q_OBJECT

 public:
  explicit RightClickEventTableView(QWidget* parent = nullptr);
  ~RightClickEventTableView() override;

  // Held weakly: cleared with the delegate's object.
  void setRightClickDelegate(RightClickEventTableViewDelegate* delegate);
  RightClickEventTableViewDelegate* rightClickDelegate() const;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  RightClickEventTableViewDelegate* rightClickDelegate_ = nullptr;
  QPointer<QObject> rightClickDelegateObject_;
};
