#pragma once
// When a step of the demo peer is done: the account's own rows as they stood before the step and
// as they stand now, each with whether the service took it and whether it is still going out.
#include <QList>
#include <QString>
#include <QtGlobal>

namespace demopeer {

struct OwnRow {
  qint64 id = 0;         // the row's id in its table
  bool taken = false;    // the service gave it a server id
  bool sending = false;  // still on its way, or its final status not stored yet
  // Not written by this computer, only received here: never a row of this computer's step.
  bool elsewhere = false;
};

// Whether a row of the account's, naming the device `rowDevice` it came from, was written by this
// computer (device `here`). The rows it writes carry its id; copies of what the account's other
// computers sent carry theirs, and what the service posts in the account's name (the record of a
// call the account placed) carries none.
bool writtenHere(const QString& rowDevice, const QString& here);

// Whether the step that made `expected` rows (one, or an album's photos) is through: the service
// took them and none is still going out.
bool stepTaken(const QList<OwnRow>& before, const QList<OwnRow>& now, int expected);

}  // namespace demopeer
