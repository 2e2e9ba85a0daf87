#pragma once
// The program's side of the push: two accounts' engines on one emulator. The receiver is the
// signed-in account, its user web socket connected and its first check done; the sender's
// DNMRIMWebServicer sends one envelope at a time to the receiver's message box. The emulator
// pushes "/user/read" to the receiver's socket, the socket servicer names the topic to the
// receiver's web servicer and triggers it, which asks for the topic's page and checks side by side
// (over the socket's tunnel) and hands the page to the recording receiver.
#include <QString>
#include <memory>

#include "FetchRecords.h"
#include "Recorder.h"

class BVSocketServicer;
class DNMRIMWebServicer;

namespace bench {

class PushSide {
 public:
  // The recording engine must be running, the receiver signed in, both accounts' credentials
  // stored and their databases openable.
  PushSide(QString sender, QString receiver, std::shared_ptr<ReceiverLog> log);
  // Stops both accounts' engines.
  ~PushSide();
  PushSide(const PushSide&) = delete;
  PushSide& operator=(const PushSide&) = delete;

  // Untimed: empties the receiver's table, starts both engines and waits until the receiver's
  // socket is connected and both first checks are done.
  bool start(int timeoutMs, QString& error);
  // Sends the envelope (a JSON object's text) and answers the seconds from the send call until the
  // receiver has stored it and the page's unit of work has committed. Before the send it waits,
  // untimed, until the previous send was answered and the receiver's fetch cycle ended.
  bool push(const QString& envelope, int timeoutMs, double& seconds, QString& error);
  // Untimed: waits until the receiver's engine has been quiet for a while, so that a late second
  // copy would be stored before the read-back, then stops both engines.
  bool finish(int timeoutMs, QString& error);
  bool snapshot(Snapshot& out, QString& error) const;

 private:
  bool waitQuiet(int timeoutMs, int quietMs, QString& error);

  QString sender_;
  QString receiver_;
  QString topic_;
  std::shared_ptr<ReceiverLog> log_;
  std::shared_ptr<DNMRIMWebServicer> senderWeb_;
  std::shared_ptr<DNMRIMWebServicer> receiverWeb_;
  std::shared_ptr<BVSocketServicer> socket_;
  qint64 sent_ = 0;
  struct Answers;
  std::shared_ptr<Answers> answers_;
};

}  // namespace bench
