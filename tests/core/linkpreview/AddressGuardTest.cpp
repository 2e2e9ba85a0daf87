#include <gtest/gtest.h>

#include "core/linkpreview/LinkPreviewAddressGuard.h"

using namespace linkpreview;

TEST(AddressGuardTest, OnlyPublicAddressesArePublic) {
  struct Case {
    const char* address;
    bool isPublic;
  };
  const Case cases[] = {
      {"93.184.216.34", true},
      {"8.8.8.8", true},
      {"172.15.255.255", true},  // just below the private block
      {"172.32.0.0", true},      // just above it
      {"100.63.255.255", true},
      {"127.0.0.1", false},
      {"127.255.255.254", false},
      {"0.0.0.0", false},
      {"10.1.2.3", false},
      {"172.16.0.1", false},
      {"172.31.255.255", false},
      {"192.168.1.1", false},
      {"169.254.169.254", false},  // cloud metadata service
      {"100.64.0.1", false},
      {"192.0.0.8", false},
      {"198.18.0.1", false},
      {"224.0.0.251", false},
      {"255.255.255.255", false},
      {"240.0.0.1", false},
      {"2606:4700::1111", true},
      {"::1", false},
      {"::", false},
      {"fe80::1", false},
      {"fc00::1", false},
      {"fd12:3456::1", false},
      {"fec0::1", false},
      {"ff02::1", false},
      {"2001:db8::1", false},
      {"::ffff:127.0.0.1", false},  // IPv4-mapped loopback
      {"::ffff:10.0.0.1", false},
      {"::ffff:8.8.8.8", true},
      {"64:ff9b::a9fe:a9fe", false},  // NAT64 of 169.254.169.254
      {"::127.0.0.1", false},         // IPv4-compatible
  };
  for (const Case& c : cases)
    EXPECT_EQ(isPublicAddress(QHostAddress(QString::fromLatin1(c.address))), c.isPublic) << c.address;
  EXPECT_FALSE(isPublicAddress(QHostAddress()));
}

// Tunnelled and translated IPv6 forms reach the IPv4 host they carry: that host decides.
TEST(AddressGuardTest, IPv6FormsCarryingAnIPv4AddressAreJudgedByIt) {
  struct Case {
    const char* address;
    bool isPublic;
  };
  const Case cases[] = {
      // 6to4 2002::/16, the IPv4 address right after the prefix.
      {"2002:7f00:1::", false},
      {"2002:a00:1::1", false},
      {"2002:c0a8:101::", false},
      {"2002:a9fe:a9fe::", false},
      {"2002:6440:1::", false},  // shared (carrier NAT)
      {"2002::", false},         // unspecified
      {"2002:ffff:ffff::", false},
      {"2002:808:808::1", true},
      // The well-known NAT64 prefix and the local one, in each translation format.
      {"64:ff9b::7f00:1", false},
      {"64:ff9b::a00:1", false},
      {"64:ff9b::808:808", true},
      {"64:ff9b:1::7f00:1", false},  // /96
      {"64:ff9b:1::c0a8:101", false},
      {"64:ff9b:1:7f00:0:100::", false},  // /48: 127.0.0.1 around the reserved octet
      {"64:ff9b:1:7f:0:1::", false},      // /56
      {"64:ff9b:1:0:a:100::", false},     // /64: 10.1.0.0
      {"64:ff9b:1:808:808:808:808:808", true},
      // IPv4-mapped and IPv4-translated.
      {"::ffff:169.254.169.254", false},
      {"::ffff:0:7f00:1", false},
      {"::ffff:0:a00:1", false},
      {"::ffff:0:0:0", false},
      {"::ffff:0:808:808", true},
      // Teredo 2001::/32: the server, and the client with its bits inverted.
      {"2001:0:7f00:1::", false},
      {"2001:0:808:808::80ff:fffe", false},  // client 127.0.0.1
      {"2001:0:808:808::f5ff:fffe", false},  // client 10.0.0.1
      {"2001:0:808:808::ffff:ffff", false},  // client 0.0.0.0
      {"2001:0:808:808::f7f7:f7f7", true},   // client 8.8.8.8
      {"2001:4860:4860::8888", true},        // not Teredo
  };
  for (const Case& c : cases)
    EXPECT_EQ(isPublicAddress(QHostAddress(QString::fromLatin1(c.address))), c.isPublic) << c.address;
}

TEST(AddressGuardTest, OnlyWebLinksWithoutCredentialsAreFetchable) {
  struct Case {
    const char* url;
    bool fetchable;
  };
  const Case cases[] = {
      {"https://example.com/a?b=c", true}, {"http://example.com", true},
      {"HTTPS://Example.com/", true},      {"ftp://example.com/file", false},
      {"file:///etc/passwd", false},       {"javascript:alert(1)", false},
      {"data:text/html,hi", false},        {"https://user:secret@example.com/", false},
      {"https:///path-only", false},       {"example.com", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isFetchableUrl(QUrl(QString::fromLatin1(c.url))), c.fetchable) << c.url;
}

TEST(AddressGuardTest, LiteralHostsAreCheckedWithoutLookupAndTheTestAllowanceIsNarrow) {
  EXPECT_FALSE(resolvePublicAddress(QStringLiteral("127.0.0.1")));
  EXPECT_FALSE(resolvePublicAddress(QStringLiteral("[::1]")));
  EXPECT_FALSE(resolvePublicAddress(QStringLiteral("localhost")));  // resolves to loopback
  EXPECT_EQ(resolvePublicAddress(QStringLiteral("8.8.4.4")), QHostAddress(QStringLiteral("8.8.4.4")));

  setAllowedAddressForTesting(QHostAddress(QStringLiteral("127.0.0.1")));
  EXPECT_EQ(resolvePublicAddress(QStringLiteral("127.0.0.1")), QHostAddress(QStringLiteral("127.0.0.1")));
  EXPECT_FALSE(resolvePublicAddress(QStringLiteral("127.0.0.2")));
  EXPECT_FALSE(isPublicAddress(QHostAddress(QStringLiteral("10.0.0.1"))));
  setAllowedAddressForTesting(QHostAddress());
  EXPECT_FALSE(resolvePublicAddress(QStringLiteral("127.0.0.1")));
}
