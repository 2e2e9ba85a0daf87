#pragma once
// Which addresses a link preview may reach: web addresses (http and https) of hosts whose every
// resolved address is public. Loopback, private, link-local, shared, multicast, reserved and
// unspecified addresses are refused, also inside the IPv6 forms that carry an IPv4 address
// (mapped, translated, NAT64 of the well-known and the local prefix, 6to4, Teredo). The fetch
// connects to the address checked here, never to a second lookup of the name.
#include <QHostAddress>
#include <QUrl>
#include <optional>

namespace linkpreview {

// A link a preview may fetch: http or https, a host, no user name or password in it.
bool isFetchableUrl(const QUrl& url);

// A public address: one the preview may connect to.
bool isPublicAddress(const QHostAddress& address);

// The address the preview connects to for the link's host: the host itself when it is an
// address, else the first of its resolved addresses. None when the host does not resolve, or
// when any of its addresses is not public (a name that also points inwards is not trusted).
// Blocks while the name resolves: never on the GUI thread.
std::optional<QHostAddress> resolvePublicAddress(const QString& host);

// Tests only: the one extra address (their local server's) that counts as public; a null
// address ends the allowance. The product never sets it.
void setAllowedAddressForTesting(const QHostAddress& address);

}  // namespace linkpreview
