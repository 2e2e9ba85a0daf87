#pragma once
// Those who want to hear that the service answered an HTTP call: a connection that is down takes
// an answer as the sign that the service is back and tries again without waiting for its timer.
#include <QtGlobal>
#include <functional>

namespace api::serviceanswers {

// The listener runs on the thread of the reply (the URL session's) and must return at once.
using Listener = std::function<void()>;
// Answers a key for remove().
quint64 add(Listener listener);
void remove(quint64 key);
// The transport calls this with the HTTP status of every reply. A 5xx may come from a gateway in
// front of a service that is away: only statuses below 500 count as the service's answer.
void replied(int httpStatus);

}  // namespace api::serviceanswers
