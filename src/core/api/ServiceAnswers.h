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
// The transport calls this for every reply that carries an HTTP status of the service (below 500).
void tell();

}  // namespace api::serviceanswers
