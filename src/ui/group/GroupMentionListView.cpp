/*
 * Paints the mention candidates straight onto a scroll area's viewport, with no child widget per
 * row. Painting, hit testing and scrolling all derive a row's place from its index, the fixed row
 * height and the scroll bar's value, so a change to one of them must be made in the others. The
 * scroll range depends on the row count and the viewport height and is worked out again when
 * either changes. A mouse pick leaves through onSelectRow as a row index and does not move the
 * highlight here.
 */
#include "ui/group/GroupMentionListView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

#include "core/foundation/AvatarInitials.h"
#include "core/rooms/Contact.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/group/GroupMentions.h"

namespace {

constexpr int kPhotoSize = 28;
constexpr int kSideMargin = 12;
constexpr int kNameGap = 10;

}  // namespace

GroupMentionListView::GroupMentionListView(QWidget* parent) : QAbstractScrollArea(parent) {
  setObjectName(QStringLiteral("mentioningTableView"));
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  verticalScrollBar()->setSingleStep(groupmentions::kRowHeight / 2);
  // Clicks must not take the keyboard from the input.
  setFocusPolicy(Qt::NoFocus);
  // The viewport is a widget of its own and the one the mouse hits, so it needs the policy as
  // well.
  viewport()->setFocusPolicy(Qt::NoFocus);
  viewport()->setAutoFillBackground(true);
  QPalette palette = viewport()->palette();
  // The local variable does not hide the palette namespace here: a name before "::" is looked up
  // among namespaces and types only.
  palette.setColor(QPalette::Window, palette::windowBackground());
  viewport()->setPalette(palette);
}

QString GroupMentionListView::avatarLetter(const Contact& contact) {
  return contact.isAll ? QStringLiteral("@") : foundation::personInitials(groupmentions::mentionName(contact));
}

void GroupMentionListView::setContacts(const QList<std::shared_ptr<Contact>>& contacts) {
  contacts_ = contacts;
  // The highlight is kept as an index, not as a contact: row 4 stays row 4 when the list changes,
  // and is dropped once only four rows are left.
  if (highlighted_ >= numberOfRows()) highlighted_ = -1;
  updateScrollRange();
  viewport()->update();
}

void GroupMentionListView::setHighlightedRow(int row) {
  highlighted_ = row;
  scrollRowToVisible(row);
  viewport()->update();
}

// Scrolls by the least that shows the whole row. In a viewport 217 high at value 0, row 5 spans
// 200 to 240, so the value becomes 23; a row already in full view moves nothing.
void GroupMentionListView::scrollRowToVisible(int row) {
  if (row < 0 || row >= numberOfRows()) return;
  QScrollBar* bar = verticalScrollBar();
  const int top = row * groupmentions::kRowHeight;
  const int bottom = top + groupmentions::kRowHeight;
  if (top < bar->value())
    bar->setValue(top);
  else if (bottom > bar->value() + viewport()->height())
    bar->setValue(bottom - viewport()->height());
}

QRect GroupMentionListView::rectOfRow(int row) const {
  return {0, row * groupmentions::kRowHeight - verticalScrollBar()->value(), viewport()->width(),
          groupmentions::kRowHeight};
}

int GroupMentionListView::rowAtPoint(const QPoint& point) const {
  // Division rounds toward zero, so without this check a point at -10 in an unscrolled list would
  // count as row 0.
  if (point.y() < 0) return -1;
  const int row = (point.y() + verticalScrollBar()->value()) / groupmentions::kRowHeight;
  return row < numberOfRows() ? row : -1;
}

void GroupMentionListView::updateScrollRange() {
  const int content = numberOfRows() * groupmentions::kRowHeight;
  verticalScrollBar()->setPageStep(viewport()->height());
  // Rows that fit give a range of 0, not a negative one. Setting the range also pulls a value
  // beyond the new end back into it.
  verticalScrollBar()->setRange(0, std::max(0, content - viewport()->height()));
}

void GroupMentionListView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  updateScrollRange();
}

void GroupMentionListView::mouseReleaseEvent(QMouseEvent* event) {
  const int row = rowAtPoint(event->position().toPoint());
  if (row >= 0 && event->button() == Qt::LeftButton && onSelectRow) onSelectRow(row);
  event->accept();
}

void GroupMentionListView::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(viewport());
  painter.setRenderHint(QPainter::Antialiasing);
  const QFont nameFont = DefaultStyle::systemFont(14);
  const QFont letterFont = DefaultStyle::systemFont(13, true);
  // Starts at the row cut by the top edge: at value 90 that is row 2, drawn from -10.
  const int first = verticalScrollBar()->value() / groupmentions::kRowHeight;
  for (int row = first; row < numberOfRows(); ++row) {
    const QRect rect = rectOfRow(row);
    if (rect.top() > viewport()->height()) break;
    if (row == highlighted_) painter.fillRect(rect, palette::separator());
    // QRect::bottom() is the last pixel inside the rectangle, so the line stays within its own
    // row.
    painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), palette::separator());

    const Contact& contact = *contacts_.at(row);
    const QString name = groupmentions::mentionName(contact);
    const QRect photo(kSideMargin, rect.top() + (rect.height() - kPhotoSize) / 2, kPhotoSize, kPhotoSize);
    QPainterPath disc;
    disc.addEllipse(photo);
    painter.fillPath(
        disc, contact.isAll ? palette::mentionAll() : StyleUtil::getAvatarBGColorByAccountName(contact.accountName));
    painter.setPen(Qt::white);
    painter.setFont(letterFont);
    painter.drawText(photo, Qt::AlignCenter, avatarLetter(contact));

    painter.setPen(palette::mainText());
    painter.setFont(nameFont);
    // The text starts at 39 + 10 = 49, as right() is also inclusive; in a row 300 wide it gets 239
    // and leaves the side margin of 12 free.
    const QRect text(photo.right() + kNameGap, rect.top(), rect.width() - photo.right() - kNameGap - kSideMargin,
                     rect.height());
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetrics(nameFont).elidedText(name, Qt::ElideRight, text.width()));
  }
}
