#include "ui/groupsettings/pages/SettingInputTextView.h"

#include <QEvent>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QVBoxLayout>

#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/WidgetColors.h"

namespace {

// The first `limit` characters, never ending inside a surrogate pair.
QString cut(const QString& text, int limit) {
  if (limit <= 0 || text.size() <= limit) return text;
  int end = limit;
  if (end > 0 && text.at(end - 1).isHighSurrogate()) --end;
  return text.left(end);
}

}  // namespace

SettingInputTextView::SettingInputTextView(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  titleLabel = new QLabel(this);
  QFont bold = titleLabel->font();
  bold.setPixelSize(14);
  bold.setBold(true);
  titleLabel->setFont(bold);
  widgetcolors::setTextColor(titleLabel, StyleUtil::colorWithHex(QStringLiteral("03071A")));
  layout->addWidget(titleLabel);
  textView = new QPlainTextEdit(this);
  textView->setStyleSheet(
      QStringLiteral("QPlainTextEdit { border: 1px solid #E6E9F2; border-radius: 8px; padding: 6px;"
                     " background: white; color: #03071A; }"));
  textView->installEventFilter(this);
  layout->addWidget(textView);
  countLabel = new QLabel(this);
  countLabel->setAlignment(Qt::AlignRight);
  widgetcolors::setTextColor(countLabel, StyleUtil::colorWithHex(QStringLiteral("8D92A6")));
  layout->addWidget(countLabel);
  connect(textView, &QPlainTextEdit::textChanged, this, &SettingInputTextView::textChanged);
}

void SettingInputTextView::setTitle(const QString& title, const QString& content, int limit,
                                    const QString& placeHolder) {
  titleLabel->setText(title);
  limit_ = limit;
  placeHolder_ = placeHolder;
  textView->setPlaceholderText(placeHolder);
  setContent(content);
}

QString SettingInputTextView::getContent() const {
  return textView->toPlainText();
}

void SettingInputTextView::setContent(const QString& content) {
  {
    const QSignalBlocker quiet(textView);
    textView->setPlainText(cut(content, limit_));
  }
  updateCount();
}

void SettingInputTextView::setCanEdit(bool canEdit) {
  canEdit_ = canEdit;
  textView->setReadOnly(!canEdit);
  textView->setPlaceholderText(canEdit ? placeHolder_ : QString());
}

void SettingInputTextView::hidePlaceholder() {
  textView->setPlaceholderText(QString());
}

void SettingInputTextView::startEditing() {
  if (canEdit_) textView->setFocus(Qt::OtherFocusReason);
}

void SettingInputTextView::endEditing() {
  textView->clearFocus();
  if (editing_) {
    editing_ = false;
    if (inputViewEndEditing) inputViewEndEditing();
  }
}

void SettingInputTextView::setTextViewMaxHeight(int points) {
  textView->setMaximumHeight(points);
}

bool SettingInputTextView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == textView && canEdit_) {
    if (event->type() == QEvent::FocusIn && !editing_) {
      editing_ = true;
      if (inputViewStartEditing) inputViewStartEditing();
    }
  }
  return QWidget::eventFilter(watched, event);
}

void SettingInputTextView::textChanged() {
  const QString text = textView->toPlainText();
  const QString kept = cut(text, limit_);
  if (kept != text) {
    const QSignalBlocker quiet(textView);
    textView->setPlainText(kept);
    textView->moveCursor(QTextCursor::End);
  }
  updateCount();
  if (inputViewTextChange) inputViewTextChange(kept);
}

void SettingInputTextView::updateCount() {
  countLabel->setText(QStringLiteral("%1/%2").arg(getContent().size()).arg(limit_));
}
