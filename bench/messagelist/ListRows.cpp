#include "ListRows.h"

namespace bench {

// To fill in with the real rows: for each record an IMMessageUIModel with its text item, the
// cell kind's height rule for tableViewHeightOfRow, and makeViewWithIdentifier plus setData for
// tableViewViewForRow, as the one-to-one chat view does. Until then the list side is reported
// as not run.
std::unique_ptr<ListRows> buildListRows(IMTableView&, const QList<ChatPtr>&, const QString&) {
  return nullptr;
}

}  // namespace bench
