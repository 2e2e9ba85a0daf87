// A group's conference call, in the real program: carol, from a computer of her own, joins the
// group's conference room, which reaches the group as a conference-call message; alice's open
// group chat shows it as a call card with a Join line, and her click on it asks her browser (a
// fake default handler for web addresses on PATH, as no Google Chrome is installed) to open the
// room of her group on the conference server with a token signed with the deployment's key. When
// carol leaves, the group shows it as a notice and not as another card.
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QUrl>
#include <QUrlQuery>

#include "SmokeGroupFixture.h"

namespace {

using smoke::kGroup;

const QString kJoined = QStringLiteral(R"({"conference_call_attendance":1})");
const QString kLeft = QStringLiteral(R"({"conference_call_attendance":2})");

// The brand green of the card's Join line.
bool joinGreen(QRgb pixel) {
  const QColor colour(pixel);
  return colour.hsvSaturation() > 150 && colour.value() > 150 && colour.hsvHue() >= 150 && colour.hsvHue() <= 170;
}

// How many separate bands of rows in the area hold the green.
int greenLines(const QImage& shot, const QRect& area) {
  int lines = 0;
  bool previous = false;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    bool green = false;
    for (int x = area.left(); x <= area.right() && !green; ++x) green = joinGreen(shot.pixel(x, y));
    if (green && !previous) ++lines;
    previous = green;
  }
  return lines;
}

QJsonObject tokenPart(const QString& token, int index) {
  return QJsonDocument::fromJson(QByteArray::fromBase64(token.section(QLatin1Char('.'), index, index).toLatin1(),
                                                        QByteArray::Base64UrlEncoding))
      .object();
}

class SmokeGroupConference : public smoke::GroupTest {
 protected:
  void SetUp() override {
    // Every client started from here finds the fake xdg-open first on its PATH.
    fakeBin = testsupport::freshDir(QStringLiteral("fake-browser"));
    launches = fakeBin + QStringLiteral("/launches.txt");
    QFile fake(fakeBin + QStringLiteral("/xdg-open"));
    ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
    fake.write("#!/bin/sh\necho \"$(basename \"$0\") $*\" >> \"$DNMR_FAKE_LAUNCHES\"\n");
    fake.close();
    fake.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    savedPath = qgetenv("PATH");
    qputenv("PATH", fakeBin.toUtf8() + ':' + savedPath);
    qputenv("DNMR_FAKE_LAUNCHES", launches.toUtf8());
    GroupTest::SetUp();
  }
  void TearDown() override {
    GroupTest::TearDown();
    qputenv("PATH", savedPath);
  }

  // Sends demo-send.sh steps as carol from a computer of her own.
  void carolElsewhere(const QStringList& steps) {
    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("DNMR_EMULATOR_DEMO_PASSWORD"), password);
    QString output;
    ASSERT_EQ(smoke::demoSend(env, QStringList{QStringLiteral("--as"), QStringLiteral("carol")} + steps, &output), 0)
        << qPrintable(output) << qPrintable(emulatorLog());
  }

  // The first whole line the fake browser wrote, or empty.
  QString launched() const {
    QFile file(launches);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray all = file.readAll();
    const qsizetype end = all.indexOf('\n');
    return end < 0 ? QString() : QString::fromUtf8(all.left(end));
  }

  // What the clients' log files hold so far.
  QString logFiles() const {
    QString all;
    QDirIterator files(root, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
      const QString path = files.next();
      if (!path.contains(QStringLiteral("/Logs/"))) continue;
      QFile file(path);
      if (file.open(QIODevice::ReadOnly)) all += QString::fromUtf8(file.readAll());
    }
    return all;
  }

  // The deployment the clients run with.
  QJsonObject deployment() const {
    QFile file(deploymentFile);
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
  }

  std::optional<qint64> groupIdOf(const QString& title) {
    for (const GroupInfoPtr& group : groupsOf(alice, QStringLiteral("alice")))
      if (group->groupName == title && group->groupId) return *group->groupId;
    return std::nullopt;
  }

  QByteArray savedPath;
  QString fakeBin, launches;
};

TEST_F(SmokeGroupConference, ACallCarolOpenedIsJoinedByAliceFromTheRowInHerGroupChat) {
  const QStringList windows = startClients({{&carol, QStringLiteral("carol")}});
  ASSERT_EQ(windows.size(), 2);
  const QString aliceMain = windows[0];
  openNewestChat(aliceMain);
  ASSERT_FALSE(HasFatalFailure());
  const QRect messages = smoke::messageArea(desktop, aliceMain);
  const QImage before = settledShot();

  // carol enters the room: the group gets her conference-call message.
  carolElsewhere(
      {QStringLiteral("--to-group"), kGroup, QStringLiteral("--conference-attendance"), QStringLiteral("1")});
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(
      testsupport::spinUntil([&] { return holdsGroupText(alice, QStringLiteral("alice"), kGroup, kJoined); }, 60000))
      << "carol's conference call did not reach alice's client";
  const QImage shown = changedShot(before, messages, QStringLiteral("smoke-conference-alice-call-row.png"));

  // The new card's Join line: green that was not there before.
  QRect join;
  for (int y = messages.top(); y <= messages.bottom(); ++y)
    for (int x = messages.left(); x <= messages.right(); ++x)
      if (joinGreen(shown.pixel(x, y)) && !joinGreen(before.pixel(x, y))) join |= QRect(x, y, 1, 1);
  ASSERT_FALSE(join.isEmpty()) << "alice's group chat shows no Join line for carol's call";
  EXPECT_LT(join.height(), 30) << "more than one green line appeared";

  ASSERT_TRUE(desktop.click(join.center()));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !launched().isEmpty(); }, 30000))
      << "alice's browser was not asked to open the room\n"
      << qPrintable(alice.output().right(4000));
  const QString line = launched();
  ASSERT_TRUE(line.startsWith(QStringLiteral("xdg-open "))) << qPrintable(line);
  const QUrl room(line.section(QLatin1Char(' '), 1));
  const std::optional<qint64> groupId = groupIdOf(kGroup);
  ASSERT_TRUE(groupId);
  const QJsonObject settings = deployment();
  const QString conferenceHost =
      settings.value("serviceHosts").toObject().value("ST").toObject().value("conference").toArray().first().toString();
  EXPECT_EQ(room.scheme(), QStringLiteral("https"));
  EXPECT_EQ(room.host(), conferenceHost);
  EXPECT_EQ(room.path(), QStringLiteral("/%1").arg(*groupId));
  EXPECT_EQ(room.fragment(), QStringLiteral("config.startWithVideoMuted=true"));
  const QString token = QUrlQuery(room).queryItemValue(QStringLiteral("jwt"));
  const QByteArray key = settings.value("conferenceSigningKey").toString().toUtf8();
  ASSERT_FALSE(key.isEmpty());
  EXPECT_EQ(token.section(QLatin1Char('.'), 2).toLatin1(),
            QMessageAuthenticationCode::hash(token.section(QLatin1Char('.'), 0, 1).toLatin1(), key,
                                             QCryptographicHash::Sha256)
                .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals))
      << "the token does not verify with the deployment's key";
  EXPECT_EQ(tokenPart(token, 0).value("alg").toString(), QStringLiteral("HS256"));
  const QJsonObject user = tokenPart(token, 1).value("context").toObject().value("user").toObject();
  EXPECT_TRUE(user.value("id").isDouble()) << qPrintable(QJsonDocument(user).toJson());
  EXPECT_FALSE(user.value("avatar").toString().isEmpty());
  // The log file tells why the default handler opened it and which room opened, without the
  // token; the terminal stays quiet about a desktop that simply has no Chrome.
  const QString logged = QStringLiteral("ConferenceCall URL:https://%1/%2#config.startWithVideoMuted=true")
                             .arg(conferenceHost)
                             .arg(*groupId);
  EXPECT_TRUE(testsupport::spinUntil([&] { return logFiles().contains(logged); }, 30000)) << qPrintable(logged);
  EXPECT_TRUE(logFiles().contains(QStringLiteral("ConferenceCall chromeURL:(null), error:")));
  for (int part : {1, 2}) {
    EXPECT_FALSE(logFiles().contains(token.section(QLatin1Char('.'), part, part)));
    EXPECT_FALSE(alice.output().contains(token.section(QLatin1Char('.'), part, part)));
  }

  // carol leaves: a notice in the group, not a second card.
  const QImage joined = settledShot();
  carolElsewhere(
      {QStringLiteral("--to-group"), kGroup, QStringLiteral("--conference-attendance"), QStringLiteral("2")});
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(
      testsupport::spinUntil([&] { return holdsGroupText(alice, QStringLiteral("alice"), kGroup, kLeft); }, 60000))
      << "carol's leaving did not reach alice's client";
  const QImage left = changedShot(joined, messages, QStringLiteral("smoke-conference-alice-left-notice.png"));
  EXPECT_EQ(greenLines(left, messages), greenLines(shown, messages)) << "the leave notice was drawn as a call card";
  EXPECT_EQ(launched(), line) << "the browser was asked again";
}

}  // namespace
