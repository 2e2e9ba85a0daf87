#pragma once
// The multi-line edit field: the one-line field's box, title, counter and styles around a text
// view that grows with its text up to maxHeight and then scrolls. Text over the limit (UTF-16
// code units) is cut, never refused, and always at a character boundary, so an emoji or an
// accented letter is never split. With line feeds disabled a typed Enter is refused and
// reported (inputViewDidPressEnter) and line feeds are removed after each change. GUI thread.
#include "ui/foundation/IMTextView.h"
#include "ui/settings/fields/SettingInputView.h"

class SettingInputTextView : public SettingInputView, private IMTextViewDelegate, private IMTextViewEditDelegate {
  Q_OBJECT

 public:
  explicit SettingInputTextView(QWidget* parent = nullptr);
  ~SettingInputTextView() override;

  void setTitle(const QString& title, const QString& content, qint64 limit, const QString& placeHolder) override;
  void setContent(const QString& content) override;
  QString getContent() const override;
  void setTextColor(const QColor& color) override;
  void startEditing() override;
  void endEditing() override;

  bool disableNewLine() const { return disableNewLine_; }
  void setDisableNewLine(bool disable) { disableNewLine_ = disable; }
  // Applies from the next configuration, setContent() or change.
  double maxHeight() const { return maxHeight_; }
  void setTextViewMaxHeight(double height) { maxHeight_ = height; }
  void hidePlaceholder();

  // The box's height: the measured text (at least 17) up to maxHeight, plus 40.
  int boxHeight() const;

  // The longest start of `text` within `limit` UTF-16 units that ends at a character boundary.
  static QString cutToLimit(const QString& text, qint64 limit);

  IMTextView* textView = nullptr;

 protected:
  void setTextEditable(bool editable) override;
  void textEditabilityChanged() override;
  bool textEditable() const override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // IMTextViewDelegate
  void checkFocusTextViewStartBecome(IMTextView* textView) override;
  QObject* imTextViewDelegateObject() override { return this; }
  // IMTextViewEditDelegate
  bool textViewShouldChangeText(IMTextView* textView, int position, int length, const QString& replacement) override;
  QObject* imTextViewEditDelegateObject() override { return this; }

  void textDidChange();
  void updateHeight();
  void putText(const QString& text);

  bool disableNewLine_ = false;
  double maxHeight_ = 0;
  bool changing_ = false;
};
