/*
 * Pins down which features are switched on for an edition (the language set) and a deployment (the
 * domain). Most checks build a FeatureControl directly from the two names with makeForEdition(),
 * which needs no global state. The others go through the bundle configuration, which is global to
 * the process and has to be put back afterwards. The shared instance() is fixed at its first call,
 * so it is examined in a child process that prepares the bundle beforehand.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <vector>

#include "TestSupport.h"
#include "core/shell/FeatureControl.h"
#include "platform/Bundle.h"

// The edition decides five of the tabulated switches and the deployment alone decides the sixth.
// "Tessalorne" with "Prod" turns the board, socket and member-removal switches on, album and
// custom stickers off, and leaves the new fetch off; changing only the domain to "ST" turns that
// last one on.
TEST(FeatureControl, SwitchesOfEachEditionAndDeployment) {
  struct Case {
    const char* language;
    const char* domain;
    bool board, wsSocket, album, customSticker, removeMember, newFetch;
  };
  const Case cases[] = {
      {"", "Prod", false, false, true, true, false, false},
      {"Tessalorne", "ST", true, true, false, false, true, true},
      {"Tessalorne", "Prod", true, true, false, false, true, false},
      {"", "ST", false, false, true, true, false, true},
      {"tessalorne", "st", false, false, true, true, false, false},  // exact, case-sensitive names
  };
  for (const Case& c : cases) {
    // Names the row in a failure message, as the checks in the loop share the same source lines.
    SCOPED_TRACE(std::string(c.language) + "/" + c.domain);
    const FeatureControl f = FeatureControl::makeForEdition(QString::fromUtf8(c.language), QString::fromUtf8(c.domain));
    EXPECT_EQ(f.disableBoard(), c.board);
    EXPECT_EQ(f.disableWSSocket(), c.wsSocket);
    EXPECT_EQ(f.supportAlbum(), c.album);
    EXPECT_EQ(f.supportCustomSticker(), c.customSticker);
    EXPECT_EQ(f.showRmoveMemberInCard(), c.removeMember);
    EXPECT_EQ(f.enableNewGetMessage(), c.newFetch);
    // The same in every build.
    EXPECT_TRUE(f.disableDraftSync());
    EXPECT_TRUE(f.showNeedDecodeMsg());
    EXPECT_FALSE(f.showDeleteMsg());
    EXPECT_FALSE(f.disableSB());
    EXPECT_FALSE(f.showMomment());
  }
}

// Reads the edition under two configurations in turn: the ordinary one, which yields an empty
// name, and one that sets LANGUAGE_SET.
TEST(FeatureControl, EditionComesFromTheBundleConfiguration) {
  const QString dir = testsupport::freshDir(QStringLiteral("edition"));
  QFile file(dir + QStringLiteral("/bundle.json"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(R"({"CFBundleIdentifier": "com.dunmar.test", "LANGUAGE_SET": "Tessalorne"})");
  // The content must be on disk before the override further down reads the file.
  file.close();

  ASSERT_TRUE(platform::Bundle::overrideConfigurationFile(QString()));
  EXPECT_EQ(FeatureControl::bv_languageSET(), QString(QLatin1String("")));
  // A null and an empty QString compare equal, so the line above would accept either; this one
  // requires the non-null form.
  EXPECT_FALSE(FeatureControl::bv_languageSET().isNull());
  EXPECT_FALSE(FeatureControl::isTessalorne());

  ASSERT_TRUE(platform::Bundle::overrideConfigurationFile(file.fileName()));
  EXPECT_TRUE(FeatureControl::isTessalorne());
  // The override belongs to the whole process, so leaving it set would give later tests the
  // Tessalorne edition.
  ASSERT_TRUE(platform::Bundle::overrideConfigurationFile(QString()));
}

// Every switch of both editions, including those nothing reads yet: only the named ones differ
// from "off".
TEST(FeatureControl, EverySwitchOfBothEditions) {
  // Flattens the switches into a vector whose positions must match the column heading and both
  // expected lists. A new switch has to be added in all of these places: vectors of different
  // length compare unequal, but a switch left out here is not checked at all.
  const auto switches = [](const FeatureControl& f) {
    return std::vector<bool>{f.disableQAndA(),
                             f.showGroupPrivateChat(),
                             f.disableMarketing(),
                             f.disableICloud(),
                             f.disableSB(),
                             f.disablePhoneSearch(),
                             f.disableEditMessage(),
                             f.disableDeleteForAll(),
                             f.disableReadToDelete(),
                             f.disableGroupCall(),
                             f.disableBoard(),
                             f.showDeleteMsg(),
                             f.showNeedDecodeMsg(),
                             f.showMomment(),
                             f.mommentCommentOnlyFirend(),
                             f.disableDraftSync(),
                             f.disableBusinessAccount(),
                             f.disableRemindOthers(),
                             f.disableReminder(),
                             f.disableWSSocket(),
                             f.showRmoveMemberInCard(),
                             f.supportAlbum(),
                             f.supportCustomSticker(),
                             f.enableNewGetMessage()};
  };
  //                                  QA  GPC Mkt iCl SB  Ph  Ed  DfA RtD GC  Brd DM  ND  Mo  MoF DS  BA  RO  Rem WS RmM
  //                                  Alb CSt New
  const std::vector<bool> branded = {false, false, false, false, false, false, false, false,
                                     false, false, true,  false, true,  false, false, true,
                                     false, false, false, true,  true,  false, false, false};
  // Counting from 0, both editions have positions 12 and 15 on. The branded list adds 10, 19 and
  // 20, while this one adds 21 and 22.
  const std::vector<bool> other = {false, false, false, false, false, false, false, false, false, false, false, false,
                                   true,  false, false, true,  false, false, false, false, false, true,  true,  false};
  // The edition's name is also passed as the domain here, and the last switch stays off because
  // only "ST" turns it on.
  EXPECT_EQ(switches(FeatureControl::makeForEdition(QStringLiteral("Tessalorne"), QStringLiteral("Tessalorne"))),
            branded);
  EXPECT_EQ(switches(FeatureControl::makeForEdition(QString(), QString())), other);
  // Only the staging deployment turns the newer fetch on, whatever the edition.
  for (const char* domain : {"Prod", "Ostrel", "Tessalorne", "", "UAT"}) {
    SCOPED_TRACE(domain);
    EXPECT_FALSE(FeatureControl::makeForEdition(QString(), QString::fromLatin1(domain)).enableNewGetMessage());
  }
}

// The process-wide holder takes the bundle's edition and deployment when it is first asked for
// and keeps them: a child process, so that no other test made it first.
TEST(FeatureControl, InstanceIsFixedFromTheBundleAtFirstUse) {
  const QString path = testsupport::writeFreshFile(
      QStringLiteral("branded"), QStringLiteral("bundle.json"),
      R"({"CFBundleIdentifier": "com.dunmar.test", "LANGUAGE_SET": "Tessalorne", "DOMAIN_SET": "ST"})");
  ASSERT_FALSE(path.isNull());
  // The filter has to match the suite name of the child test below, and the variable the name it
  // reads; without the path the child skips itself.
  testsupport::runChildTest(QStringLiteral("FeatureControlChild.*"),
                            {{QStringLiteral("DNMR_FEATURE_CHILD_BUNDLE"), path}});
}

TEST(FeatureControlChild, BrandedStagingBuild) {
  const QString path = qEnvironmentVariable("DNMR_FEATURE_CHILD_BUNDLE");
  // In an ordinary run of the whole test program the variable is not set, so this test leaves the
  // bundle and the shared instance alone.
  if (path.isEmpty()) GTEST_SKIP() << "runs as the child of InstanceIsFixedFromTheBundleAtFirstUse";
  // Has to come before the first instance() call, which is the moment the switches are taken from
  // the bundle.
  ASSERT_TRUE(platform::Bundle::overrideConfigurationFile(path));
  const FeatureControl& first = FeatureControl::instance();
  EXPECT_TRUE(first.disableBoard());
  EXPECT_TRUE(first.disableWSSocket());
  EXPECT_TRUE(first.showRmoveMemberInCard());
  EXPECT_FALSE(first.supportAlbum());
  EXPECT_FALSE(first.supportCustomSticker());
  EXPECT_TRUE(first.enableNewGetMessage());

  // A later change of the bundle changes the edition's name, never the switches.
  ASSERT_TRUE(platform::Bundle::overrideConfigurationFile(QString()));
  // isTessalorne() looks at the bundle again on every call, whereas the instance keeps what it
  // read. After such a change the two may disagree.
  EXPECT_FALSE(FeatureControl::isTessalorne());
  EXPECT_EQ(&FeatureControl::instance(), &first);
  EXPECT_TRUE(FeatureControl::instance().disableBoard());
  EXPECT_TRUE(FeatureControl::instance().enableNewGetMessage());
}
