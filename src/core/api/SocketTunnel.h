#pragma once
// The seam to the message engine's user web socket, through which some calls may travel. The
// engine registers a lookup of an account's running socket servicer; without one, or when the
// lookup finds none, every call goes over HTTPS.
#include <QVariant>
#include <memory>

#include "core/api/ApiTypes.h"

namespace api {

class SocketTunnel {
 public:
  virtual ~SocketTunnel() = default;
  // Connected, not switched off, and no send failure in the last 3 s.
  virtual bool canUseWSSocket() const = 0;
  // Publishes the call on the socket; the completion runs once on a background queue.
  virtual void requestHTTPRequest(const QString& path, const QVariant& body, const HeaderMap& header, int method,
                                  DataCompletion completion) = 0;
};

namespace tunnel {
using Lookup = std::function<std::shared_ptr<SocketTunnel>(const QString& account)>;
// Replaces the lookup (an empty one removes it). Any thread.
void setSocketServicerLookup(Lookup lookup);
// The account's socket servicer, or null.
std::shared_ptr<SocketTunnel> getSocketServicer(const QString& account);
}  // namespace tunnel

}  // namespace api
