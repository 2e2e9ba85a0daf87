#pragma once
// Whether a widget has been painted while a state held: the open and send cases end their timed
// window at the first frame the event loop paints that shows their result, as the bare side ends
// at its one paint. (A repaint after the loop's own paint painted the view twice in the window.)
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>
#include <functional>

namespace bench {

class PaintShowing : public QObject {
 public:
  // `widget` answers the widget to watch (null while there is none yet); `shows` whether the
  // state to be seen holds. Watched from the whole application, so a widget made and painted
  // between two looks of the caller is not missed.
  PaintShowing(std::function<QWidget*()> widget, std::function<bool()> shows)
      : widget_(std::move(widget)), shows_(std::move(shows)) {
    QCoreApplication::instance()->installEventFilter(this);
  }
  ~PaintShowing() override { QCoreApplication::instance()->removeEventFilter(this); }
  PaintShowing(const PaintShowing&) = delete;
  PaintShowing& operator=(const PaintShowing&) = delete;

  // A paint of the widget began while the state held. The loop's paint of a window paints every
  // dirty widget and then flushes, so once the event that held it has returned the frame is out.
  bool painted() const { return painted_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !painted_ && watched == widget_() && shows_()) painted_ = true;
    return false;
  }

 private:
  std::function<QWidget*()> widget_;
  std::function<bool()> shows_;
  bool painted_ = false;
};

}  // namespace bench
