#include "ui/foundation/IMTextView.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDragEnterEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include "core/foundation/BundleEx.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/MiscUtilPasteboard.h"

namespace {

// The platform's grey (half white).
const QColor kPlaceHolderGrey(128, 128, 128);

QTextDocumentFragment greyPlaceHolder(const QString& text) {
  QTextDocument document;
  QTextCharFormat format;
  format.setForeground(kPlaceHolderGrey);
  format.setFont(DefaultStyle::systemFont(IMTextView::kPlaceHolderFontSize));
  QTextCursor(&document).insertText(text, format);
  return QTextDocumentFragment(&document);
}

// QMimeData counts URLs as text too; only a real plain-text string is text here.
const QString kPlainTextType = QStringLiteral("text/plain");

bool listsPlainText(const QMimeData* data) {
  return data && data->hasFormat(kPlainTextType);
}

QString plainTextOf(const QMimeData* data) {
  return listsPlainText(data) ? data->text() : QString();
}

// Pasted and dropped line ends become the view's own ("\n").
QString plainLines(QString text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(u'\r', u'\n');
  return text;
}

// The window going to the back, or a menu opening, takes the focus away only for a while.
bool keepsFocus(Qt::FocusReason reason) {
  return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

}  // namespace

IMTextView::IMTextView(QWidget* parent) : QPlainTextEdit(parent) {
  // Drops are handled here alone; the viewport only forwards them.
  setAcceptDrops(true);
  connect(document(), &QTextDocument::contentsChange, this, [this] { ++contentChanges_; });
}

IMTextView::~IMTextView() {
  // Nothing reaches the owners while the view goes away.
  editDelegate_ = nullptr;
  editDelegateObject_ = nullptr;
  delegate_ = nullptr;
  delegateObject_ = nullptr;
}

// ---- Placeholder --------------------------------------------------------------------------

void IMTextView::updatePlaceHolderString(const QVariant& placeHolder) {
  if (placeHolder.metaType() == QMetaType::fromType<QString>()) {
    placeHolderString_ = greyPlaceHolder(placeHolder.toString());
    rebuildPlaceHolderDocument();
  } else if (placeHolder.metaType() == QMetaType::fromType<QTextDocumentFragment>()) {
    placeHolderString_ = placeHolder.value<QTextDocumentFragment>();
    rebuildPlaceHolderDocument();
  }
  viewport()->update();
}

void IMTextView::setPlaceHolderString(const QTextDocumentFragment& placeHolder) {
  placeHolderString_ = placeHolder;
  rebuildPlaceHolderDocument();
  viewport()->update();
}

QTextDocumentFragment IMTextView::placeHolderString() const {
  return placeHolderString_;
}

void IMTextView::setCustomPlaceHolderPoint(const QPointF& point) {
  customPlaceHolderPoint_ = point;
  viewport()->update();
}

QPointF IMTextView::customPlaceHolderPoint() const {
  return customPlaceHolderPoint_;
}

void IMTextView::rebuildPlaceHolderDocument() {
  if (placeHolderString_.isEmpty()) {
    placeHolderDocument_.reset();
    return;
  }
  placeHolderDocument_ = std::make_unique<QTextDocument>();
  placeHolderDocument_->setDocumentMargin(0);
  // Drawn at a point, on its own lines: no wrapping.
  placeHolderDocument_->setTextWidth(-1);
  QTextCursor(placeHolderDocument_.get()).insertFragment(placeHolderString_);
}

bool IMTextView::textIsEmpty() const {
  if (!document()->isEmpty()) return false;
  // Text being composed is not in the document yet, but it is on screen.
  const QTextLayout* layout = document()->firstBlock().layout();
  return !layout || layout->preeditAreaText().isEmpty();
}

void IMTextView::paintEvent(QPaintEvent* event) {
  QPlainTextEdit::paintEvent(event);
  if (!placeHolderDocument_ || !textIsEmpty()) return;
  const QPointF at = customPlaceHolderPoint_.isNull() ? kStandardPlaceHolderPoint : customPlaceHolderPoint_;
  // Attributed text without a font of its own follows the view's.
  if (placeHolderDocument_->defaultFont() != font()) placeHolderDocument_->setDefaultFont(font());
  QPainter painter(viewport());
  painter.translate(at);
  QAbstractTextDocumentLayout::PaintContext context;
  context.palette = palette();
  context.palette.setColor(QPalette::Text, kPlaceHolderGrey);
  placeHolderDocument_->documentLayout()->draw(&painter, context);
}

// ---- Focus --------------------------------------------------------------------------------

void IMTextView::focusInEvent(QFocusEvent* event) {
  // Getting back the focus the view kept is not taking it.
  const bool takes = !(focusKept_ && keepsFocus(event->reason()));
  focusKept_ = false;
  if (takes) {
    QPointer<IMTextView> self(this);
    if (IMTextViewDelegate* d = delegate()) d->checkFocusTextViewStartBecome(this);
    if (!self) return;
  }
  viewport()->update();
  QPlainTextEdit::focusInEvent(event);
}

void IMTextView::focusOutEvent(QFocusEvent* event) {
  focusKept_ = keepsFocus(event->reason());
  viewport()->update();
  QPlainTextEdit::focusOutEvent(event);
}

// ---- Delegates ----------------------------------------------------------------------------

void IMTextView::setImTextViewDelegate(IMTextViewDelegate* delegate) {
  delegate_ = delegate;
  delegateObject_ = delegate ? delegate->imTextViewDelegateObject() : nullptr;
}

void IMTextView::setEditDelegate(IMTextViewEditDelegate* delegate) {
  editDelegate_ = delegate;
  editDelegateObject_ = delegate ? delegate->imTextViewEditDelegateObject() : nullptr;
}

IMTextViewDelegate* IMTextView::delegate() const {
  return delegateObject_ ? delegate_ : nullptr;
}

IMTextViewEditDelegate* IMTextView::editDelegate() const {
  return editDelegateObject_ ? editDelegate_ : nullptr;
}

bool IMTextView::askCanPaste() {
  IMTextViewDelegate* d = delegate();
  if (!d) return true;
  QPointer<IMTextView> self(this);
  const bool can = d->imTextViewCanPaste(this);
  return self && can;
}

// ---- Paste --------------------------------------------------------------------------------

void IMTextView::insertFromMimeData(const QMimeData* source) {
  if (!source) return;
  // The X11 selection (middle button) is not the clipboard the delegate looks at.
  const QClipboard* clipboard = QGuiApplication::clipboard();
  const bool fromSelection = clipboard->supportsSelection() && source == clipboard->mimeData(QClipboard::Selection);
  if (!fromSelection && !askCanPaste()) return;
  const QString text = plainTextOf(source);
  if (text.isEmpty()) return;
  replaceSelectionAsked(plainLines(text));
}

void IMTextView::onPasteItem() {
  if (!askCanPaste()) return;
  const QString text = plainTextOf(QGuiApplication::clipboard()->mimeData());
  if (text.isEmpty()) return;
  replaceSelectionAsked(plainLines(text));
}

bool IMTextView::checkCanPasted() const {
  const QMimeData* pasteboard = QGuiApplication::clipboard()->mimeData();
  if (!pasteboard) return false;
  if (!plainTextOf(pasteboard).isEmpty()) return true;
  if (!MiscUtilPasteboard::getFileURLFromePasteboard(pasteboard).isEmpty()) return true;
  return !MiscUtilPasteboard::getImageFromePasteboard(pasteboard).isNull();
}

// ---- Drops --------------------------------------------------------------------------------

void IMTextView::dragEnterEvent(QDragEnterEvent* event) {
  // Only drags carrying plain text are the view's; the others go on to the views behind it.
  if (isReadOnly() || !listsPlainText(event->mimeData())) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
}

void IMTextView::dragMoveEvent(QDragMoveEvent* event) {
  if (isReadOnly() || !listsPlainText(event->mimeData())) {
    event->ignore();
    return;
  }
  // No drop caret: the text never lands at the drop point.
  event->acceptProposedAction();
}

void IMTextView::dropEvent(QDropEvent* event) {
  // A copy in every case, so that a drag out of this view never removes its source text.
  event->setDropAction(Qt::CopyAction);
  event->accept();
  const QMimeData* data = event->mimeData();
  // A link or a file: the owner's concern, never text.
  if (data->hasUrls() || !listsPlainText(data)) return;
  const QString dropped = plainLines(plainTextOf(data));
  if (dropped.isEmpty()) return;
  const QString current = toPlainText();
  if (askEdit({static_cast<int>(current.size()), 0, dropped}) == Answer::Refused) return;
  // Set as the whole text, not typed (the text asked about is the one before any rewrite).
  setPlainText(toPlainText() + dropped);
  moveCursor(QTextCursor::End);
}

// ---- Context menu -------------------------------------------------------------------------

void IMTextView::contextMenuEvent(QContextMenuEvent* event) {
  event->accept();
  if (event->reason() == QContextMenuEvent::Mouse) {
    showMenu();
    return;
  }
  // From the keyboard: where the platform put it (at the caret).
  buildMenu()->popup(event->globalPos());
}

QMenu* IMTextView::showMenu() {
  QMenu* menu = buildMenu();
  menu->popup(QCursor::pos());
  return menu;
}

QMenu* IMTextView::buildMenu() {
  auto* menu = new QMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->addAction(foundation::localized(kSelectAllTextKey), this, &IMTextView::onSelectAllItem);

  QAction* copy = menu->addAction(foundation::localized(kCopyTextKey), this, &IMTextView::onCopyItem);
  const QString selected = textCursor().selection().toPlainText();
  copy->setEnabled(!selected.isEmpty());
  if (!selected.isEmpty()) copy->setData(selected);

  QAction* paste = menu->addAction(foundation::localized(kPasteTextKey), this, &IMTextView::onPasteItem);
  paste->setEnabled(checkCanPasted());
  return menu;
}

void IMTextView::onSelectAllItem() {
  selectAll();
}

void IMTextView::onCopyItem() {
  const QString selected = textCursor().selection().toPlainText();
  // setText clears the clipboard and offers plain text only.
  QGuiApplication::clipboard()->setText(selected);
}
