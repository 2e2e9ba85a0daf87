#pragma once
// What one-to-one and group controls about existing messages do alike: the delete-for-everyone
// element and envelope and its stored job, and the edit that travels on a copy, is given to the
// stored row once the service confirmed it and reports its outcome once.
#include <QJsonObject>
#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "core/database/MessageHooks.h"
#include "core/foundation/MiscUtil.h"
#include "core/session/LoginManager.h"
#include "platform/NetworkClock.h"

class MessageProtocol;
class UnFinishedControl;

namespace sendcontrol {

// The step a cancelled (404) video or file of the user resends stopped at, worked out again from
// what its stored media info holds: videos 0 convert, 1 and 2 upload, 3 publish; files 0 upload,
// 1 publish.
int statusOfCancelled(const MessageProtocol& row);

// One entry of "delete_msgs": the message as its members hold it (id and time, both chosen by the
// caller) plus the server's id and time when the row has them.
QJsonObject deleteElement(qint64 id, double timeSeconds, int msgFrom, const MessageProtocol& row);
// The delete-for-everyone envelope (type 70) sent as the account's name userId to receiver.
// isAdminDelete adds the admin mark.
QJsonObject deleteForAllEnvelope(const QString& userId, const QString& deleteMsgs, const QString& receiver,
                                 bool isAdminDelete = false);
// Stores the delete job for one message box, through the account's web servicer when it runs;
// null when the job could not be stored.
std::shared_ptr<UnFinishedControl> storeDeleteForAllJob(const QJsonObject& envelope, const QString& topic,
                                                        const QString& account);

// Reports the outcome of one control once, whichever of confirmation and time-out comes first.
struct ControlOutcome {
  std::function<void(bool published)> completion;
  std::atomic<bool> reported{false};
  void report(bool published) {
    if (reported.exchange(true)) return;
    if (completion) completion(published);
  }
};

// How long an edit waits for the service's confirmation: unset, the engine's resend lifetime plus a
// little, after which the edit is reported as failed.
class ConfirmWait {
 public:
  void set(std::optional<double> seconds) { override_.store(seconds.value_or(-1)); }
  std::chrono::milliseconds get() const;

 private:
  std::atomic<double> override_{-1};
};

// Reports an edit as failed when the wait ran out before the service confirmed it; what names the
// edit in the log line ("edit", "group edit").
void reportUnconfirmed(ControlOutcome& outcome, const char* what, qint64 chatId);

// The fields an edit changes, from the edited copy to another holder of the message.
template <class Row>
void takeEdit(Row& target, const Row& edited) {
  target.setText(edited.text());
  target.edited = edited.edited;
  target.send_time = edited.send_time;
  target.fromUUID = edited.fromUUID;
}

// The copy an edit travels on: the new text under "msg", marked edited, sent now by this device.
template <class Row>
std::shared_ptr<Row> editedCopy(const Row& row, const QString& newContent) {
  QJsonObject text = MiscUtil::receiveJson(row.text()).object();
  text.insert(QStringLiteral("msg"), newContent);
  const std::shared_ptr<Row> edited = row.copy();
  edited->setText(MiscUtil::dictionaryToString(text));
  edited->edited = 1;
  edited->send_time = platform::NetworkClock::sharedNetworkClock().now();
  edited->fromUUID = LoginManager::instance().loginUUID();
  return edited;
}

// A confirmed edit: the row as stored now is saved with it and shown again, and the caller's row
// takes it too. Row::read reads the stored row by its id.
template <class Row>
void applyConfirmedEdit(Row& row, const Row& edited) {
  if (const std::shared_ptr<Row> current = Row::read(row.chatId().value_or(0))) {
    takeEdit(*current, edited);
    current->update();
    MessageHooks::pushMessageNeedUpdateInQueue(current);
  }
  takeEdit(row, edited);
}

}  // namespace sendcontrol
