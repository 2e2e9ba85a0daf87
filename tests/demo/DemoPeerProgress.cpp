#include "DemoPeerProgress.h"

#include <algorithm>

namespace demopeer {

bool writtenHere(const QString& rowDevice, const QString& here) {
  return !here.isEmpty() && rowDevice == here;
}

bool stepTaken(const QList<OwnRow>& before, const QList<OwnRow>& now, int expected) {
  // Row ids only grow: the step's rows are the ones above every row there was before it. Rows
  // of earlier runs that go out meanwhile, or never do, say nothing of this step; nor do copies
  // of what the account sent from its other computers or the service posted in its name, which
  // arrive here meanwhile.
  qint64 mark = 0;
  for (const OwnRow& row : before) mark = std::max(mark, row.id);
  int taken = 0;
  for (const OwnRow& row : now) {
    if (row.id <= mark || row.elsewhere) continue;
    if (row.sending) return false;
    if (row.taken) ++taken;
  }
  return taken >= expected;
}

}  // namespace demopeer
