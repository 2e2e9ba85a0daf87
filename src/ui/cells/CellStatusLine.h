#pragma once
// The status line of a message cell: the sending spinner, the fail icon, the read-to-delete mark
// and the read label, recomputed from the bound row on binding and on every refresh tick.
#include "ui/cells/IMMessageUIModel.h"
#include "ui/cells/RichText.h"

class IMTableCellView;

namespace cells {

struct StatusLine {
  bool inprogressHidden = true;
  bool failHidden = true;
  bool burnTipHidden = true;
  RichText readStatus;
};

// Sets spinner, fail icon and read label of the row; `hasSpinnerView` is false in cell kinds
// without a spinner.
void setupSendStatusLabel(StatusLine& line, const IMMessageUIModel& model, IMTableCellView* cell, bool hasSpinnerView);

}  // namespace cells
