/*
 * Builds the detail cell's column of sections and keeps its layout in step with the card's values,
 * edit rights and column width. The constructor creates the widgets first, then the two helpers
 * that work on them; setupWithCard later fills the cell for one card. Value setters keep a copy
 * and pass it to a helper. Changes that can alter the layout end in updateSections, which settles
 * the geometry and emits heightChanged. Typed text gets there through measureEditor, which fits an
 * editor to its content and calls updateSections only when the height changes.
 */
#include "ui/kanban/CardMainCellView.h"

#include <QAbstractTextDocumentLayout>
#include <QActionGroup>
#include <QCursor>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QVBoxLayout>
#include <cmath>

#include "core/foundation/BundleEx.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/DisableStyleView.h"
#include "ui/foundation/IMTextView.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/kanban/BoardCardViewTexts.h"
#include "ui/kanban/CardMainCellTitleEditing.h"

#include "ui/kanban/CardMainCellSections.h"

#include "ui/foundation/Palette.h"
#include "ui/kanban/CardCheckListView.h"
#include "ui/kanban/CardProfileView.h"

namespace {
// Floors for the editor heights in measureEditor: a content height of 30 gives the title 44, while
// 200 is used as it is.
constexpr int kTitleMinHeight = 44;
constexpr int kDescMinHeight = 120;
constexpr int kArrowSide = 14;
// Both sides of the outline together: 2 × (1 px border + 4 px margin) = 10. It must follow the
// border and margins set in editorSection, or the text is measured at a width it does not have.
constexpr int kEditorInset = 10;
const QString kOutlineColor = QStringLiteral(DNMR_HEX_INK_LINE);
const QString kTitlePlaceholder = QStringLiteral("Title");
const QString kDescPlaceholder = QStringLiteral("Add a description");

// The text carries its own font and colour, so the hint matches the editor's size and weight. The
// fragment holds its own copy of the content, which lets the local document go at the end of the
// function.
QTextDocumentFragment placeholder(const QString& key, int size, bool bold) {
  QTextDocument doc;
  QTextCursor cursor(&doc);
  QTextCharFormat format;
  format.setFont(DefaultStyle::systemFont(size, bold));
  format.setForeground(StyleUtil::colorWithHex(kanbancardview::kPlaceholderColor));
  cursor.insertText(foundation::localized(key), format);
  return QTextDocumentFragment(&doc);
}

// An editor inside its rounded outline.
DisableStyleView* editorSection(QWidget* parent, IMTextView** editor, int fontSize, bool bold, const QString& key) {
  auto* section = new DisableStyleView(parent);
  auto* outer = new QVBoxLayout(section);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* outline = new QFrame(section);
  // The editor is itself a QFrame, so the style rule is bound to this object name; a plain QFrame
  // rule would reach the editor inside and give it a second border. The name is also the handle by
  // which the outline can be found among the section's children.
  outline->setObjectName(QStringLiteral("outline"));
  outline->setStyleSheet(QStringLiteral("QFrame#outline { border: 1px solid %1; border-radius: 8px; }")
                             .arg(StyleUtil::colorWithHex(kOutlineColor).name(QColor::HexArgb)));
  auto* inner = new QVBoxLayout(outline);
  inner->setContentsMargins(4, 4, 4, 4);
  auto* text = new IMTextView(outline);
  text->setFrameShape(QFrame::NoFrame);
  text->setFont(DefaultStyle::systemFont(fontSize, bold));
  // No scroll bars are needed because measureEditor makes the editor as tall as its content.
  text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  text->viewport()->setAutoFillBackground(false);
  text->setStyleSheet(QStringLiteral("background: transparent;"));
  text->setPlaceHolderString(placeholder(key, fontSize, bold));
  inner->addWidget(text);
  outer->addWidget(outline);
  *editor = text;
  return section;
}
}  // namespace

// The order matters: the helpers receive a cell whose widgets already exist, and resetEditing
// calls into titleEditing_, so it has to come last.
CardMainCellView::CardMainCellView(QWidget* parent) : QWidget(parent) {
  setupUI();
  titleEditing_ = new CardMainCellTitleEditing(this);
  sections_ = new CardMainCellSections(this);
  sections_->updateDueDateView();
  resetEditing();
}

// Child widgets are deleted by the base class destructor, when this class's members are already
// gone. A heightChanged sent by the checklist at that point would run the lambda from setupUI on a
// half-destroyed cell.
CardMainCellView::~CardMainCellView() {
  // The checklist goes with the children, after this cell's own parts.
  disconnect(checklistTableView, nullptr, this, nullptr);
}

void CardMainCellView::setupUI() {
  using namespace kanbancardview;
  setAttribute(Qt::WA_TranslucentBackground);
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(16, 8, 16, 8);
  auto* column = new QWidget(this);
  stack_ = new QVBoxLayout(column);
  stack_->setContentsMargins(0, 0, 0, 0);
  stack_->setSpacing(12);
  outer->addWidget(column, 0, Qt::AlignLeft | Qt::AlignTop);
  outer->addStretch(1);

  cardProfileView = new CardProfileView(column);
  cardProfileView->hide();
  stack_->addWidget(cardProfileView);

  // Sections whose rows come with their own editing: named and in place, empty until then.
  dueDateContentView = new DisableStyleView(column);
  dueDateLabel = new QLabel(dueDateContentView);
  dueDateContentView->hide();
  stack_->addWidget(dueDateContentView);
  tagContentView = new DisableStyleView(column);
  tagContentViewBtn = new QPushButton(tagContentView);
  tagContentViewBtn->setFlat(true);
  // The delegate is tested at each click, not when connecting, since the owner may set it later or
  // clear it.
  connect(tagContentViewBtn, &QPushButton::clicked, this, [this] {
    if (delegate) delegate->onCardMainCellViewTagContentViewClick(this);
  });
  tagContentView->hide();
  stack_->addWidget(tagContentView);
  delegateContentView = new DisableStyleView(column);
  delegateContentView->hide();
  stack_->addWidget(delegateContentView);

  titleContentView = editorSection(column, &titleTextView, kTitleFontSize, true, kTitlePlaceholder);
  stack_->addWidget(titleContentView);
  descContentView = editorSection(column, &descTextView, kDescFontSize, false, kDescPlaceholder);
  stack_->addWidget(descContentView);
  for (IMTextView* editor : {titleTextView, descTextView})
    connect(editor, &QPlainTextEdit::textChanged, this, [this, editor] { measureEditor(editor); });

  sectionContentView = new QWidget(column);
  auto* section = new QHBoxLayout(sectionContentView);
  section->setContentsMargins(0, 0, 0, 0);
  section->setSpacing(4);
  sectionLabel = new QLabel(sectionContentView);
  sectionLabel->setFont(DefaultStyle::systemFont(kSectionFontSize));
  QPalette palette = sectionLabel->palette();
  palette.setColor(QPalette::WindowText, StyleUtil::colorWithHex(kLabelColor));
  sectionLabel->setPalette(palette);
  sectionLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
  section->addWidget(sectionLabel);
  sectionImgView = new QLabel(sectionContentView);
  sectionImgView->setPixmap(StyleUtil::getPixmapByName(kArrowDownIcon, kArrowSide));
  sectionImgView->setFixedSize(kArrowSide, kArrowSide);
  sectionImgView->setAttribute(Qt::WA_TransparentForMouseEvents);
  section->addWidget(sectionImgView);
  section->addStretch(1);
  // The button is left out of the row's layout; eventFilter stretches it over the whole row on
  // each resize. It is lowered beneath the label and arrow, which let mouse events through, so a
  // click anywhere on the row reaches it.
  sectionButton = new QPushButton(sectionContentView);
  sectionButton->setFlat(true);
  sectionButton->setCursor(Qt::PointingHandCursor);
  sectionButton->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
  sectionButton->lower();
  connect(sectionButton, &QPushButton::clicked, this, [this] { onSectionButton(); });
  sectionContentView->installEventFilter(this);
  sectionContentView->setFixedHeight(24);
  // Stays hidden until setEditMode(true), so the form of a new card has no switch.
  sectionContentView->hide();
  stack_->addWidget(sectionContentView);

  fileContentView = new QWidget(column);
  fileContentView->hide();
  stack_->addWidget(fileContentView);
  checklistContentView = new DisableStyleView(column);
  auto* checklistLayout = new QVBoxLayout(checklistContentView);
  checklistLayout->setContentsMargins(0, 0, 0, 0);
  checklistTableView = new CardCheckListView(this, checklistContentView);
  checklistLabel = checklistTableView->checklistLabel();
  checklistLayout->addWidget(checklistTableView);
  // updateSections activates the switch row and the outer stack but not this inner layout, so it
  // is activated here first; otherwise the column could be sized from the checklist's old height.
  connect(checklistTableView, &CardCheckListView::heightChanged, this, [this, checklistLayout] {
    checklistLayout->activate();
    updateSections();
  });
  stack_->addWidget(checklistContentView);
}

QSize CardMainCellView::sizeHint() const {
  return QWidget::sizeHint();
}

bool CardMainCellView::eventFilter(QObject* watched, QEvent* event) {
  // The switch's button covers its label and arrow.
  if (watched == sectionContentView && event->type() == QEvent::Resize)
    sectionButton->setGeometry(sectionContentView->rect());
  return QWidget::eventFilter(watched, event);
}

void CardMainCellView::resetEditing() {
  titleEditing_->setIsTitleEditing(false);
  titleEditing_->setIsDescEditing(false);
}

bool CardMainCellView::checkIsEditing() const {
  return titleEditing_->isTitleEditing() || titleEditing_->isDescEditing() || checklistTableView->checkIsEditing();
}

// Fills the cell for one card and ends any title or description editing. The due date, assignees
// and card record are not assigned here; they have their own setters. heightChanged can be emitted
// several times during one call, so its listeners must cope with a partly filled cell.
void CardMainCellView::setupWithCard(const QString& title, const QString& desc, qint64 /*createTime*/,
                                     qint64 /*updateTime*/, bool showLog, const QList<CardTodoPtr>& checklist,
                                     const QString& coverObject, const QList<BoardTagPtr>& tags) {
  dataLoaded_ = false;
  setTitle(title.isNull() ? QStringLiteral("") : title);
  setDesc(desc.isNull() ? QStringLiteral("") : desc);
  // Comes after setDesc, which stores desc_ and puts in the plain text; this call then sets the
  // same text with its links.
  titleEditing_->setDescLinked(desc_);
  resetEditing();
  coverObjectId_ = coverObject;
  showLog_ = showLog;
  sectionLabel->setText(foundation::localized(showLog ? kanbancardview::kActivity : kanbancardview::kComments));
  setTags(tags);
  // Without a delegate there is nobody to ask for attachments, so the section is hidden as if
  // there were none.
  const bool noFiles = !delegate || delegate->getCurrentPostCreateAttaches(this).isEmpty();
  fileContentView->setHidden(noFiles);
  sections_->reloadAttachments();
  updateViewEditable();
  checklistTableView->setChecklist(checklist);
  // Must follow setChecklist, as the row count is that of the new list. An empty checklist hides
  // the whole container.
  checklistContentView->setVisible(checklistTableView->numberOfRows() > 0);
  updateSections();
}

// A null card hides the creator line; the profile view is not told and keeps its previous card.
void CardMainCellView::setCardData(const CardDataPtr& card) {
  cardData_ = card;
  if (card) cardProfileView->setCardData(card);
  cardProfileView->setVisible(card != nullptr);
  updateSections();
}

void CardMainCellView::setEditMode(bool editMode) {
  editMode_ = editMode;
  sectionContentView->setVisible(editMode);
  updateSections();
}

void CardMainCellView::setIsArchived(bool archived) {
  isArchived_ = archived;
  // The creator line, the comments switch and the attachments are not in this list, so archiving
  // does not change their style here.
  for (DisableStyleView* section : {dueDateContentView, tagContentView, titleContentView, descContentView,
                                    checklistContentView, delegateContentView})
    section->setDisableStyle(archived);
  for (IMTextView* editor : {titleTextView, descTextView}) {
    const Qt::TextInteractionFlags selectable =
        editor->isReadOnly() ? Qt::TextSelectableByMouse : Qt::TextEditorInteraction;
    editor->setTextInteractionFlags(archived ? Qt::NoTextInteraction : selectable);
  }
}

// Applies canEdit() to both editors. setKanbanCanEdit only stores its flag, so a changed right has
// no effect on the editors until this runs, which setupWithCard does.
void CardMainCellView::updateViewEditable() {
  const bool editable = canEdit();
  for (IMTextView* editor : {titleTextView, descTextView}) {
    // setReadOnly replaces the interaction flags, so it has to come before
    // setTextInteractionFlags; in the other order an archived card's text would become selectable
    // again.
    editor->setReadOnly(!editable);
    const Qt::TextInteractionFlags selectable = editable ? Qt::TextEditorInteraction : Qt::TextSelectableByMouse;
    editor->setTextInteractionFlags(isArchived_ ? Qt::NoTextInteraction : selectable);
  }
}

void CardMainCellView::setTitle(const QString& title) {
  title_ = title;
  titleEditing_->setTitleText(title);
}

void CardMainCellView::setDesc(const QString& desc) {
  desc_ = desc;
  titleEditing_->setDescText(desc);
}

void CardMainCellView::setExpire(std::optional<qint64> expire) {
  expire_ = expire;
  sections_->updateDueDateView();
  updateSections();
}

void CardMainCellView::setTags(const QList<BoardTagPtr>& tags) {
  tags_ = tags;
  sections_->setTags(tags);
  updateSections();
}

void CardMainCellView::setDelegateContacts(const QList<ContactPtr>& contacts) {
  delegateContacts_ = contacts;
  sections_->setDelegateContacts(contacts);
  updateSections();
}

void CardMainCellView::saveTitleSuccess() {
  titleEditing_->saveTitleSuccess();
}

void CardMainCellView::saveTitleFailed() {
  titleEditing_->saveTitleFailed();
}

void CardMainCellView::saveDescSuccess() {
  titleEditing_->saveDescSuccess();
}

void CardMainCellView::saveDescFailed() {
  titleEditing_->saveDescFailed();
}

void CardMainCellView::changeValue(const QString& type, const QString& todoId, const QString& draft) {
  titleEditing_->changeValue(type, todoId, draft);
}

void CardMainCellView::didEscPressed() {
  // Marks the edit as cancelled; the end of editing that follows discards it.
  if (checkIsEditing()) cancelPressed_ = true;
}

// A width of zero or less keeps the current column width and only measures again.
void CardMainCellView::updateTextViewHeight(int width) {
  if (width > 0) setStackViewWidth(width);
  measureEditor(titleTextView);
  measureEditor(descTextView);
}

const QList<CardTodoPtr>& CardMainCellView::checklist() const {
  return checklistTableView->checklist();
}

void CardMainCellView::mainViewUpdateTodo(const CardTodoPtr& todo) {
  checklistTableView->mainViewUpdateTodo(todo);
}

std::optional<QStringList> CardMainCellView::checklistTitles() const {
  return checklistTableView->checklistTitles();
}

void CardMainCellView::changeTodoDraft(const QString& todoId, const QString& text) {
  checklistTableView->changeTodoDraft(todoId, text);
}

// Negative widths count as 0. With 0, measureEditor falls back to the width of the editor's
// viewport.
void CardMainCellView::setStackViewWidth(int width) {
  stackViewWidth_ = std::max(0, width);
  if (QWidget* column = stack_->parentWidget()) column->setFixedWidth(stackViewWidth_);
  measureEditor(titleTextView);
  measureEditor(descTextView);
}

void CardMainCellView::setUpdatedLabellHeight(int height) {
  updatedLabellHeight_ = height;
  // Only the minimum height is clamped; updatedLabellHeight() returns the value exactly as given.
  cardProfileView->setMinimumHeight(std::max(height, 0));
  updateSections();
}

void CardMainCellView::measureEditor(IMTextView* editor) {
  QTextDocument* doc = editor->document();
  // The editor's text width: the column less the outline's border and padding.
  const int width = stackViewWidth_ > 0 ? stackViewWidth_ - kEditorInset : editor->viewport()->width();
  if (width > 0) doc->setTextWidth(width);
  const int content = int(std::ceil(doc->documentLayout()->documentSize().height()));
  const int minimum = editor == titleTextView ? kTitleMinHeight : kDescMinHeight;
  const int height = std::max(content, minimum);
  // Setting an unchanged height is skipped, so typing within a line does not lay out the whole
  // cell and emit heightChanged at every key.
  if (editor->height() != height || editor->minimumHeight() != height) {
    editor->setFixedHeight(height);
    updateSections();
  }
}

// Works from the inside out: the switch row, the stack, the column, then the cell. The signal
// comes last so that listeners read the final height; it is sent even when the height is the same.
void CardMainCellView::updateSections() {
  // Lay the sections out now, so that a changed text or height shows at once.
  sectionContentView->layout()->activate();
  stack_->activate();
  if (QWidget* column = stack_->parentWidget()) column->adjustSize();
  adjustSize();
  Q_EMIT heightChanged();
}

// Built anew for every showing, so the check marks follow showLog_ and not what an earlier click
// toggled. The menu has no parent; the caller owns it.
std::unique_ptr<QMenu> CardMainCellView::sectionMenu() {
  auto menu = std::make_unique<QMenu>();
  QAction* comments = menu->addAction(foundation::localized(kanbancardview::kComments));
  QAction* activity = menu->addAction(foundation::localized(kanbancardview::kActivity));
  comments->setCheckable(true);
  activity->setCheckable(true);
  comments->setChecked(!showLog_);
  activity->setChecked(showLog_);
  connect(comments, &QAction::triggered, this, [this] { selectComment(); });
  connect(activity, &QAction::triggered, this, [this] { selectLog(); });
  return menu;
}

void CardMainCellView::onSectionButton() {
  // popup() returns at once, so the menu must outlive this call. The member holds it until the
  // next click replaces it or the cell goes.
  shownSectionMenu_ = sectionMenu();
  shownSectionMenu_->popup(QCursor::pos());
}

// Choosing the view already shown does nothing. Otherwise only the callback runs: showLog_ and the
// label stay as they are until setupWithCard is called with the new value.
void CardMainCellView::selectComment() {
  if (showLog_ && changeShowComment) changeShowComment();
}

void CardMainCellView::selectLog() {
  if (!showLog_ && changeShowLog) changeShowLog();
}
