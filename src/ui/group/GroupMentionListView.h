#pragma once
// The member list shown above a group's input while a mention is typed: one painted row of 40
// points per member (a coloured disc with the name's first letter, the name), the highlighted
// row on a light grey, rows parted by "EBEBEB" lines on "fafafa". A click picks the row; the
// highlight moves with the arrow keys the view hands it. GUI thread only.
#include <QAbstractScrollArea>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

class Contact;

class GroupMentionListView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  explicit GroupMentionListView(QWidget* parent = nullptr);

  void setContacts(const QList<std::shared_ptr<Contact>>& contacts);
  int numberOfRows() const { return static_cast<int>(contacts_.size()); }
  // The highlighted row (-1 none); setting it repaints and scrolls it into view.
  int highlightedRow() const { return highlighted_; }
  void setHighlightedRow(int row);
  void scrollRowToVisible(int row);
  // The row under a point of the viewport, or -1.
  int rowAtPoint(const QPoint& point) const;
  QRect rectOfRow(int row) const;
  // The disc's letters of a row: "@" for everybody, else the name's first character as written.
  static QString avatarLetter(const Contact& contact);
  // A row was picked with the mouse.
  std::function<void(int row)> onSelectRow;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void updateScrollRange();
  QList<std::shared_ptr<Contact>> contacts_;
  int highlighted_ = -1;
};
