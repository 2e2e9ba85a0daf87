// The client's link rule (which addresses in a text become links) and the one checked path
// through which rows open addresses.
#include <gtest/gtest.h>

#include <QTemporaryFile>
#include <QUrl>

#include "TestSupport.h"
#include "platform/Deployment.h"
#include "ui/cells/LinkRule.h"
#include "ui/cells/MessageLinks.h"

namespace {

// One text with its expected links. The two lists run in parallel: entry i of both describes the
// same link.
struct FoundCase {
  QString text;
  QStringList urls;     // absolute addresses found, in order
  QStringList written;  // the same addresses as written in the text
};

TEST(LinkRuleTest, FindsWebAddressesAndOnlyThose) {
  const QList<FoundCase> cases = {
      {"see https://example.com/a?b=1 now", {"https://example.com/a?b=1"}, {"https://example.com/a?b=1"}},
      {"http://example.org", {"http://example.org"}, {"http://example.org"}},
      {"go to www.example.com.", {"http://www.example.com"}, {"www.example.com"}},
      {"(https://example.com/wiki/Foo_(bar))",
       {"https://example.com/wiki/Foo_(bar)"},
       {"https://example.com/wiki/Foo_(bar)"}},
      {"two: https://a.example.com, www.b.example.net!",
       {"https://a.example.com", "http://www.b.example.net"},
       {"https://a.example.com", "www.b.example.net"}},
      {"HTTPS://EXAMPLE.COM/X", {"https://example.com/X"}, {"HTTPS://EXAMPLE.COM/X"}},
      {"\u4f60\u597d https://example.com/\u8def \u4e16\u754c",
       {"https://example.com/%E8%B7%AF"},
       {"https://example.com/\u8def"}},
      // Refused: other schemes, no host, no dot, glued to a word, user info.
      {"ftp://example.com/file", {}, {}},
      {"javascript:alert(1)", {}, {}},
      {"mailto:someone@example.com", {}, {}},
      {"http:// nothing", {}, {}},
      {"https://localhostx", {}, {}},
      {"www.", {}, {}},
      {"abcwww.example.com", {}, {}},
      {"xhttps://example.com", {}, {}},
      {"https://user:pw@example.com/", {}, {}},
      {"https://bad..example.com", {}, {}},
  };
  for (const auto& c : cases) {
    const auto found = links::findLinks(c.text);
    QStringList urls, written;
    for (const auto& m : found) {
      urls << m.url;
      written << c.text.mid(m.start, m.length);
    }
    EXPECT_EQ(urls, c.urls) << c.text.toStdString();
    EXPECT_EQ(written, c.written) << c.text.toStdString();
  }
}

class MessageLinksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Catches the addresses instead of handing them to a real browser or mail program. The
    // function holds this fixture's pointer, so TearDown has to remove it before the fixture is
    // gone.
    links::setLinkOpenerForTesting([this](const QUrl& url) { opened.append(url); });
  }
  void TearDown() override {
    links::setLinkOpenerForTesting({});
    // The override belongs to the whole process; left in place, it would change detectPage and
    // mapPageUrl for later tests.
    platform::Deployment::overrideConfigurationFile(QString());
  }
  QList<QUrl> opened;
};

TEST_F(MessageLinksTest, OpensWebAndMailAddressesAndTheServicesOwnShortLinksOnly) {
  // Host and path without a scheme, taken from the deployment in force, so the short link cases
  // below hold for any configured page.
  const QString page = links::detectPage();
  ASSERT_FALSE(page.isEmpty());
  struct Case {
    QString url;
    bool opens;
  };
  // Ordinary https pages open, yet the last case is refused: an address shaped like the short
  // link, but on another host, does not pass as an ordinary page. The parameter name is matched
  // with its case, so "K" fails, and its value must not be empty.
  const QList<Case> cases = {
      {"https://example.com/page?x=1", true},
      {"http://example.com", true},
      {"mailto:someone@example.com", true},
      {"mailto:nobody", false},
      {"ftp://example.com/file", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"data:text/html,hi", false},
      {"dnmr://join?k=abc", false},
      {"https://", false},
      // The short link: the detect page itself, https, exactly one parameter named "k".
      {"https://" + page + "?k=abc123", true},
      {"http://" + page + "?k=abc123", false},
      {"https://" + page + "?K=abc123", false},
      {"https://" + page + "?key=abc123", false},
      {"https://" + page + "?k=", false},
      {"https://" + page + "?k=abc&info=x", false},
      {"https://" + page, false},
      {"https://evil.example.com/detect.html?k=abc123", false},
  };
  for (const auto& c : cases) {
    opened.clear();
    EXPECT_EQ(links::openLink(c.url), c.opens) << c.url.toStdString();
    // Checked besides the return value, so a refused address can neither reach the opener nor an
    // accepted one reach it twice.
    EXPECT_EQ(opened.size(), c.opens ? 1 : 0) << c.url.toStdString();
  }
}

// A mail link opens a mail program's new message: only the addresses and the plain fields go
// with it; a field that may name a file to attach, or anything else, stays behind.
TEST_F(MessageLinksTest, MailLinksKeepOnlyAddressesAndPlainFields) {
  struct Case {
    QString link;
    QString opened;
  };
  // Field names are compared regardless of case but passed on as written, so "CC" and "SUBJECT"
  // keep their capitals while the scheme becomes lower case. When no field is left the "?" goes
  // too, and a fragment is dropped.
  const QList<Case> cases = {
      {"mailto:a@example.com?attach=/etc/passwd", "mailto:a@example.com"},
      {"mailto:a@example.com?subject=Hi%20there&Attachment=~/.ssh/id_rsa&body=Line%0Atwo",
       "mailto:a@example.com?subject=Hi%20there&body=Line%0Atwo"},
      {"mailto:a@example.com,b@example.com?CC=c@example.com&bcc=d@example.com&to=e@example.com",
       "mailto:a@example.com,b@example.com?CC=c@example.com&bcc=d@example.com&to=e@example.com"},
      {"mailto:a@example.com?x-attach=%2Fhome&in-reply-to=%3Cid%3E&subject=s#frag", "mailto:a@example.com?subject=s"},
      {"MAILTO:a@example.com?ATTACH=file:///etc/shadow&SUBJECT=x", "mailto:a@example.com?SUBJECT=x"},
  };
  for (const auto& c : cases) {
    opened.clear();
    ASSERT_TRUE(links::openLink(c.link)) << c.link.toStdString();
    ASSERT_EQ(opened.size(), 1) << c.link.toStdString();
    // Compared fully encoded: otherwise %20 would be shown as a space and the check could not tell
    // whether the encoding survived.
    EXPECT_EQ(opened.first().toString(QUrl::FullyEncoded), c.opened) << c.link.toStdString();
  }
}

TEST_F(MessageLinksTest, ShortLinkHostComesFromTheDeployment) {
  QTemporaryFile file;
  ASSERT_TRUE(file.open());
  file.write(R"({"defaultDetectPage": "join.example.org/detect.html"})");
  // Closing writes out what is buffered, so the JSON is complete when the deployment reads the
  // file by name. The file itself lasts until the object goes at the end of the test.
  file.close();
  ASSERT_TRUE(platform::Deployment::overrideConfigurationFile(file.fileName()));
  EXPECT_EQ(links::detectPage(), QStringLiteral("join.example.org/detect.html"));
  EXPECT_TRUE(links::openLink(QStringLiteral("https://join.example.org/detect.html?k=z9")));
  // The named page replaces the accepted one and does not add to it, so the same path on another
  // host is refused.
  EXPECT_FALSE(links::openLink(QStringLiteral("https://127.0.0.1:8443/detect.html?k=z9")));
}

TEST_F(MessageLinksTest, MapPageFillsTheCoordinatesAsNumbersOnly) {
  const QUrl url = links::mapPageUrl(25.033, 121.5654);
  ASSERT_TRUE(url.isValid());
  EXPECT_EQ(url.host(), QStringLiteral("www.openstreetmap.org"));
  // Coordinates are written with five decimals and a point: 25.033 becomes 25.03300.
  EXPECT_TRUE(url.toString().contains(QStringLiteral("mlat=25.03300&mlon=121.56540")));
  // A latitude goes up to 90 at most, so 91 gives an invalid address rather than a clamped one,
  // and so does a coordinate that is not a number.
  EXPECT_FALSE(links::mapPageUrl(91, 0).isValid());
  EXPECT_FALSE(links::mapPageUrl(0, std::nan("")).isValid());

  QTemporaryFile file;
  ASSERT_TRUE(file.open());
  file.write(R"({"mapPageUrlTemplate": "https://maps.example.net/@{lat},{lon}"})");
  file.close();
  ASSERT_TRUE(platform::Deployment::overrideConfigurationFile(file.fileName()));
  // Both placeholders are filled in the same five-decimal form with the sign kept, and the rest of
  // the template stays as it is.
  EXPECT_EQ(links::mapPageUrl(-33.8688, 151.2093).toString(),
            QStringLiteral("https://maps.example.net/@-33.86880,151.20930"));
}

}  // namespace
