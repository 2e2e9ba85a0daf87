// A group's conference room opened for the signed-in account: the token's bytes against an
// independent HMAC, what the token carries for accounts with and without a photo, e-mail or
// signing key, the browser chosen (fake Google Chromes on PATH and in a desktop entry; the
// offscreen platform has no desktop services, so the system's default handler is a URL handler
// of the test's), the conference domains taken in turn, and a log that never holds the token.
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QUrl>
#include <QUrlQuery>

#include "EngineTestSupport.h"
#include "LogCapture.h"
#include "NetworkDrain.h"
#include "TestSupport.h"
#include "core/api/DomainConfig.h"
#include "core/conference/ConferenceBrowser.h"
#include "core/conference/ConferenceRoom.h"
#include "core/conference/JsonWebToken.h"
#include "core/session/LoginManager.h"
#include "platform/Deployment.h"

namespace {

using conference::ConferenceRoom;

const QString kFragment = QStringLiteral("#config.startWithVideoMuted=true");

QJsonObject partOf(const QString& token, int index) {
  const QByteArray bytes =
      QByteArray::fromBase64(token.section(QLatin1Char('.'), index, index).toLatin1(),
                             QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
  return QJsonDocument::fromJson(bytes).object();
}

// The signature a server holding the key expects, computed apart from the encoder.
QString expectedSignature(const QString& token, const QString& key) {
  const QByteArray input = token.section(QLatin1Char('.'), 0, 1).toLatin1();
  return QString::fromLatin1(QMessageAuthenticationCode::hash(input, key.toUtf8(), QCryptographicHash::Sha256)
                                 .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// The default handler for web addresses: writes "default-handler <address>" where the fake
// browsers write theirs.
class DefaultHandler : public QObject {
  Q_OBJECT
 public:
  QString launches;
 public Q_SLOTS:
  void open(const QUrl& url) {
    QFile file(launches);
    if (file.open(QIODevice::Append)) file.write("default-handler " + url.toEncoded() + '\n');
  }
};

class ConferenceRoomTest : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (HasFatalFailure()) return;
    savedPath = qgetenv("PATH");
    savedDataDirs = qgetenv("XDG_DATA_DIRS");
    savedDataHome = qgetenv("XDG_DATA_HOME");
    fakeBin = testsupport::freshDir(QStringLiteral("fake-bin"));
    launches = testsupport::freshDir(QStringLiteral("launches")) + QStringLiteral("/launches.txt");
    qputenv("DNMR_FAKE_LAUNCHES", launches.toUtf8());
    handler.launches = launches;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &handler, "open");
    qputenv("PATH", (fakeBin + QStringLiteral(":/usr/bin:/bin")).toUtf8());
    const QString data = testsupport::freshDir(QStringLiteral("xdg-data"));
    qputenv("XDG_DATA_HOME", data.toUtf8());
    qputenv("XDG_DATA_DIRS", testsupport::freshDir(QStringLiteral("xdg-data-dirs")).toUtf8());
    applications = data + QStringLiteral("/applications");
    QDir().mkpath(applications);

    // The service's profile has the same name: a token made without a photo key reads the
    // profile again, and on a loaded machine its answer can be stored before the name is read.
    emulator->control("profile.setProfile", {{"name", "alice"}, {"nickname", "Alice Liddell"}});
    LoginManager& login = LoginManager::instance();
    login.setLoginDisplayName(QStringLiteral("Alice Liddell"));
    login.setLoginAccountEmail(QStringLiteral("alice@demo.test"));
    login.setLoginPhotoKey(QStringLiteral("photo-alice-1"));
    // The conference list is probed like the API's: all three emulator hosts answer.
    ASSERT_TRUE(testsupport::spinUntil(
        [] { return api::DomainConfig::instance().conferenceDomainController()->validDomains().size() == 3; }, 20000));
  }
  void TearDown() override {
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    qputenv("PATH", savedPath);
    qputenv("XDG_DATA_DIRS", savedDataDirs);
    qputenv("XDG_DATA_HOME", savedDataHome);
    EngineTest::TearDown();
  }

  // A program on the fake PATH that writes its name and arguments as one line.
  void writeFake(const QString& name) {
    const QString path = fakeBin + QLatin1Char('/') + name;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\necho \"$(basename \"$0\") $*\" >> \"$DNMR_FAKE_LAUNCHES\"\n");
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
  void writeDesktopEntry(const QString& exec) {
    QFile file(applications + QStringLiteral("/google-chrome.desktop"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("[Desktop Entry]\nVersion=1.0\nName=Google Chrome\nExec=%1\nType=Application\n\n"
                              "[Desktop Action new-window]\nName=New Window\nExec=/nowhere/chrome\n")
                   .arg(exec)
                   .toUtf8());
  }

  // The lines the fake programs wrote, once there are `count` whole ones.
  QStringList waitForLaunches(int count) {
    QStringList lines;
    testsupport::spinUntil(
        [&] {
          QFile file(launches);
          if (!file.open(QIODevice::ReadOnly)) return false;
          const QByteArray all = file.readAll();
          if (!all.endsWith('\n')) return false;
          lines = QString::fromUtf8(all).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
          return lines.size() >= count;
        },
        15000);
    return lines;
  }

  QString currentDomain() { return api::DomainConfig::instance().conferenceCallDomain(); }
  QString signingKey() { return platform::Deployment::stringForKey(QStringLiteral("conferenceSigningKey")); }

  QByteArray savedPath, savedDataDirs, savedDataHome;
  QString fakeBin, launches, applications;
  DefaultHandler handler;
};

TEST(JsonWebToken, MatchesTheHS256ExampleOfTheSignatureStandard) {
  // RFC 7515 appendix A.1: its exact header and payload bytes and its key.
  const QByteArray header = "{\"typ\":\"JWT\",\r\n \"alg\":\"HS256\"}";
  const QByteArray payload = "{\"iss\":\"joe\",\r\n \"exp\":1300819380,\r\n \"http://example.com/is_root\":true}";
  const QByteArray key =
      QByteArray::fromBase64("AyM1SysPpbyDfgZld3umj1qzKObwVMkoqQ-EstJQLr_T-1qS0gZH75aKtMN3Yj0iPS4hcgUuTwjAzZr1Z9CAow",
                             QByteArray::Base64UrlEncoding);
  QString error;
  const std::optional<QByteArray> token = conference::encodeHS256(header, payload, key, &error);
  ASSERT_TRUE(token) << qPrintable(error);
  EXPECT_EQ(*token,
            "eyJ0eXAiOiJKV1QiLA0KICJhbGciOiJIUzI1NiJ9."
            "eyJpc3MiOiJqb2UiLA0KICJleHAiOjEzMDA4MTkzODAsDQogImh0dHA6Ly9leGFtcGxlLmNvbS9pc19yb290Ijp0cnVlfQ."
            "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk");
  EXPECT_FALSE(conference::encodeHS256(header, payload, QByteArray(), &error));
  EXPECT_FALSE(error.isEmpty());
}

TEST_F(ConferenceRoomTest, TheTokenNamesTheAccountAndVerifiesWithTheDeploymentKey) {
  const QString token = ConferenceRoom::jwtString();
  ASSERT_EQ(token.count(QLatin1Char('.')), 2) << qPrintable(token);
  EXPECT_EQ(partOf(token, 0), (QJsonObject{{"alg", "HS256"}, {"typ", "JWT"}}));
  const QJsonObject user{
      {"avatar",
       QStringLiteral("https://%1/user_photo/photo-alice-1").arg(api::DomainConfig::instance().awsS3ServerDomain())},
      {"name", "Alice Liddell"},
      {"email", "alice@demo.test"},
      {"id", LoginManager::instance().user_id()}};
  EXPECT_EQ(partOf(token, 1), (QJsonObject{{"context", QJsonObject{{"user", user}}}}));
  EXPECT_FALSE(signingKey().isEmpty());
  EXPECT_EQ(token.section(QLatin1Char('.'), 2), expectedSignature(token, signingKey()));
  EXPECT_NE(token.section(QLatin1Char('.'), 2), expectedSignature(token, signingKey() + QLatin1Char('x')));
  // With a photo the profile is not asked for again.
  EXPECT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(emulator->requests(QStringLiteral("/api/v5/profile/state")).size(), 0);
}

TEST_F(ConferenceRoomTest, MembersTheAccountLacksAreLeftOutAndTheDefaultAvatarStandsInForAPhoto) {
  LoginManager& login = LoginManager::instance();
  login.setLoginAccountEmail(QString());
  login.setLoginPhotoKey(QString());
  emulator->clearRequests();
  const QString token = ConferenceRoom::jwtString();
  const QJsonObject user = partOf(token, 1).value("context").toObject().value("user").toObject();
  EXPECT_FALSE(user.contains("email"));
  EXPECT_EQ(user.value("avatar").toString(),
            platform::Deployment::stringForKey(QStringLiteral("groupCallDefaultAvatarURL")));
  EXPECT_TRUE(user.value("avatar").toString().endsWith(QStringLiteral("/UserPhoto/avatar_multicall.png")));
  EXPECT_EQ(user.value("name").toString(), QStringLiteral("Alice Liddell"));
  EXPECT_EQ(token.section(QLatin1Char('.'), 2), expectedSignature(token, signingKey()));
  EXPECT_TRUE(ConferenceRoom::avatarURL().isNull());
  // Without a photo key the profile is read again.
  EXPECT_TRUE(emulator->waitForRequests(QStringLiteral("/api/v5/profile/state"), 1));
}

TEST_F(ConferenceRoomTest, EmptyRoomNamesOpenNothingAndRoomsTakeTheDomainsInTurn) {
  testlog::LogCapture log;
  const QStringList domains = api::DomainConfig::instance().conferenceDomainController()->validDomains();
  const QString first = currentDomain();
  const qsizetype start = domains.indexOf(first);
  ASSERT_GE(start, 0);
  ConferenceRoom::loadConferenceCallRoom(QString());
  ConferenceRoom::loadConferenceCallRoom(QStringLiteral(""));
  for (const char* room : {"1234", "1235", "1236", "1237"})
    ConferenceRoom::loadConferenceCallRoom(QString::fromLatin1(room));
  const QStringList lines = waitForLaunches(4);
  ASSERT_EQ(lines.size(), 4) << qPrintable(lines.join('\n'));
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(lines[i].startsWith(QStringLiteral("default-handler https://"))) << qPrintable(lines[i]);
    const QUrl url(lines[i].section(QLatin1Char(' '), 1));
    EXPECT_EQ(url.host(), domains[(start + i) % 3]);
    EXPECT_EQ(url.path(), QStringLiteral("/%1").arg(1234 + i));
    EXPECT_EQ(url.fragment(), QStringLiteral("config.startWithVideoMuted=true"));
    const QString token = QUrlQuery(url).queryItemValue(QStringLiteral("jwt"));
    EXPECT_EQ(token.section(QLatin1Char('.'), 2), expectedSignature(token, signingKey()));
    // The log has the address without its token.
    const QString logged =
        QStringLiteral("ConferenceCall URL:https://%1/%2%3").arg(domains[(start + i) % 3]).arg(1234 + i).arg(kFragment);
    EXPECT_TRUE(log.waitFor(logged)) << qPrintable(log.lines().join('\n'));
    for (const QString& line : log.lines())
      for (int part : {1, 2})
        EXPECT_FALSE(line.contains(token.section(QLatin1Char('.'), part, part))) << qPrintable(line);
  }
  // The two empty names moved nothing: four rooms, four steps round the three domains.
  EXPECT_EQ(currentDomain(), domains[(start + 4) % 3]);
  EXPECT_EQ(log.lines(QStringLiteral("ConferenceCall URL:")).size(), 4);
}

TEST_F(ConferenceRoomTest, ChromeOpensTheRoomWhenInstalledElseTheDefaultHandlerAfterALogLine) {
  struct Case {
    const char* name;
    std::function<void()> install;
    QString opener;         // the fake that must get the address
    QString extraArgument;  // what the desktop entry adds before it
    bool chromeFailed;      // the log tells of a missing or failing Chrome
    QString location;       // the browser's location in that line
  };
  const QString entry = applications + QStringLiteral("/google-chrome.desktop");
  const QList<Case> cases = {
      {"desktop entry",
       [&] {
         writeFake(QStringLiteral("chrome-from-entry"));
         writeDesktopEntry(QStringLiteral("chrome-from-entry --new-window %U"));
       },
       QStringLiteral("chrome-from-entry"), QStringLiteral("--new-window "), false, QString()},
      {"program on PATH", [&] { writeFake(QStringLiteral("google-chrome-stable")); },
       QStringLiteral("google-chrome-stable"), QString(), false, QString()},
      {"desktop entry whose program is gone", [&] { writeDesktopEntry(QStringLiteral("/nowhere/google-chrome %U")); },
       QStringLiteral("default-handler"), QString(), true, entry},
      // No browser location: the log writes it as the null it is.
      {"no Chrome", [] {}, QStringLiteral("default-handler"), QString(), true, QStringLiteral("(null)")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(launches);
    QFile::remove(entry);
    for (const QString& name : {QStringLiteral("google-chrome-stable"), QStringLiteral("chrome-from-entry")})
      QFile::remove(fakeBin + QLatin1Char('/') + name);
    c.install();
    testlog::LogCapture log;
    const QString domain = currentDomain();
    ConferenceRoom::loadConferenceCallRoom(QStringLiteral("4321"));
    const QStringList lines = waitForLaunches(1);
    ASSERT_EQ(lines.size(), 1);
    const QString prefix = c.opener + QLatin1Char(' ') + c.extraArgument + QStringLiteral("https://") + domain +
                           QStringLiteral("/4321?jwt=");
    EXPECT_TRUE(lines[0].startsWith(prefix)) << qPrintable(lines[0]);
    EXPECT_TRUE(lines[0].endsWith(kFragment)) << qPrintable(lines[0]);
    ASSERT_TRUE(log.waitFor(QStringLiteral("ConferenceCall URL:https://%1/4321%2").arg(domain, kFragment)));
    const QStringList failed = log.lines(QStringLiteral("ConferenceCall chromeURL:"));
    if (c.chromeFailed) {
      ASSERT_EQ(failed.size(), 1);
      EXPECT_TRUE(failed[0].startsWith(QStringLiteral("ConferenceCall chromeURL:%1, error:").arg(c.location)))
          << qPrintable(failed[0]);
    } else {
      EXPECT_TRUE(failed.isEmpty()) << qPrintable(failed.join('\n'));
    }
  }
}

TEST_F(ConferenceRoomTest, WithoutASigningKeyTheRoomOpensWithoutAToken) {
  emulator->setDeployment({{"conferenceSigningKey", ""}});
  testlog::LogCapture log;
  EXPECT_TRUE(ConferenceRoom::jwtString().isNull());
  EXPECT_EQ(log.lines(QStringLiteral("JWT encode error:")).size(), 1);
  const QString domain = currentDomain();
  ConferenceRoom::loadConferenceCallRoom(QStringLiteral("99"));
  const QStringList lines = waitForLaunches(1);
  ASSERT_EQ(lines.size(), 1);
  EXPECT_EQ(lines[0], QStringLiteral("default-handler https://%1/99%2").arg(domain, kFragment));
}

TEST(ConferenceRoomAddress, RoomTokenAndFragmentInTheirPlaces) {
  struct Case {
    const char* room;
    const char* token;
    const char* address;
  };
  const Case cases[] = {
      {"1234", "a.b.c", "https://meet.example/1234?jwt=a.b.c#config.startWithVideoMuted=true"},
      // A token that could not be made leaves the query out.
      {"1234", "", "https://meet.example/1234#config.startWithVideoMuted=true"},
      // A name that is not a group id cannot reach the query or the fragment.
      {"a/b?jwt=x#y", "t", "https://meet.example/a%2Fb%3Fjwt%3Dx%23y?jwt=t#config.startWithVideoMuted=true"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.room);
    EXPECT_EQ(ConferenceRoom::roomAddress(QStringLiteral("meet.example"), QString::fromLatin1(c.room),
                                          QString::fromLatin1(c.token)),
              QString::fromLatin1(c.address));
  }
}

TEST(ConferenceBrowser, DesktopEntryFieldCodesTakeTheAddressOnce) {
  const QString a = QStringLiteral("https://h/1?jwt=t#f");
  struct Case {
    QStringList exec;
    QStringList expected;
  };
  const QList<Case> cases = {
      {{"%U"}, {a}},
      {{"--new-window", "%u"}, {"--new-window", a}},
      {{"%U", "%F"}, {a}},
      {{"%i", "%k", "--incognito", "%U"}, {"--incognito", a}},
      {{"--percent=100%%"}, {"--percent=100%", a}},
      {{}, {a}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exec.join(' ').toStdString());
    EXPECT_EQ(conference::argumentsFor(c.exec, a), c.expected);
  }
}

}  // namespace

#include "ConferenceRoomTest.moc"
