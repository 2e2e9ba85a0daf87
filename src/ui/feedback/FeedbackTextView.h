#pragma once
// The comment box of the feedback form: plain text of at most kMaximumLength UTF-16 units. An
// edit (typing, pasting, dropping) whose result is longer keeps the first kMaximumLength units of
// that result, never half of a surrogate pair. Pastes and drops are plain text; a drag that
// carries files changes nothing; a dropped text goes to the end. While empty it shows its
// placeholder, 5 points from its left edge.
#include <QString>
#include <QTextEdit>

class FeedbackTextView : public QTextEdit {
  Q_OBJECT

 public:
  static constexpr int kMaximumLength = 200;

  explicit FeedbackTextView(QWidget* parent = nullptr);
  ~FeedbackTextView() override;

  QString string() const { return toPlainText(); }
  void setString(const QString& text);
  const QString& placeHolderString() const { return placeHolderString_; }
  void setPlaceHolderString(const QString& text);

  // The first kMaximumLength units of the text, one fewer where the last would be the first half
  // of a surrogate pair.
  static QString limitedText(const QString& text);

 protected:
  bool canInsertFromMimeData(const QMimeData* source) const override;
  void insertFromMimeData(const QMimeData* source) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void enforceLimit();
  QString placeHolderString_;
  bool enforcing_ = false;
};
