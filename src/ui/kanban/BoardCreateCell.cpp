/*
 * Switches between two panels laid over the same spot, an add button and a name editor, of which
 * at most one is shown. A click on the button opens the editor, whose text is cut to kNameLimit
 * and counted on each change. Return or the save button hands a non-empty name to the delegate,
 * and the editor stays open until endBoardEdit is called. shown_ overrides both panels: while it
 * is false neither appears.
 */
#include "ui/kanban/BoardCreateCell.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "core/foundation/BundleEx.h"
#include "core/foundation/TextCut.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/BoardCursorButton.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/PixelFont.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/kanban/BoardCellTexts.h"

namespace {
// colour is a hex value without its #. The two-argument arg fills %1 and %2 in one pass and the
// second call fills %3: "editBgView", "ffffff" and 8 give "#editBgView { background: #ffffff;
// border-radius: 8px; }". The name selector keeps the background off the panel's children.
QString panelStyle(const QString& name, const QString& colour, int radius) {
  return QStringLiteral("#%1 { background: #%2; border-radius: %3px; }").arg(name, colour).arg(radius);
}

QWidget* styledPanel(QWidget* parent, const QString& name, const QString& colour, int radius) {
  auto* panel = new QWidget(parent);
  // The object name must equal the one in the sheet's selector, or the rule matches nothing.
  panel->setObjectName(name);
  panel->setAttribute(Qt::WA_StyledBackground);
  panel->setStyleSheet(panelStyle(name, colour, radius));
  return panel;
}
}  // namespace

BoardCreateCell::BoardCreateCell(QWidget* parent) : QWidget(parent) {
  addBoardContentView_ =
      styledPanel(this, QStringLiteral("addBoardContentView"), QStringLiteral(DNMR_HEX_SOFT_FILL), 12);
  addImage_ = new QLabel(addBoardContentView_);
  addImage_->setPixmap(StyleUtil::getPixmapByName(kanbancolumn::kCreateCardIcon, 24, palette::mainText()));
  addLabel_ = new QLabel(foundation::localized(kanbancolumn::kCreateList), addBoardContentView_);
  addLabel_->setFont(pixelFont(17));
  addLabel_->setStyleSheet(QStringLiteral("color: #" DNMR_HEX_MAIN_TEXT ";"));
  // Created after the image and the label, so it is stacked above them and receives the mouse over
  // the whole panel.
  addButton_ = new BoardCursorButton(addBoardContentView_);
  addButton_->setFlat(true);
  addButton_->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
  // The button itself is transparent, so hovering recolours the panel beneath it.
  connect(addButton_, &CursorButton::cursorButtonMouseEntered, this, [this](CursorButton*, QMouseEvent*) {
    addBoardContentView_->setStyleSheet(
        panelStyle(QStringLiteral("addBoardContentView"), QStringLiteral(DNMR_HEX_SELECTED_BACKGROUND), 12));
  });
  connect(addButton_, &CursorButton::cursorButtonMouseExited, this, [this](CursorButton*, QMouseEvent*) {
    addBoardContentView_->setStyleSheet(
        panelStyle(QStringLiteral("addBoardContentView"), QStringLiteral(DNMR_HEX_SOFT_FILL), 12));
  });
  connect(addButton_, &QAbstractButton::clicked, this, [this] { onAddButton(); });

  editContentView_ = styledPanel(this, QStringLiteral("editContentView"), QStringLiteral(DNMR_HEX_SOFT_FILL), 12);
  editBgView_ =
      styledPanel(editContentView_, QStringLiteral("editBgView"), QStringLiteral(DNMR_HEX_WINDOW_BACKGROUND), 8);
  boardTextField_ = new QLineEdit(editBgView_);
  boardTextField_->setFont(pixelFont(17));
  boardTextField_->setFrame(false);
  boardTextField_->setAttribute(Qt::WA_MacShowFocusRect, false);
  boardTextField_->setStyleSheet(
      QStringLiteral("QLineEdit { color: #" DNMR_HEX_MAIN_TEXT "; background: transparent; }"));
  boardTextField_->setPlaceholderText(foundation::localized(kanbancolumn::kListName));
  // Lets eventFilter see Return and Escape before the line edit handles them.
  boardTextField_->installEventFilter(this);
  connect(boardTextField_, &QLineEdit::textChanged, this, [this] { nameChanged(); });
  lineView_ = new QWidget(editBgView_);
  lineView_->setStyleSheet(QStringLiteral("background: #" DNMR_HEX_OLD_ACCENT ";"));
  countLabel_ = new QLabel(editBgView_);
  countLabel_->setFont(pixelFont(10));
  countLabel_->setStyleSheet(QStringLiteral("color: #" DNMR_HEX_SECONDARY_TEXT ";"));
  countLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  cancelButton2_ = new QToolButton(editContentView_);
  cancelButton2_->setAutoRaise(true);
  cancelButton2_->setCursor(Qt::PointingHandCursor);
  cancelButton2_->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
  cancelButton2_->setIcon(QIcon(StyleUtil::getPixmapByName(kanbancolumn::kCloseIcon, 20)));
  cancelButton2_->setIconSize(QSize(20, 20));
  connect(cancelButton2_, &QToolButton::clicked, this, [this] { onCrossButton(); });
  saveButton_ = new BVStyleButton(editContentView_);
  saveButton_->setupStyle(2, foundation::localized(kanbancolumn::kCreateList));
  connect(saveButton_, &QAbstractButton::clicked, this, [this] { onSaveButton(); });
  resize(315, 150);
  // Puts the cell in its button state and writes the first counter text; it touches both panels,
  // the field and the label, so it runs after all of them are built.
  endBoardEdit();
}

BoardCreateCell::~BoardCreateCell() = default;

bool BoardCreateCell::editing() const {
  // isHidden tells whether the panel itself was hidden, so the answer holds even while the whole
  // cell is off screen; isVisible would then be false.
  return !editContentView_->isHidden();
}

void BoardCreateCell::setCreationShown(bool shown) {
  // Repeating the same value must not disturb a name being typed, as the host may set it again at
  // any reload.
  if (shown == shown_) return;
  // Stored before endBoardEdit, which reads shown_ to decide whether the button comes back.
  // Turning creation off discards a half-typed name.
  shown_ = shown;
  if (!shown) endBoardEdit();
  addBoardContentView_->setVisible(shown);
}

void BoardCreateCell::onAddButton() {
  if (!shown_) return;
  editContentView_->show();
  addBoardContentView_->hide();
  boardTextField_->setFocus();
}

void BoardCreateCell::endBoardEdit() {
  addBoardContentView_->setVisible(shown_);
  editContentView_->hide();
  boardTextField_->clearFocus();
  boardTextField_->clear();
  // Written directly because clearing a field that is already empty emits no textChanged, so
  // nameChanged would not run.
  countLabel_->setText(QStringLiteral("0/%1").arg(kNameLimit));
}

void BoardCreateCell::nameChanged() {
  const QString name = boardTextField_->text();
  if (name.size() > kNameLimit) {
    // Without the blocker setText would emit textChanged and enter this method again. The counter
    // below reads the field anew, so a paste of 75 plain letters ends as 60 letters and "60/60".
    const QSignalBlocker blocker(boardTextField_);
    boardTextField_->setText(foundation::cutAtCharacterBoundary(name, kNameLimit));
  }
  countLabel_->setText(QStringLiteral("%1/%2").arg(boardTextField_->text().size()).arg(kNameLimit));
}

// An empty name is ignored and the editor stays open.
void BoardCreateCell::onSaveButton() {
  const QString name = boardTextField_->text();
  if (name.isEmpty()) return;
  if (delegate) delegate->didBoardCreateCellTapSaveButton(name, this);
}

bool BoardCreateCell::eventFilter(QObject* watched, QEvent* event) {
  if (watched == boardTextField_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      onSaveButton();
      // Returning true keeps the key from the line edit and from the widgets around it.
      return true;
    }
    if (key == Qt::Key_Escape) {
      // Escape only empties the name; closing the editor is left to the close button.
      boardTextField_->clear();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void BoardCreateCell::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutParts();
}

// Children are placed in their own panel's coordinates. At a width of 315 the inner box is 291
// wide, the field covers 10 to 231, and the counter 233 to 281, ending level with the line below
// and 10 short of the box's edge.
void BoardCreateCell::layoutParts() {
  const int w = width();
  addBoardContentView_->setGeometry(0, 0, w, 62);
  addImage_->setGeometry(16, 19, 24, 24);
  addLabel_->setGeometry(48, 0, w - 56, 62);
  addButton_->setGeometry(addBoardContentView_->rect());
  editContentView_->setGeometry(0, 0, w, 110);
  editBgView_->setGeometry(12, 12, w - 24, 44);
  boardTextField_->setGeometry(10, 6, w - 24 - 20 - 50, 32);
  countLabel_->setGeometry(w - 24 - 58, 6, 48, 32);
  lineView_->setGeometry(10, 42, w - 44, 1);
  // The button follows the length of its translated text, with 32 pixels of padding in all. The
  // close button starts 8 pixels after it, and its top of 72 centres its 20 pixels on the save
  // button's 32.
  const int save = saveButton_->fontMetrics().horizontalAdvance(saveButton_->text()) + 32;
  saveButton_->setGeometry(12, 66, save, 32);
  cancelButton2_->setGeometry(12 + save + 8, 72, 20, 20);
}
