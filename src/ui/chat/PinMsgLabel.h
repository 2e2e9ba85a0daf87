#pragma once
// A borderless, non-editable text field of the pinned-message bar: plain or styled text in its
// font and colour, wrapped at words into as many lines as fit its height and, when more text
// follows, its last visible line cut at the tail with an ellipsis. The lines sit in the vertical
// middle of the field; a right-to-left paragraph is aligned to the right edge.
#include <QColor>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

#include "ui/cells/RichText.h"

class PinMsgLabel : public QWidget {
  Q_OBJECT

 public:
  explicit PinMsgLabel(QWidget* parent = nullptr);
  ~PinMsgLabel() override;

  // The plain text (the runs joined for a styled text).
  QString text() const;
  // A plain text in textColor(); replaces a styled one.
  void setText(const QString& text);
  // A styled text: runs without a colour or font take the field's.
  void setAttributedText(const RichText& text);
  std::optional<RichText> attributedText() const { return attributed_; }

  QColor textColor() const { return textColor_; }
  void setTextColor(const QColor& color);

  // Tail truncation (on at first); off, text beyond the field is clipped.
  bool truncatesTail() const { return truncatesTail_; }
  void setTruncatesTail(bool truncates);

  // The lines as drawn at the current size, the last ending in "…" when the text was cut.
  QStringList visibleLines() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QString text_;
  std::optional<RichText> attributed_;
  QColor textColor_ = QColor(Qt::black);
  bool truncatesTail_ = true;
};
