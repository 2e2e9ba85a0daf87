#pragma once
// The program's side of the fetch: the real engine (DNMRIMSystem and the account's
// DNMRIMWebServicer) fetches by sequence id in pages of 1,000 and hands each page to the recording
// receiver, which writes every envelope into a table inside the page's unit of work; the engine
// stores the positions. The account is not the signed-in one, so it has no web socket and every
// request goes over HTTPS, as the floor's do.
#include <QString>
#include <memory>

#include "FetchRecords.h"
#include "Recorder.h"

namespace bench {

class ProgramSide {
 public:
  // The recording engine must be running and the account's database open.
  ProgramSide(QString account, std::shared_ptr<ReceiverLog> log);
  // Stops the account's engine.
  ~ProgramSide();
  ProgramSide(const ProgramSide&) = delete;
  ProgramSide& operator=(const ProgramSide&) = delete;

  bool prepare(QString& error);
  // Untimed: stops the account's engine and puts its file back to a device that checked while the
  // box was empty.
  bool reset(QString& error);
  // Timed: starts the account's engine and waits until its cycle stored `expected` envelopes and
  // ended (or `timeoutMs` passed).
  bool fetch(qint64 expected, int timeoutMs, QString& error);
  bool snapshot(Snapshot& out, QString& error) const;

 private:
  QString account_;
  std::shared_ptr<ReceiverLog> log_;
};

// The receiver's table in the account's database (made when missing, emptied when asked).
bool prepareReceiverTable(const QString& account, bool empty, QString& error);
// What the engine and the receiver left in the account's database.
bool readStored(const QString& account, Snapshot& out, QString& error);

}  // namespace bench
