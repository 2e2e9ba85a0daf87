// The message cell's select layer and check box, its reaction host, the edit mark of a corrected
// text message and the tooltips of its parts.
#include <QStringList>

#include "core/database/records/Chat.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/MessageKinds.h"
#include "core/groups/GroupChat.h"
#include "ui/cells/IMTableCellFeedbackView.h"
#include "ui/cells/IMTableCellView.h"
#include "ui/foundation/StyleUtil.h"

namespace {

const QString kFeedbackType = QStringLiteral("feedback_type");
const QString kFeedbackValue = QStringLiteral("feedback_value");
const QString kEditedKey = QStringLiteral("%@ edited");
const QString kQuickUnsendTipKey = QStringLiteral("quick_unsend_tooltip");
// While the select layer shows, the avatar's leading offset is 52 instead of 20, so the row moves
// over by 32.
constexpr double kSelectLeading = 52;
constexpr double kRestLeading = 20;

void setBoxImage(cells::CellImage& box, const QString& name) {
  box.setNamedImage(name, cells::cellImageNamed(name));
}

// The edited flag and the time it was sent, of a one-to-one or group record.
struct EditInfo {
  bool edited = false;
  std::optional<double> sendTime;
};
// The record's concrete type picks the branch. A null record fails both casts and, like a record
// of any other type, counts as not edited and has no time. An unset edited flag reads as 0.
EditInfo editInfo(const MessageProtocol* record) {
  if (const auto* chat = dynamic_cast<const Chat*>(record)) return {chat->edited.value_or(0) != 0, chat->send_time};
  if (const auto* group = dynamic_cast<const GroupChat*>(record))
    return {group->edited.value_or(0) != 0, group->send_time};
  return {};
}

}  // namespace

// `canSelect` governs the check box alone, while `show` governs the layer and the shift. A row
// that cannot be selected therefore still moves over with the others, without a box.
void IMTableCellView::showSelectMode(bool show, bool selected, bool canSelect) {
  selectView.selectedImage.hidden = !canSelect;
  if (canSelect)
    setBoxImage(selectView.selectedImage, selected ? QStringLiteral("button_control_checkbox_on")
                                                   : QStringLiteral("button_control_checkbox_off"));
  selectView.hidden = !show;
  if (avatarImageViewLeadingConstraint)
    avatarImageViewLeadingConstraint->constant = show ? kSelectLeading : kRestLeading;
  setNeedsLayout();
  setNeedsDisplay();
}

// Works as showSelectMode does, except that a selected row shows its number: index 3 picks
// "button_control_number3_on". An unselected row or a negative index gets the empty box.
void IMTableCellView::showSelectCountMode(bool show, bool selected, bool canSelect, qint64 selectIndex) {
  selectView.selectedImage.hidden = !canSelect;
  if (canSelect) {
    if (selected && selectIndex >= 0)
      setBoxImage(selectView.selectedImage, QStringLiteral("button_control_number%1_on").arg(selectIndex));
    else
      setBoxImage(selectView.selectedImage, QStringLiteral("button_control_checkbox_off"));
  }
  selectView.hidden = !show;
  if (avatarImageViewLeadingConstraint)
    avatarImageViewLeadingConstraint->constant = show ? kSelectLeading : kRestLeading;
  setNeedsLayout();
  setNeedsDisplay();
}

void IMTableCellView::enableSmallSelectView(bool small) {
  selectView.small = small;
  setNeedsLayout();
}

// A map passes through unchanged; a text is split at commas into the keys "1" to "3". For example,
// "4, x" gives 4, 0 and 0, and parts after the third are ignored. Any other type gives an empty
// map, which the caller takes as nothing to show.
QVariantMap IMTableCellView::feedbackCountsFromValue(const QVariant& value) {
  if (value.typeId() == QMetaType::QVariantMap) return value.toMap();
  if (value.typeId() != QMetaType::QString) return {};
  const QStringList parts = value.toString().split(QLatin1Char(','));
  // A text of one part names no second count: it shows nothing.
  if (parts.size() < 2) return {};
  QVariantMap counts;
  for (int i = 0; i < 3; ++i) {
    bool ok = false;
    // `ok` stays false for a missing part, so it ends as 0 just like a part that is no number.
    const qint32 count = i < parts.size() ? parts.at(i).trimmed().toInt(&ok) : 0;
    counts.insert(QString::number(i + 1), ok ? count : 0);
  }
  return counts;
}

void IMTableCellView::reloadFeedbackInfoWithRow(int row) {
  if (!feedbackView) return;
  IMTableCellViewDelegate* d = delegate();
  const std::optional<QVariantMap> info = d ? d->tableViewGetFeedbackInfoByRow(row) : std::nullopt;
  // Hidden and without counts is the starting state, so a row without usable feedback keeps
  // nothing of what the view held before. Only the checks below show it again.
  feedbackView->hidden = true;
  feedbackView->counts.clear();
  if (info) {
    const QVariant type = info->value(kFeedbackType);
    // A text "1" would also convert to an int, so texts are ruled out by their type before the
    // value is compared.
    const bool counting =
        type.isValid() && type.canConvert<int>() && type.typeId() != QMetaType::QString && type.toInt() == 1;
    if (counting) {
      const QVariantMap counts = feedbackCountsFromValue(info->value(kFeedbackValue));
      // Emptiness is judged by entries, not by sums: "0,0" yields three zero counts and the view
      // still shows.
      if (!counts.isEmpty()) {
        feedbackView->hidden = false;
        feedbackView->counts = counts;
      }
    }
  }
  if (feedbackView->hidden) {
    feedbackView->tooltip.clear();
  } else if (d) {
    const QString tip = d->tableViewGetFeedbackInfoTooltip(row);
    if (!tip.isNull()) feedbackView->tooltip = tip;
  }
  if (!feedbackView->hidden) {
    // The bar is made the first time there is feedback to show and then kept, so its repaint
    // signal is connected just once. The cell is the connection's context and is watched by the
    // QPointer, so a destroyed cell gets no repaint request.
    if (!feedbackView->bar) {
      feedbackView->bar = std::make_shared<IMTableCellFeedbackView>();
      QPointer<IMTableCellView> self(this);
      connect(feedbackView->bar.get(), &IMTableCellFeedbackView::needsDisplay, this, [self] {
        if (self) self->setNeedsDisplay();
      });
    }
    feedbackView->bar->setAppliesViewAsOutgoing(feedbackView->asOutgoing);
    feedbackView->bar->setupEmojiInfo(feedbackView->counts);
    feedbackView->bar->setupTooltop(feedbackView->tooltip);
    feedbackView->barDirty = true;
  }
  setNeedsLayout();
}

// The label's text decides whether it shows: it is cleared first, filled only for an edited text
// message, and an empty result hides the label.
void IMTableCellView::setupEditLabel(const IMMessageUIModel& model) {
  if (!editTimeLabel) return;
  editTimeLabel->setText(QStringLiteral(""));
  const EditInfo edit = editInfo(model.tag.get());
  if (model.msgType == foundation::kTypeText && edit.edited) {
    const QString when = StyleUtil::getPostTimeStringByDate(edit.sendTime);
    // With the key's own wording and a time shown as 10:30, the label reads "10:30 edited".
    editTimeLabel->setText(foundation::localized(kEditedKey).replace(QStringLiteral("%@"), when));
  }
  editTimeLabel->hidden = editTimeLabel->text.isEmpty();
  setNeedsLayout();
}

QString IMTableCellView::toolTipAt(const QPointF& pos) const {
  // The setters only mark the layout as due, so the frames tested below could be out of date
  // without this.
  layoutIfNeeded();
  // The quick-unsend button is an icon alone: its name shows over it.
  if (!quickUnsendButton.hidden && quickUnsendButton.frame.contains(pos))
    return foundation::localized(kQuickUnsendTipKey);
  if (feedbackView && !feedbackView->hidden && feedbackView->placed && feedbackView->frame.contains(pos))
    return feedbackView->tooltip;
  return {};
}
