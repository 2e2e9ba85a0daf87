#include "ui/me/rows/SummaryRowSeam.h"

namespace merows {

namespace {
SummaryRows& registered() {
  static SummaryRows rows;
  return rows;
}
}  // namespace

void setSummaryRows(SummaryRows rows) {
  registered() = std::move(rows);
}

const SummaryRows& summaryRows() {
  return registered();
}

}  // namespace merows
