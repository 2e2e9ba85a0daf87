#include "ui/cells/CellStatusLine.h"

namespace cells {

// Interim: the full status line (spinner delay, fail icon, read marks, counts and countdowns)
// replaces this; until then the line only hides the spinner and the fail icon.
void setupSendStatusLabel(StatusLine& line, const IMMessageUIModel& /*model*/, IMTableCellView* /*cell*/,
                          bool /*hasSpinnerView*/) {
  line.inprogressHidden = true;
  line.failHidden = true;
}

}  // namespace cells
