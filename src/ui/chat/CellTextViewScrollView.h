#pragma once
// A scroll area for a text inside a list row: it never shows scroll bars and never scrolls on
// the wheel, so the wheel scrolls the list around the row instead. The document it holds should
// not scroll by itself either (a label or a text browser with its own scrolling turned off).
#include <QScrollArea>

class QWheelEvent;

class CellTextViewScrollView : public QScrollArea {
  Q_OBJECT

 public:
  explicit CellTextViewScrollView(QWidget* parent = nullptr);
  ~CellTextViewScrollView() override;

  // Run by whoever builds the view, right after creating it: hides the scroll bars.
  void awakeFromNib();
  // Turns off both scroll bars.
  void hideScrollers();

 protected:
  // Leaves the event unaccepted, so Qt hands it on to the widgets around this one.
  void wheelEvent(QWheelEvent* event) override;
};
