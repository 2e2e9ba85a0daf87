#pragma once
// A multi-line setting field: a title, the text with a placeholder, a "%ld/%d" counter and a
// limit on the number of characters; it tells its owner when editing starts and ends. GUI thread.
#include <QLabel>
#include <QPlainTextEdit>
#include <functional>

class SettingInputTextView : public QWidget {
  Q_OBJECT

 public:
  explicit SettingInputTextView(QWidget* parent = nullptr);

  void setTitle(const QString& title, const QString& content, int limit, const QString& placeHolder);
  QString getContent() const;
  // Cut to the limit.
  void setContent(const QString& content);
  void setCanEdit(bool canEdit);
  bool canEdit() const { return canEdit_; }
  void startEditing();
  void endEditing();
  void setTextViewMaxHeight(int points);
  void hidePlaceholder();
  int limit() const { return limit_; }

  std::function<void()> inputViewStartEditing;
  std::function<void()> inputViewEndEditing;
  std::function<void(const QString& text)> inputViewTextChange;

  QLabel* titleLabel = nullptr;
  QPlainTextEdit* textView = nullptr;
  QLabel* countLabel = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void textChanged();
  void updateCount();

  int limit_ = 0;
  bool canEdit_ = true;
  bool editing_ = false;
  QString placeHolder_;
};
