#pragma once
// When a step of the demo peer is done: the account's own rows as they stood before the step and
// as they stand now, each with whether the service took it and whether it is still going out.
#include <QList>
#include <QtGlobal>

namespace demopeer {

struct OwnRow {
  qint64 id = 0;         // the row's id in its table
  bool taken = false;    // the service gave it a server id
  bool sending = false;  // still on its way, or its final status not stored yet
  // Written by another computer of the account and only received here (its copy of what the
  // account sent there): never a row of this computer's step.
  bool elsewhere = false;
};

// Whether the step that made `expected` rows (one, or an album's photos) is through: the service
// took them and none is still going out.
bool stepTaken(const QList<OwnRow>& before, const QList<OwnRow>& now, int expected);

}  // namespace demopeer
