#pragma once
// A scroll area that hands wheel scrolling to an outer scroll area, so that a text area inside
// a list row does not catch the wheel meant for the list.
#include <QAbstractScrollArea>
#include <QPointer>
#include <QScrollArea>

class DisableScrollView : public QScrollArea {
  Q_OBJECT

 public:
  explicit DisableScrollView(QWidget* parent = nullptr);
  ~DisableScrollView() override;

  // The outer scroll area that takes the wheel; null (or destroyed): this one scrolls itself.
  QAbstractScrollArea* parentScrollView() const { return parentScrollView_; }
  void setParentScrollView(QAbstractScrollArea* view) { parentScrollView_ = view; }

  // Turns off both scroll bars.
  void hideScrollers();

 protected:
  void wheelEvent(QWheelEvent* event) override;

 private:
  QPointer<QAbstractScrollArea> parentScrollView_;
};
