/*
 * Builds the row and passes a press on its button to the delegate. The button lies in no layout:
 * the event filter stretches it over the part with the list's name and the arrow whenever that
 * part is resized. The owner sets the name through setupInListButtonLabelWithString and the
 * archived look through setIsArchived, in either order.
 */
#include "ui/kanban/CardInListCellView.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "core/foundation/BundleEx.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/DisableStyleView.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/kanban/BoardCardViewTexts.h"

namespace {
constexpr int kIconSide = 20;
constexpr int kArrowSide = 14;
}  // namespace

CardInListCellView::CardInListCellView(QWidget* parent) : QWidget(parent) {
  setupUI();
}

CardInListCellView::~CardInListCellView() = default;

void CardInListCellView::setupUI() {
  using namespace kanbancardview;
  setAttribute(Qt::WA_TranslucentBackground);
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(16, 0, 16, 0);
  customView = new DisableStyleView(this);
  outer->addWidget(customView);

  auto* row = new QHBoxLayout(customView);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  inListImgView = new QLabel(customView);
  inListImgView->setPixmap(StyleUtil::getPixmapByName(kInListIcon, kIconSide));
  inListImgView->setFixedSize(kIconSide, kIconSide);
  row->addWidget(inListImgView);
  inListLabel = new QLabel(foundation::localized(kInList), customView);
  inListLabel->setFont(DefaultStyle::systemFont(kFontSize));
  StyleUtil::setLabelTextColor(inListLabel, kLabelColor);
  row->addWidget(inListLabel);

  // The list's name and the arrow sit under one flat button: the whole part is the click area.
  inListContentView = new QWidget(customView);
  auto* part = new QHBoxLayout(inListContentView);
  part->setContentsMargins(4, 0, 4, 0);
  part->setSpacing(4);
  inListButtonLabel = new QLabel(inListContentView);
  inListButtonLabel->setTextFormat(Qt::PlainText);  // the list's name is chosen by others
  inListButtonLabel->setFont(DefaultStyle::systemFont(kFontSize));
  StyleUtil::setLabelTextColor(inListButtonLabel, kListNameColor);
  // The name and the arrow are drawn above the button, so they must let the mouse through;
  // otherwise a press on them would never reach it.
  inListButtonLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
  part->addWidget(inListButtonLabel);
  inListArrowImgView = new QLabel(inListContentView);
  inListArrowImgView->setPixmap(StyleUtil::getPixmapByName(kArrowDownIcon, kArrowSide));
  inListArrowImgView->setFixedSize(kArrowSide, kArrowSide);
  inListArrowImgView->setAttribute(Qt::WA_TransparentForMouseEvents);
  part->addWidget(inListArrowImgView);
  inListButton = new QPushButton(inListContentView);
  inListButton->setFlat(true);
  inListButton->setCursor(Qt::PointingHandCursor);
  inListButton->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
  // The button is created last and would lie on top of its siblings; lowering it keeps the name
  // and the arrow in front.
  inListButton->lower();
  connect(inListButton, &QPushButton::clicked, this, [this] { onInListButton(); });
  inListContentView->installEventFilter(this);
  row->addWidget(inListContentView);
  row->addStretch(1);
}

QSize CardInListCellView::sizeHint() const {
  // The width follows the content, while the height is the fixed row height whatever the fonts and
  // icons ask for.
  return {QWidget::sizeHint().width(), kRowHeight};
}

void CardInListCellView::setupInListButtonLabelWithString(const QString& text) {
  inListButtonLabel->setText(text);
}

bool CardInListCellView::eventFilter(QObject* watched, QEvent* event) {
  // The button covers the list's name and the arrow, whatever their width.
  if (watched == inListContentView && event->type() == QEvent::Resize)
    inListButton->setGeometry(inListContentView->rect());
  // The event is only observed here and goes on to the container, which still needs it to lay out
  // the name and the arrow.
  return QWidget::eventFilter(watched, event);
}

void CardInListCellView::setIsArchived(bool archived) {
  isArchived_ = archived;
  customView->setDisableStyle(archived);
  // A disabled button emits no clicked signal, and that alone keeps an archived card's list from
  // being changed here: onInListButton does not look at isArchived_.
  inListButton->setEnabled(!archived);
}

void CardInListCellView::onInListButton() {
  // The delegate is read at the time of the press, so it may be set or cleared at any time after
  // construction; without one the press does nothing.
  if (delegate) delegate->cardInListCellView_didClickSelection();
}
