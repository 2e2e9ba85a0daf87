#pragma once
// Two developer facilities that no feature of the client calls: the smoke test, which fires a
// fixed set of read-only calls for the signed-in account and writes a console line for every
// one that does not answer "status" 1, and the group alert, which posts an announcement into a
// group through the service's notify account. Operations of AccountSysAPI (which inherits this
// class).
#include <functional>

#include "core/api/ApiTypes.h"

namespace api {

// The console tag of the smoke test's lines.
extern const QString kApiTestTraceTag;
// The group alert's error when the deployment names no notify server or account password.
extern const QString kNotifyNotConfiguredDomain;

class DeveloperCalls {
 public:
  // The shared gateway (AccountSysAPI::instance()) as these calls alone: callers of no other area
  // need not include the gateway.
  static DeveloperCalls& instance();

  // --- Smoke test ---
  // The signed-in account's name, numeric id and login token, read anew for every call.
  QString apiTest_getUserName();
  qint64 apiTest_getUserId();
  QString apiTest_getToken();
  // The trace completion: one console line unless the reply is an object whose "status" is 1.
  DataCompletion apiTest_getCompletion();
  // Runs the steps below in order (each only starts its requests; one call of the last step
  // waits for its reply, so the test never runs on the main thread: from there it moves itself
  // to the global queue).
  void apiTest_startTest();
  void apiTest_TestCall();
  void apiTest_testBoard();
  void apiTest_TestRead();
  void apiTest_TestMessage();
  void apiTest_TestSticker();
  void apiTest_TestPhone();
  void apiTest_Normal();
  // A further step that apiTest_startTest does not run.
  void apiTest_Keep();

  // Where the console lines go (the log at debug level unless a test captures them).
  static void setConsoleWriter(std::function<void(const QString& line)> writer);

  // --- Group alert ---
  // Posts the announcement to the group through the notify server (deployment settings
  // "notifyServerHost", "notifyAccountName", "notifyAccountPassword"). The completion runs on the
  // main queue; without a notify server or password it gets a kNotifyNotConfiguredDomain error
  // and nothing is sent.
  void sipServicer_sendSipServiceMessageToGroup(const QVariant& groupId, const QString& message,
                                                DataCompletion completion);
};

}  // namespace api
