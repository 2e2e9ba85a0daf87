#include "core/linkpreview/LinkPreviewAddressGuard.h"

#include <QHostInfo>
#include <QMutex>
#include <QMutexLocker>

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

quint32 embeddedIPv4(const Q_IPV6ADDR& b) {
  return (quint32(b[12]) << 24) | (quint32(b[13]) << 16) | (quint32(b[14]) << 8) | quint32(b[15]);
}

bool startsWith(const Q_IPV6ADDR& b, std::initializer_list<quint8> prefix) {
  int i = 0;
  for (quint8 v : prefix)
    if (b[i++] != v) return false;
  return true;
}

bool isPublicIPv6(const QHostAddress& address) {
  const Q_IPV6ADDR b = address.toIPv6Address();
  bool zeroHead = true;  // ::/96 (unspecified, loopback, IPv4-compatible)
  for (int i = 0; i < 12; ++i) zeroHead = zeroHead && b[i] == 0;
  if (zeroHead) return false;
  // IPv4-mapped (::ffff:0:0/96) and NAT64 (64:ff9b::/96): the IPv4 address inside decides.
  if (startsWith(b, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff}) ||
      startsWith(b, {0x00, 0x64, 0xff, 0x9b, 0, 0, 0, 0, 0, 0, 0, 0}))
    return isPublicIPv4(embeddedIPv4(b));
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
