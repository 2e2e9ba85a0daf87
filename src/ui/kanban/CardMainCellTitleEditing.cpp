/*
 * Runs the editing of a card's title and description: limits, counter, buttons, drafts and
 * clickable links. Both editors share the same code through a Field record each. A caret move or
 * focus starts an edit, textChanged cleans and drafts what is typed, and save or cancel ends it;
 * the cell's stored text changes only when a success method is called afterwards. The applying_
 * flag marks text set by the code itself, so that the editors' signals are not taken for the
 * user's typing.
 */
#include "ui/kanban/CardMainCellTitleEditing.h"

#include <QClipboard>
#include <QFocusEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QUrl>
#include <QVBoxLayout>

#include "core/foundation/BundleEx.h"
#include "core/foundation/TextCut.h"
#include "core/foundation/TextKeys.h"
#include "ui/cells/LinkRule.h"
#include "ui/cells/MessageLinks.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/DisableStyleView.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/kanban/CardMainCellView.h"

namespace {
constexpr int kCountFontSize = 10;
constexpr int kButtonWidth = 84;
constexpr int kButtonHeight = 28;
constexpr int kPaddingEditing = 20;
constexpr int kPaddingIdle = 10;
constexpr int kBorderedStyle = 1;
constexpr int kGradientStyle = 2;
const QString kCountColor = QStringLiteral(DNMR_HEX_MUTED_TEXT);
// References rather than copies, so nothing here depends on the keys being constructed before this
// file's own constants.
const QString& kCancelKey = foundation::textkey::kCancel;
const QString& kSaveKey = foundation::textkey::kSave;

// Every character the platform counts as a line break.
QString withoutLineBreaks(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (u == u'\n' || u == u'\r' || u == 0x0B || u == 0x0C || u == 0x85 || u == 0x2028 || u == 0x2029) continue;
    out.append(c);
  }
  return out;
}
}  // namespace

// Needs the cell's two editors and their section containers to exist already. The public pointers
// set below are copies of those buildField fills in, so they must come after it.
CardMainCellTitleEditing::CardMainCellTitleEditing(CardMainCellView* cell) : QObject(cell), cell_(cell) {
  title_.editor = cell->titleTextView;
  title_.type = kTitleType;
  title_.limit = kTitleLimit;
  title_.isTitle = true;
  desc_.editor = cell->descTextView;
  desc_.type = kDescType;
  desc_.limit = kDescLimit;
  buildField(title_, cell->titleContentView);
  buildField(desc_, cell->descContentView);
  titleCountLabel = title_.count;
  descCountLabel = desc_.count;
  titleButtonContentView = title_.buttonRow;
  descButtonContentView = desc_.buttonRow;
  titleCancelButton = title_.cancel;
  titleSaveButton = title_.save;
  descCancelButton = desc_.cancel;
  descSaveButton = desc_.save;
  // Only the title asks before a paste; the description pastes plain text and is cut after.
  title_.editor->setImTextViewDelegate(this);
  // Links are followed with a click while the description is not being edited.
  desc_.editor->viewport()->installEventFilter(this);
  desc_.editor->viewport()->setMouseTracking(true);
}

// Detaches from both editors, so that neither calls a delegate that is gone. The editors must
// still be alive here.
CardMainCellTitleEditing::~CardMainCellTitleEditing() {
  for (Field* field : {&title_, &desc_}) {
    field->editor->setEditDelegate(nullptr);
    if (field->isTitle) field->editor->setImTextViewDelegate(nullptr);
  }
}

// Adds the counter and buttons under one editor and connects its signals. The lambdas hold the
// field by reference, which works because both fields are members of this object and the
// connections end with it. A container without a vertical layout leaves the section null, and
// later code checks for that.
void CardMainCellTitleEditing::buildField(Field& field, QWidget* sectionView) {
  field.section = qobject_cast<QVBoxLayout*>(sectionView->layout());
  field.outline = sectionView->findChild<QFrame*>(QStringLiteral("outline"));
  field.editor->setEditDelegate(this);
  field.editor->installEventFilter(this);

  field.buttonRow = new QWidget(sectionView);
  auto* row = new QHBoxLayout(field.buttonRow);
  row->setContentsMargins(0, 4, 0, 0);
  row->setSpacing(8);
  field.count = new QLabel(field.buttonRow);
  field.count->setFont(DefaultStyle::systemFont(kCountFontSize));
  QPalette palette = field.count->palette();
  palette.setColor(QPalette::WindowText, StyleUtil::colorWithHex(kCountColor));
  field.count->setPalette(palette);
  row->addWidget(field.count, 0, Qt::AlignLeft | Qt::AlignTop);
  row->addStretch(1);
  field.cancel = new BVStyleButton(field.buttonRow);
  field.cancel->setupStyle(kBorderedStyle, foundation::localized(kCancelKey));
  field.save = new BVStyleButton(field.buttonRow);
  field.save->setupStyle(kGradientStyle, foundation::localized(kSaveKey));
  for (BVStyleButton* button : {field.cancel, field.save}) {
    button->setFixedSize(kButtonWidth, kButtonHeight);
    // A button must not take the focus: the editor losing it would end the edit first. A click
    // gives the focus to the first ancestor that takes it (the card's table) unless the button
    // names the editor, which keeps it, as its proxy.
    button->setFocusPolicy(Qt::NoFocus);
    button->setFocusProxy(field.editor);
    row->addWidget(button);
  }
  connect(field.cancel, &QAbstractButton::clicked, this, [this, &field] { cancel(field, true); });
  connect(field.save, &QAbstractButton::clicked, this, [this, &field] { save(field); });
  if (field.section) field.section->addWidget(field.buttonRow);
  field.buttonRow->hide();

  IMTextView* editor = field.editor;
  // Both signals are needed: the caret can move without a selection, and a selection can change
  // while the caret stays.
  connect(editor, &QPlainTextEdit::cursorPositionChanged, this, [this, &field] { selectionChanged(field); });
  connect(editor, &QPlainTextEdit::selectionChanged, this, [this, &field] { selectionChanged(field); });
  connect(editor, &QPlainTextEdit::textChanged, this, [this, &field] { textChanged(field); });
  refreshCount(field);
}

// Null for any other object, the description's viewport included; eventFilter relies on that to
// tell the viewport's events from the editors' own.
CardMainCellTitleEditing::Field* CardMainCellTitleEditing::fieldOf(const QObject* object) {
  if (object == title_.editor) return &title_;
  if (object == desc_.editor) return &desc_;
  return nullptr;
}

// Switches one field between idle and editing. Outside edit mode only the counter is shown, with
// no Cancel or Save. The editing flag is set first because the calls below can raise events that
// read it.
void CardMainCellTitleEditing::setEditing(Field& field, bool editing) {
  field.editing = editing;
  field.count->setVisible(editing);
  field.cancel->setVisible(editing && cell_->editMode());
  field.save->setVisible(editing && cell_->editMode());
  field.buttonRow->setVisible(editing);
  if (field.section) {
    QMargins margins = field.section->contentsMargins();
    margins.setBottom(editing ? kPaddingEditing : kPaddingIdle);
    field.section->setContentsMargins(margins);
  }
  if (editing) {
    // Both flags tell how the last edit ended. Left set, they would make the next loss of focus
    // skip the cancel or drop the typed draft.
    enterPressed_ = false;
    cell_->cancelPressed_ = false;
    setOutlineColor(field, kEditingBorderColor);
    // Links are not followed while editing; the pointer shows a text cursor again.
    field.editor->viewport()->setCursor(Qt::IBeamCursor);
    if (cell_->delegate) cell_->delegate->checkDraft(field.type, QString());
  } else {
    setOutlineColor(field, kIdleBorderColor);
    // Clearing the focus sends a FocusOut through eventFilter. The editing flag is already false
    // by then, so it does not cancel a second time.
    if (field.editor->hasFocus()) field.editor->clearFocus();
  }
  cell_->updateSections();
}

void CardMainCellTitleEditing::selectionChanged(Field& field) {
  // Text being set by the code, or a cell still being filled, moves the caret too and must not
  // open an edit.
  if (applying_ || !cell_->dataLoaded()) return;
  if (cell_->editMode() && !cell_->canEdit()) return;
  if (!field.editing) setEditing(field, true);
  refreshCount(field);
  cell_->measureEditor(field.editor);
}

// Returning false refuses the change. Text that starts below the limit passes here whatever its
// length, and textChanged cuts the excess.
bool CardMainCellTitleEditing::textViewShouldChangeText(IMTextView* textView, int /*position*/, int /*length*/,
                                                        const QString& replacement) {
  Field* field = fieldOf(textView);
  if (!field || replacement.isEmpty()) return true;
  // Judged by the length already there: a full editor takes nothing more, deletions always pass.
  if (textView->toPlainText().size() < field->limit) return true;
  reportLimit(*field);
  return false;
}

// Cleans and cuts the text after each change, then puts the caret back, since replacing the text
// loses its place. The order matters: clean, cut, write back, and only then store the draft, so
// the draft holds what the editor shows.
void CardMainCellTitleEditing::textChanged(Field& field) {
  if (applying_) return;
  const QString typed = field.editor->toPlainText();
  QString text = typed;
  if (field.isTitle) {
    // One line: line feeds go; a lone carriage return stands for a space.
    if (text.contains(u'\n'))
      text.remove(u'\n');
    else
      text.replace(u'\r', u' ');
  }
  bool cut = false;
  if (typed.size() > field.limit) {
    // The cleaned text is cut, so that a cut title never keeps a line break.
    text = foundation::cutAtCharacterBoundary(text, field.limit);
    cut = true;
  }
  if (text != typed) {
    QTextCursor cursor = field.editor->textCursor();
    const int before = cursor.position();
    // The caret stays after the same character, less the line feeds removed before it.
    const int caret = field.isTitle ? before - int(typed.left(before).count(u'\n')) : before;
    setText(field, text);
    cursor = field.editor->textCursor();
    cursor.setPosition(std::clamp(caret, 0, int(text.size())));
    // Moving the caret raises cursorPositionChanged, which must not count as the user's move.
    applying_ = true;
    field.editor->setTextCursor(cursor);
    applying_ = false;
  }
  refreshCount(field);
  if (cut) reportLimit(field);
  cell_->measureEditor(field.editor);
  // Written as it is typed, so that an edit outlives the program ending without warning.
  if (field.editing && cell_->editMode()) saveDraft(field, field.editor->toPlainText());
}

// Returns true when the key has been dealt with, so the editor inserts nothing, and false to let
// the editor act on it.
bool CardMainCellTitleEditing::textViewDoCommand(IMTextView* textView, Command command, const QKeyEvent& event) {
  if (textView != title_.editor || command != Command::InsertNewline) return false;
  if (event.modifiers() & Qt::ShiftModifier) return false;  // the break is removed after the change
  // Enter never breaks the title: it saves an existing card's title, or moves on in the form.
  if (!cell_->editMode())
    desc_.editor->setFocus(Qt::TabFocusReason);
  else if (title_.editing)
    save(title_);
  return true;
}

// Returns true to let the editor paste by itself. For the title the paste is carried out here, so
// the result is false even when it succeeds; otherwise the text would go in twice.
bool CardMainCellTitleEditing::imTextViewCanPaste(IMTextView* textView) {
  if (textView != title_.editor) return true;
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  if (!mime || !mime->hasText()) return true;
  if (textView->isReadOnly()) return false;
  const QString cleaned = withoutLineBreaks(mime->text());
  const QString current = textView->toPlainText();
  const QTextCursor selection = textView->textCursor();
  const QString before = current.left(selection.selectionStart());
  const QString after = current.mid(selection.selectionEnd());
  // The pasted text replaces the selection: "abcd" with "bc" selected and "xy" pasted gives
  // "axyd", with the caret at 1 + 2 = 3. If the text is cut, the caret stops at its end.
  QString text = before + cleaned + after;
  const bool cut = text.size() > title_.limit;
  if (cut) text = foundation::cutAtCharacterBoundary(text, title_.limit);
  setText(title_, text);
  QTextCursor cursor = textView->textCursor();
  cursor.setPosition(std::min(int(before.size() + cleaned.size()), int(text.size())));
  textView->setTextCursor(cursor);
  textView->ensureCursorVisible();
  refreshCount(title_);
  if (cut) reportLimit(title_);
  return false;
}

void CardMainCellTitleEditing::save(Field& field) {
  if (!cell_->editMode()) return;
  // Set before anything else, so that a loss of focus during the save does not run cancel and put
  // the old text back.
  enterPressed_ = true;
  saveDraft(field, QStringLiteral(""));
  // Read before setDescLinked replaces the editor's content.
  const QString text = field.editor->toPlainText();
  if (!field.isTitle) setDescLinked(text);
  const auto& callback = field.isTitle ? cell_->titleSaveChange : cell_->descSaveChange;
  // The stored text changes only with the outcome.
  if (callback) callback(text, true);
  setEditing(field, false);
}

// Ends an edit without saving. The draft is written first because restoreStored then overwrites
// the typed text it is taken from.
void CardMainCellTitleEditing::cancel(Field& field, bool byButton) {
  if (byButton) {
    cell_->cancelPressed_ = true;
    saveDraft(field, QStringLiteral(""));
  } else {
    // Leaving the editor keeps the typed text as a draft; Esc or Cancel just before drops it.
    saveDraft(field, cell_->cancelPressed_ ? QStringLiteral("") : field.editor->toPlainText());
  }
  restoreStored(field);
  setEditing(field, false);
}

void CardMainCellTitleEditing::restoreStored(Field& field) {
  if (field.isTitle)
    setTitleText(cell_->title());
  else
    setDescLinked(cell_->desc());
}

// Replaces the text without starting an edit or writing a draft. textChanged returns at once under
// the flag, so the counter and height are brought up to date here. The flag is false on return, so
// a caller that needs it longer must raise it again afterwards. The editor's undo history is lost.
void CardMainCellTitleEditing::setText(Field& field, const QString& text) {
  applying_ = true;
  field.editor->setPlainText(text);
  applying_ = false;
  refreshCount(field);
  cell_->measureEditor(field.editor);
}

void CardMainCellTitleEditing::setTitleText(const QString& text) {
  setText(title_, text);
}

void CardMainCellTitleEditing::setDescText(const QString& text) {
  setText(desc_, text);
}

// Sets the description and marks its links. The plain font goes over the whole text first, and the
// link format is merged on top and keeps that font.
void CardMainCellTitleEditing::setDescLinked(const QString& text) {
  setText(desc_, text);
  // Raised again because setText has cleared it: formatting also raises textChanged, which could
  // otherwise write a draft.
  applying_ = true;
  QTextCursor cursor(desc_.editor->document());
  cursor.select(QTextCursor::Document);
  QTextCharFormat plain;
  plain.setFont(DefaultStyle::systemFont(kLinkFontSize));
  cursor.mergeCharFormat(plain);
  for (const links::LinkMatch& match : links::findLinks(text)) {
    // Matches are used as document positions, so one that is empty or reaches past the end is
    // skipped.
    if (match.start < 0 || match.length <= 0 || match.start + match.length > text.size()) continue;
    const QUrl url(match.url);
    if (!url.isValid()) continue;
    QTextCharFormat link;
    link.setAnchor(true);
    // This is the address that anchorAt returns in eventFilter.
    link.setAnchorHref(url.toString(QUrl::FullyEncoded));
    link.setForeground(StyleUtil::colorWithHex(kLinkColor));
    link.setFontUnderline(true);
    QTextCursor range(desc_.editor->document());
    range.setPosition(match.start);
    range.setPosition(match.start + match.length, QTextCursor::KeepAnchor);
    range.mergeCharFormat(link);
  }
  applying_ = false;
  cell_->measureEditor(desc_.editor);
}

void CardMainCellTitleEditing::saveTitleSuccess() {
  cell_->setDataLoaded(false);
  // The editor's text becomes the stored title, which a later cancel will restore.
  cell_->title_ = title_.editor->toPlainText();
  setTitleText(cell_->title_);
  cell_->setDataLoaded(true);
}

// The stored title was never touched by the save, so it can simply be shown again.
void CardMainCellTitleEditing::saveTitleFailed() {
  cell_->setDataLoaded(false);
  setTitleText(cell_->title());
  cell_->setDataLoaded(true);
}

// The text is not set again, since save has already put it in with its links.
void CardMainCellTitleEditing::saveDescSuccess() {
  cell_->setDataLoaded(false);
  cell_->desc_ = desc_.editor->toPlainText();
  cell_->measureEditor(desc_.editor);
  cell_->setDataLoaded(true);
}

void CardMainCellTitleEditing::saveDescFailed() {
  cell_->setDataLoaded(false);
  setDescLinked(cell_->desc());
  cell_->setDataLoaded(true);
}

// Changes only what the editor shows; the stored text stays, so a cancel still returns to it.
// Other types are ignored.
void CardMainCellTitleEditing::changeValue(const QString& type, const QString& /*todoId*/, const QString& text) {
  if (type == kTitleType)
    setTitleText(text);
  else if (type == kDescType)
    setDescLinked(text);
}

void CardMainCellTitleEditing::refreshCount(Field& field) {
  // Counts UTF-16 units, as the limit checks do, so a character outside the basic plane, such as
  // many emoji, counts as 2.
  field.count->setText(QStringLiteral("%1/%2").arg(field.editor->toPlainText().size()).arg(field.limit));
}

void CardMainCellTitleEditing::setOutlineColor(Field& field, const QString& hex) {
  if (!field.outline) return;
  // The selector names the frame, so the border does not spread to widgets inside it. The colour
  // is written with its alpha.
  field.outline->setStyleSheet(QStringLiteral("QFrame#outline { border: 1px solid %1; border-radius: 8px; }")
                                   .arg(StyleUtil::colorWithHex(hex).name(QColor::HexArgb)));
}

void CardMainCellTitleEditing::saveDraft(const Field& field, const QString& text) {
  if (cell_->saveDraftByType) cell_->saveDraftByType(field.type, QString(), text);
}

void CardMainCellTitleEditing::reportLimit(Field& field) {
  if (cell_->delegate) cell_->delegate->textViewReachLimit(field.editor);
}

bool CardMainCellTitleEditing::eventFilter(QObject* watched, QEvent* event) {
  if (Field* field = fieldOf(watched)) {
    if (event->type() == QEvent::FocusIn) {
      // A click on the caret's own place moves nothing; taking the focus starts editing too.
      const auto reason = static_cast<QFocusEvent*>(event)->reason();
      if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
        QMetaObject::invokeMethod(
            this, [this, field] { selectionChanged(*field); }, Qt::QueuedConnection);
    } else if (event->type() == QEvent::FocusOut) {
      const auto reason = static_cast<QFocusEvent*>(event)->reason();
      // A menu or another window taking the focus for a moment does not end the edit.
      if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && field->editing &&
          cell_->editMode() && !enterPressed_)
        cancel(*field, false);
      cell_->measureEditor(field->editor);
    }
    // The editor still gets its own events; they are only watched here.
    return false;
  }
  if (watched == desc_.editor->viewport() && !desc_.editing) {
    if (event->type() == QEvent::MouseMove) {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      const bool overLink = !desc_.editor->anchorAt(mouse->position().toPoint()).isEmpty();
      desc_.editor->viewport()->setCursor(overLink ? Qt::PointingHandCursor : Qt::IBeamCursor);
    } else if (event->type() == QEvent::MouseButtonPress) {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::LeftButton) {
        pressedLink_ = desc_.editor->anchorAt(mouse->position().toPoint());
        // The press is kept from the editor, so it does not move the caret into the link.
        if (!pressedLink_.isEmpty()) return true;
      }
    } else if (event->type() == QEvent::MouseButtonRelease && !pressedLink_.isEmpty()) {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      // Taking the link clears it, so one press opens at most one page. A release elsewhere opens
      // nothing but is still swallowed, as its press was.
      const QString link = std::exchange(pressedLink_, QString());
      // Only web pages and mail addresses open, through the client's one checked path.
      if (link == desc_.editor->anchorAt(mouse->position().toPoint())) links::openLink(QUrl(link));
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}
