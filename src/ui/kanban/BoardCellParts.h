#pragma once
// The painted parts of a list column: the header (its rounded band, the title laid out as the
// title editor lays it out, the card icon and count, the more button), the footer with its
// add-card button, and a plain icon button. They make no child widgets and carry no style sheet
// (the bands are the pixels a style sheet's rounded background gives), so that a column costs few
// widgets to build and polish; the title editor is made only when renaming starts. GUI thread
// only.
#include <QAbstractButton>
#include <QPixmap>
#include <QTextDocument>
#include <QWidget>
#include <functional>

class QMouseEvent;

// An icon drawn at the centre of its rectangle, the pointing hand over it, clicked on release.
class BoardCellIconButton : public QAbstractButton {
  Q_OBJECT

 public:
  explicit BoardCellIconButton(QWidget* parent = nullptr);
  void setPixmap(const QPixmap& pixmap);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPixmap pixmap_;
};

class BoardCellHeader : public QWidget {
  Q_OBJECT

 public:
  explicit BoardCellHeader(QWidget* parent = nullptr);

  // The title as it is shown (or typed); laid out at `width` for its height.
  void setTitle(const QString& title);
  QString title() const { return title_.toPlainText(); }
  void setTitleWidth(double width);
  double titleHeight() const;
  // Where the title stands; the editor takes this place while renaming.
  void setTitleRect(const QRect& rect);
  // The painted title gives way to the editor.
  void setTitleHidden(bool hidden);
  void setCount(const QString& count, const QRect& rect);
  void setCountIcon(const QPixmap& icon);
  void setCountIconAt(const QPoint& at);
  const QString& count() const { return count_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  // A left press is the header's: it may start moving the list, and where that is refused (a
  // viewer's board) it must not fall through and move the window instead.
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QTextDocument title_;
  QRect titleRect_;
  bool titleHidden_ = false;
  QString count_;
  QRect countRect_;
  QPixmap countIcon_;
  QPoint countIconAt_;
  QFont countFont_;
};

// The footer band under the cards (its bottom corners rounded unless the quick creation area lies
// under it) and the add-card button (icon and text, a grey band under the pointer). Tab gives it the focus and
// Space presses the button, as for a push button.
class BoardCellFooter : public QWidget {
  Q_OBJECT

 public:
  explicit BoardCellFooter(QWidget* parent = nullptr);

  std::function<void()> addCardClicked;
  // The rounded bottom corners of the band; set again only when they change.
  void setBottomRadius(int radius);
  void setButtonRect(const QRect& rect);
  QRect buttonRect() const { return button_; }
  // Off for someone who may not add cards: the band stays, without the button.
  void setButtonShown(bool shown);
  bool buttonShown() const { return shown_; }
  bool hovered() const { return hovered_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void setHovered(bool hovered);
  QRect button_;
  int radius_ = -1;
  bool hovered_ = false;
  bool pressed_ = false;
  bool shown_ = true;
  QPixmap icon_;
  QString text_;
  QFont font_;
};
