#pragma once
// A region of the screen picked by the user, where no desktop portal takes screenshots (X11): the
// screen under the pointer is grabbed once, and a frameless full-screen window shows that picture
// dimmed. The user drags a rectangle, shown undimmed with its size in pixels; releasing the button
// confirms, Esc, a right click, a press without a drag or closing the window cancels. The result
// is the grab cropped to the rectangle (in the grab's own pixels), or none. GUI thread only.
#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <functional>
#include <optional>

class QScreen;

class ScreenRegionPicker : public QWidget {
  Q_OBJECT

 public:
  using Completion = std::function<void(const std::optional<QImage>& image)>;
  // A drag shorter than this in either direction is a click, which cancels.
  static constexpr int kMinimumDrag = 3;

  // Grabs the screen under the pointer and shows a picker over it; the completion runs exactly
  // once, after which the picker deletes itself. A screen that cannot be grabbed gives null, and
  // the completion never runs.
  static QPointer<ScreenRegionPicker> pick(Completion completion);

  // A picker over `screenGeometry` (global, logical pixels) showing `grab`, which covers it (its
  // device pixel ratio relates the two). Not shown until start().
  ScreenRegionPicker(const QImage& grab, const QRect& screenGeometry, Completion completion);
  ~ScreenRegionPicker() override;

  // Full screen, on top, with the keyboard and mouse.
  void start();

  // The rectangle dragged so far, in the picker's coordinates; empty while none.
  QRect selection() const;
  // That rectangle in the grab's pixels.
  QRect selectionInGrab() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void finish(const std::optional<QImage>& image);
  // The selection's size text and where it goes, kept inside the picker.
  QRect sizeLabelRect(const QString& text) const;

  QImage grab_;
  QRect screenGeometry_;
  Completion completion_;
  QPoint anchor_;
  QPoint current_;
  bool dragging_ = false;
  bool finished_ = false;
};
