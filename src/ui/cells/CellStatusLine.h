#pragma once
// The status line of a message cell: the spinner while a message is on its way, the fail icon for
// one that did not get out, and the read label (read mark, group read count, read-to-delete
// countdown or schedule mark). Recomputed from the row's record when a row is bound and on every
// refresh tick of the chat view; GUI thread.
#include <optional>

#include "ui/cells/RichText.h"

class IMMessageUIModel;
class IMTableCellView;

namespace cells {

struct StatusLine {
  bool inprogressHidden = true;
  bool failHidden = true;
  bool burnTipHidden = true;
  RichText readStatus;
};

// Sets spinner, fail icon and read label of `line` for the row. A fail icon already shown stays
// shown. `cell` (may be null) gives the delegate asked for the own sender id and the group read
// table; `hasSpinnerView` is false for the kinds without a spinner, whose read label is always set.
void setupSendStatusLabel(StatusLine& line, const IMMessageUIModel& model, IMTableCellView* cell, bool hasSpinnerView);

// The read label of the row; nullopt when the label is to be emptied.
std::optional<RichText> getReadLabelString(const IMMessageUIModel& model, IMTableCellView* cell);

// The sendStatus at which an own one-to-one message of the kind counts as read; nullopt for kinds
// that never show a read mark. Group messages of exactly these kinds show a read count.
std::optional<int> readSendStatusForKind(int msgType);

// An inline icon for a text of the system font at `pointSize`: as high as the point size, its
// aspect kept, centred on the text line.
RichTextRun inlineIcon(const QImage& image, int pointSize);

}  // namespace cells
