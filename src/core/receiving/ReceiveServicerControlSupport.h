#pragma once
// Pieces that the one-to-one and the group processing of the receive servicer share: the status
// an echoed own row reaches, the text of a notice of deleted messages and the read-state
// transaction. Internal to the receiving library.
#include <QString>
#include <QtGlobal>
#include <functional>

namespace database {
class Connection;
}
class DNMRIMMessageReceiveServicer;

namespace receiving {

// The status an own row of the kind reaches once the service took it.
int finishedStatusForKind(int kind);

// "deleted %ld message" of the language table with the count; English gets its plural "s".
QString deletedMessagesText(qsizetype count);

// Runs one transaction on the servicer's account write queue, holding the servicer weakly (the
// work is skipped when it is gone). Never on the GUI thread: from there the work moves to the
// servicer's internal queue.
void inAccountTransaction(DNMRIMMessageReceiveServicer& servicer,
                          std::function<void(DNMRIMMessageReceiveServicer&, database::Connection&)> work);

}  // namespace receiving
