#pragma once
// The reachability probe. Operations of AccountSysAPI (which inherits this class).
#include "core/api/ApiTypes.h"

namespace api {

class ProbeCalls {
 public:
  // The shared gateway (AccountSysAPI::instance()) as these calls alone: callers of no other area
  // need not include the gateway.
  static ProbeCalls& instance();

  // A plain GET of the URL (no client headers, 10 s time-out) on the shared session; the
  // completion gets what the session reports, once, on a background queue. A status is never
  // turned into an error. Any thread.
  void testWeb(const QString& url, DataCompletion completion);
  void testWeb(const QString& url);
};

}  // namespace api
