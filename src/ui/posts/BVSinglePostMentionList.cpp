/*
 * Paints one row per contact with a single shared cell and reports a left-button release on a row
 * through didSelect. The row count and the painting both read contacts directly, so a change to
 * that list needs a reload for the two to agree. Mouse releases go through selectRow, which can
 * also be called directly and applies the same checks.
 */
#include "ui/posts/BVSinglePostMentionList.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>

#include "ui/contacts/ContactTableCellView.h"
#include "ui/foundation/ContactNSTableRowView.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

class BVSinglePostMentionList::Delegate : public QStyledItemDelegate {
 public:
  explicit Delegate(BVSinglePostMentionList* list) : QStyledItemDelegate(list), list_(list) {
    QPointer<BVSinglePostMentionList> weak(list);
    // The callback may run after the list is gone, so it holds a QPointer, which reads as null
    // from then on. The whole viewport is updated because the one cell serves all rows and does
    // not know which row waited for the picture.
    cell_.avatarArrived = [weak](const QString&, bool) {
      if (weak) weak->viewport()->update();
    };
  }
  ~Delegate() override { cell_.avatarArrived = {}; }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const int row = index.row();
    // The range test has to come first, as QList::at requires a valid index; a null contact leaves
    // its row blank.
    if (row < 0 || row >= list_->contacts.size() || !list_->contacts.at(row)) return;
    ContactNSTableRowView rowView;
    rowView.setMouseInside(option.state.testFlag(QStyle::State_MouseOver));
    rowView.drawBackgroundInRect(painter, option.rect);
    // The cell still holds the contact painted before this one, so it is reset before being filled
    // again.
    cell_.prepareForReuse();
    cell_.setDataUseMentionMode(list_->contacts.at(row));
    cell_.paint(painter, option.rect);
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return QSize(std::max(1, option.rect.width()), kRowHeight);
  }

 private:
  BVSinglePostMentionList* list_;
  mutable ContactTableCellView cell_;
};

BVSinglePostMentionList::BVSinglePostMentionList(QWidget* parent) : PaintedListView(parent) {
  setUpRows([this] { return static_cast<int>(contacts.size()); });
  setItemDelegate(new Delegate(this));
  setUniformItemSizes(true);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  viewport()->setAutoFillBackground(true);
  QPalette colours = viewport()->palette();
  colours.setColor(QPalette::Base, palette::windowBackground());
  viewport()->setPalette(colours);
}

BVSinglePostMentionList::~BVSinglePostMentionList() = default;

void BVSinglePostMentionList::selectRow(int row) {
  if (row < 0 || row >= contacts.size() || !contacts.at(row)) return;
  if (didSelect) didSelect(contacts.at(row));
}

void BVSinglePostMentionList::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QModelIndex index = indexAt(event->position().toPoint());
  if (index.isValid()) selectRow(index.row());
}
