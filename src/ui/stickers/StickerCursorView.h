#pragma once
// A plain view that shows a given cursor over its whole area (none: the view's parent's), and
// draws nothing of its own. GUI thread only.
#include <QCursor>
#include <QWidget>
#include <optional>

class StickerCursorView : public QWidget {
  Q_OBJECT

 public:
  explicit StickerCursorView(QWidget* parent = nullptr);
  void setCursorShape(const std::optional<QCursor>& cursor);
  const std::optional<QCursor>& cursorShape() const { return cursor_; }

 private:
  std::optional<QCursor> cursor_;
};
