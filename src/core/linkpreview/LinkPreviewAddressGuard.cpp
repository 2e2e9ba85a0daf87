#include "core/linkpreview/LinkPreviewAddressGuard.h"

#include <QHostInfo>
#include <QMutex>
#include <QMutexLocker>
#include <algorithm>

namespace linkpreview {

namespace {

QMutex& allowanceMutex() {
  static QMutex mutex;
  return mutex;
}

QHostAddress& allowance() {
  static QHostAddress address;
  return address;
}

bool isAllowedForTesting(const QHostAddress& address) {
  QMutexLocker lock(&allowanceMutex());
  return !allowance().isNull() && allowance().isEqual(address, QHostAddress::StrictConversion);
}

// Ranges no preview reaches: "this network", private, shared (carrier NAT), loopback,
// link-local, IETF protocol assignments, documentation, benchmarking, multicast, reserved and
// broadcast.
bool isPublicIPv4(quint32 a) {
  struct Range {
    quint32 base;
    int bits;
  };
  static constexpr Range blocked[] = {
      {0x00000000, 8},  {0x0A000000, 8},  {0x64400000, 10}, {0x7F000000, 8},  {0xA9FE0000, 16},
      {0xAC100000, 12}, {0xC0000000, 24}, {0xC0000200, 24}, {0xC0A80000, 16}, {0xC6120000, 15},
      {0xC6336400, 24}, {0xCB007100, 24}, {0xE0000000, 4},  {0xF0000000, 4},
  };
  for (const Range& r : blocked) {
    const quint32 mask = r.bits == 0 ? 0 : ~quint32(0) << (32 - r.bits);
    if ((a & mask) == r.base) return false;
  }
  return true;
}

// The IPv4 address held in four bytes of an IPv6 address, from `at`; the octet at `skip` (the
// reserved one of a translation prefix, or none) is passed over.
quint32 ipv4At(const Q_IPV6ADDR& b, int at, int skip = -1) {
  quint32 a = 0;
  for (int i = at, taken = 0; taken < 4; ++i) {
    if (i == skip) continue;
    a = (a << 8) | b[i];
    ++taken;
  }
  return a;
}

bool startsWith(const Q_IPV6ADDR& b, std::initializer_list<quint8> prefix) {
  int i = 0;
  for (quint8 v : prefix)
    if (b[i++] != v) return false;
  return true;
}

// The IPv4 addresses an IPv6 address carries for a gateway to pass on: translated, tunnelled or
// mapped forms. A router that unpacks them reaches the IPv4 host, so that host decides.
QList<quint32> embeddedIPv4(const Q_IPV6ADDR& b) {
  // IPv4-mapped ::ffff:0:0/96, IPv4-translated ::ffff:0:0:0/96, well-known NAT64 64:ff9b::/96.
  if (startsWith(b, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff}) ||
      startsWith(b, {0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 0, 0}) ||
      startsWith(b, {0x00, 0x64, 0xff, 0x9b, 0, 0, 0, 0, 0, 0, 0, 0}))
    return {ipv4At(b, 12)};
  // The local NAT64 prefix 64:ff9b:1::/48 holds networks of any translation prefix length: the
  // address sits after a /48, /56, /64 or /96 of it, never in the reserved octet 8.
  if (startsWith(b, {0x00, 0x64, 0xff, 0x9b, 0x00, 0x01}))
    return {ipv4At(b, 6, 8), ipv4At(b, 7, 8), ipv4At(b, 9), ipv4At(b, 12)};
  // 6to4 2002::/16: the site's IPv4 address follows the prefix.
  if (startsWith(b, {0x20, 0x02})) return {ipv4At(b, 2)};
  // Teredo 2001::/32: the server's address, and the client's with every bit inverted.
  if (startsWith(b, {0x20, 0x01, 0x00, 0x00})) return {ipv4At(b, 4), ~ipv4At(b, 12)};
  return {};
}

bool isPublicIPv6(const QHostAddress& address) {
  const Q_IPV6ADDR b = address.toIPv6Address();
  bool zeroHead = true;  // ::/96 (unspecified, loopback, IPv4-compatible)
  for (int i = 0; i < 12; ++i) zeroHead = zeroHead && b[i] == 0;
  if (zeroHead) return false;
  const QList<quint32> inner = embeddedIPv4(b);
  if (!inner.isEmpty()) return std::all_of(inner.begin(), inner.end(), isPublicIPv4);
  if ((b[0] & 0xfe) == 0xfc) return false;                                         // unique local fc00::/7
  if (b[0] == 0xfe && (b[1] & 0xc0) == 0x80) return false;                         // link-local fe80::/10
  if (b[0] == 0xfe && (b[1] & 0xc0) == 0xc0) return false;                         // site-local fec0::/10
  if (b[0] == 0xff) return false;                                                  // multicast
  if (b[0] == 0x20 && b[1] == 0x01 && b[2] == 0x0d && b[3] == 0xb8) return false;  // documentation
  if (startsWith(b, {0x01, 0, 0, 0, 0, 0, 0, 0})) return false;                    // discard 100::/64
  return true;
}

}  // namespace

bool isFetchableUrl(const QUrl& url) {
  if (!url.isValid() || url.host().isEmpty()) return false;
  const QString scheme = url.scheme().toLower();
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return false;
  return url.userName().isEmpty() && url.password().isEmpty();
}

bool isPublicAddress(const QHostAddress& address) {
  if (address.isNull()) return false;
  if (isAllowedForTesting(address)) return true;
  bool isV4 = false;
  const quint32 v4 = address.toIPv4Address(&isV4);
  if (isV4 && address.protocol() == QAbstractSocket::IPv4Protocol) return isPublicIPv4(v4);
  if (address.protocol() == QAbstractSocket::IPv6Protocol) return isPublicIPv6(address);
  return false;
}

std::optional<QHostAddress> resolvePublicAddress(const QString& host) {
  QString bare = host;
  if (bare.startsWith(QLatin1Char('[')) && bare.endsWith(QLatin1Char(']'))) bare = bare.mid(1, bare.size() - 2);
  const QHostAddress literal(bare);
  if (!literal.isNull()) {
    if (!isPublicAddress(literal)) return std::nullopt;
    return literal;
  }
  const QHostInfo info = QHostInfo::fromName(bare);
  if (info.error() != QHostInfo::NoError || info.addresses().isEmpty()) return std::nullopt;
  for (const QHostAddress& address : info.addresses())
    if (!isPublicAddress(address)) return std::nullopt;
  return info.addresses().first();
}

void setAllowedAddressForTesting(const QHostAddress& address) {
  QMutexLocker lock(&allowanceMutex());
  allowance() = address;
}

}  // namespace linkpreview
