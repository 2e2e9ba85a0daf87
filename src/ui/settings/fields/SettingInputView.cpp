/*
 * Builds a text line inside a rounded box and keeps two things apart: what the display allows,
 * from style, canEdit and editting, and the editing session reported to the owner. A session opens
 * when the text control is about to take focus or first changes, and closes when editing finishes;
 * editingBegun_ pairs each reported end with a start. Subclasses pass NoTextField, place their own
 * control and override the virtual accessors, through which the shared code reaches it.
 */
#include "ui/settings/fields/SettingInputView.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "ui/foundation/CheckFocusTextField.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/DisplayNameTextFieldFormatter.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/PixelFont.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/WidgetColors.h"
#include "ui/settings/fields/SettingInputBox.h"

namespace {

const QColor kBoxColor(0xf0, 0xf1, 0xf7);

}  // namespace

SettingInputView::SettingInputView(QWidget* parent) : SettingInputView(NoTextField{}, parent) {
  inputTextField = new CheckFocusTextField(view);
  inputTextField->setFrame(false);
  inputTextField->setFont(pixelFont(14, false));
  inputTextField->setAttribute(Qt::WA_MacShowFocusRect, false);
  inputTextField->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
  widgetcolors::setTextColor(inputTextField, palette::mainText());
  inputTextField->installEventFilter(this);
  buildChrome(inputTextField);
  view->setFixedHeight(40);
  connect(inputTextField, &CheckFocusTextField::checkFocusTextFieldStartBecome, this,
          [this] { textControlWillTakeFocus(); });
  // textEdited comes from the user's edits alone; setText() does not emit it, so text set by the
  // owner or by controlTextDidChange() itself does not loop back.
  connect(inputTextField, &QLineEdit::textEdited, this, [this] { controlTextDidChange(); });
  connect(inputTextField, &QLineEdit::editingFinished, this, [this] { textControlEndedEditing(); });
  updateCanEditUI();
  updateCountLabel();
}

// Leaves updateCanEditUI() to the constructors that have a text control: here a subclass's
// overrides are not in effect yet, and the base setTextEditable() would use inputTextField, still
// null.
SettingInputView::SettingInputView(NoTextField, QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  setAttribute(Qt::WA_TranslucentBackground);
  view = new SettingInputBox(this);
  view->setBackground(kBoxColor);
  topLabel = new QLabel(this);
  topLabel->setFont(pixelFont(15, true));
  widgetcolors::setTextColor(topLabel, palette::mainText());
  topLabel->setFixedHeight(0);
  counLabel = new QLabel(view);
  counLabel->setFont(pixelFont(10, false));
  counLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  widgetcolors::setTextColor(counLabel, palette::secondaryText());
  editButton = new CursorButton(view);
  editButton->setFixedSize(24, 24);
  editButton->setFlat(true);
  editButton->setIcon(QIcon(QPixmap::fromImage(StyleUtil::getImageByName(QStringLiteral("pen")))));
  editButton->setIconSize(QSize(20, 20));
  editButton->setStyleSheet(
      QStringLiteral("QPushButton { border: none; background: transparent; color: #" DNMR_HEX_MUTED_TEXT "; }"));
  connect(editButton, &QPushButton::clicked, this, [this] { onEditButton(); });
}

SettingInputView::~SettingInputView() = default;

void SettingInputView::buildChrome(QWidget* textControl) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  layout->addWidget(topLabel);
  layout->addWidget(view);
  boxLayout_ = new QVBoxLayout(view);
  boxLayout_->setContentsMargins(12, 0, 8, 0);
  boxLayout_->setSpacing(0);
  auto* line = new QHBoxLayout();
  line->setSpacing(6);
  line->addWidget(textControl, 1);
  line->addWidget(counLabel);
  line->addWidget(editButton);
  boxLayout_->addLayout(line);
}

void SettingInputView::setTitleText(const QString& title) {
  topLabel->setText(title);
  // Without a title the label shrinks to 0 but stays in the layout, so the box starts at 4 (the
  // spacing) instead of 24.
  topLabel->setFixedHeight(title.isEmpty() ? 0 : 20);
}

int SettingInputView::topLabelH() const {
  return topLabel->maximumHeight();
}

void SettingInputView::setTitle(const QString& title, const QString& content, qint64 limit,
                                const QString& placeHolder) {
  limit_ = limit;
  // A line edit does not own its validator; without the delete, each call would leave the previous
  // formatter behind as a child of the field.
  delete inputTextField->validator();
  auto* formatter = new DisplayNameTextFieldFormatter(inputTextField);
  // The refusing limit is handed over here; setLimit() alone changes just the number the counter
  // shows. The value has to fit in 32 bits.
  formatter->setMaximumLength(static_cast<qint32>(limit));
  connect(formatter, &DisplayNameTextFieldFormatter::exceedMaxLimit, this, [this] {
    if (delegate.exceedTextLimitation) delegate.exceedTextLimitation();
  });
  inputTextField->setValidator(formatter);
  setTitleText(title);
  setContent(content);
  inputTextField->setPlaceholderText(placeHolder);
  updateCountLabel();
}

void SettingInputView::setContent(const QString& content) {
  inputTextField->setText(content.isNull() ? QStringLiteral("") : content);
  updateCountLabel();
}

QString SettingInputView::getContent() const {
  return inputTextField->text();
}

void SettingInputView::setTextColor(const QColor& color) {
  widgetcolors::setTextColor(inputTextField, color);
}

void SettingInputView::setCanEdit(bool canEdit) {
  canEdit_ = canEdit;
  updateCanEditUI();
}

void SettingInputView::setEditting(bool editting) {
  editting_ = editting;
  updateEdittingUI();
}

void SettingInputView::onEditButton() {
  // Edit mode goes first: in style 1 it makes the text writable, and textControlWillTakeFocus()
  // reports no start while editting_ is false.
  setEditting(true);
  startEditing();
}

void SettingInputView::startEditing() {
  inputTextField->setFocus(Qt::OtherFocusReason);
  if (window()) window()->activateWindow();
}

void SettingInputView::endEditing() {
  inputTextField->clearFocus();
  // Without window focus (a hidden window) no focus-out comes: close the session here.
  textControlEndedEditing();
  setEditting(false);
}

void SettingInputView::updateCanEditUI() {
  // Style 1 changes only fill and button here; text, border and counter follow setEditting(). The
  // constructor's pass, made in style 0 with canEdit false, has already left the text read-only
  // and the counter hidden.
  if (inputViewStyle_ == 1) {
    view->setBackground(kBoxColor);
    editButton->show();
    return;
  }
  view->setBackground(canEdit_ ? kBoxColor : QColor(Qt::transparent));
  setTextEditable(canEdit_);
  view->setBorderWidth(canEdit_ ? 1 : 0);
  counLabel->setVisible(canEdit_);
  editButton->hide();
}

void SettingInputView::updateEdittingUI() {
  if (inputViewStyle_ != 1) return;
  setTextEditable(editting_);
  view->setBorderWidth(editting_ ? 1 : 0);
  counLabel->setVisible(editting_);
  editButton->setVisible(!editting_);
  textEditabilityChanged();
}

// size() counts UTF-16 units, so one emoji of two units under a limit of 20 reads "2/20".
// getContent() is virtual, which lets the multi-line field share this.
void SettingInputView::updateCountLabel() {
  counLabel->setText(QStringLiteral("%1/%2").arg(getContent().size()).arg(limit_));
}

void SettingInputView::setTextEditable(bool editable) {
  inputTextField->setReadOnly(!editable);
}

bool SettingInputView::textEditable() const {
  return !inputTextField->isReadOnly();
}

void SettingInputView::textControlWillTakeFocus() {
  changedSinceFocus_ = false;
  if (!canEdit_ || (inputViewStyle_ != 0 && !editting_)) return;
  view->setBorderWidth(1);
  editingBegun_ = true;
  if (delegate.inputViewStartEditing) delegate.inputViewStartEditing(this);
}

// Reports a start for the first change after focus, even if taking focus already did; later
// changes return at once until the flag is reset.
void SettingInputView::textControlChanged() {
  if (changedSinceFocus_) return;
  changedSinceFocus_ = true;
  if (!canEdit_) return;
  view->setBorderWidth(1);
  editingBegun_ = true;
  if (delegate.inputViewStartEditing) delegate.inputViewStartEditing(this);
}

// Can run several times for one end, for example from editingFinished and again from endEditing();
// only a call with a session open reaches the owner. Clearing changedSinceFocus_ lets typing after
// Enter, with focus never lost, open a new session.
void SettingInputView::textControlEndedEditing() {
  changedSinceFocus_ = false;
  if (!editingBegun_) return;
  editingBegun_ = false;
  view->setBorderWidth(0);
  if (delegate.inputViewEndEditing) delegate.inputViewEndEditing(this);
}

void SettingInputView::controlTextDidChange() {
  textControlChanged();
  QString text = inputTextField->text();
  if (disableNewline_) text.remove(QLatin1Char('\n'));
  // setText() moves the cursor to the end, so the text is written back only if a line feed was
  // removed, and the cursor is then put back within the shorter text.
  if (text != inputTextField->text()) {
    const int cursor = inputTextField->cursorPosition();
    inputTextField->setText(text);
    inputTextField->setCursorPosition(qMin(cursor, static_cast<int>(text.size())));
  }
  updateCountLabel();
  if (delegate.inputViewTextChange) delegate.inputViewTextChange(inputTextField->text(), this);
}

bool SettingInputView::eventFilter(QObject* watched, QEvent* event) {
  if (inputTextField && watched == inputTextField && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // A swallowed Enter does not reach the line edit, so no editingFinished follows and the
    // session stays open until something else ends it.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && delegate.inputViewDidPressEnter) {
      delegate.inputViewDidPressEnter(this);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}
