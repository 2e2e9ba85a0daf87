// The sync-password sheet on alice's keyed database: a wrong password hands the text to the
// presenter and keeps the sheet, a right one stores the key, posts one sync notification, runs
// its success once and closes the window; the field is emptied at once and the password never
// reaches the log file. The name input's limit, and the sheet rendered in two languages.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "EngineTestSupport.h"
#include "TestSupport.h"
#include "core/crypto/Digest.h"
#include "core/crypto/HashKey.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/DNMRLogManager.h"
#include "core/foundation/MiscUtil.h"
#include "core/foundation/NotificationNames.h"
#include "core/foundation/RollingFileSink.h"
#include "core/safebox/SafeBoxMessage.h"
#include "platform/NotificationCenter.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/safebox/EnterSafeBoxPasswordViewController.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace {

// Plain ASCII, so keyClicks can type it and the log search can look for exactly the same
// characters.
const QString kPassword = QStringLiteral("Sync-pass 9f81d2");
// A long run of one letter that ordinary log text will not contain, so finding it in the log can
// only mean the key was written there.
const QString kKey = QString(64, QLatin1Char('c'));
constexpr qint64 kHashId = 41;

// Joins the *.log files directly inside the folder in name order, without entering subfolders. A
// file that cannot be opened adds nothing, so an empty result can also mean that nothing was
// readable; the caller checks for that before it searches.
QString allLogText(const QString& folder) {
  QString text;
  for (const QString& name : QDir(folder).entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Name)) {
    QFile file(folder + QLatin1Char('/') + name);
    if (file.open(QIODevice::ReadOnly)) text += QString::fromUtf8(file.readAll());
  }
  return text;
}

class EnterSafeBoxPasswordTest : public enginetest::EngineTest {
 protected:
  // A fatal failure in the base SetUp only returns from that function, so it is checked here
  // before going on. The observer's lambda holds this fixture and must be removed before the
  // fixture is destroyed.
  void SetUp() override {
    EngineTest::SetUp();
    if (HasFatalFailure()) return;
    token = platform::NotificationCenter::defaultCenter().addObserver(
        foundation::kKeepSyncNotification, {}, nullptr,
        [this](const platform::Notification& n) { syncs.push_back(n.userInfo); });
  }
  // The observer goes first, so nothing posted during the teardown reaches syncs. The window is a
  // QPointer: if it has already been destroyed, data() is null and the delete does nothing. The
  // language is put back because the rendering test changes it for the whole process, and the
  // drain runs pending work while the engine is still up.
  void TearDown() override {
    platform::NotificationCenter::defaultCenter().removeObserver(token);
    delete window.data();
    BundleEx::setLanguage(QStringLiteral("en"));
    ASSERT_TRUE(testsupport::drain());
    EngineTest::TearDown();
  }
  // A type-1 sheet for a backup of kKey under kPassword, shown in a titled window.
  EnterSafeBoxPasswordViewController* showSheet(std::optional<qint64> lastCreateTime = std::nullopt) {
    auto* sheet = new EnterSafeBoxPasswordViewController;
    sheet->type = EnterSafeBoxPasswordViewController::kTypePassword;
    // The backup is a small JSON object encoded under the SHA-256 of the password, whereas
    // passwordHash below is its SHA-224. The two digests are not interchangeable: a backup encoded
    // under the other one would not open with the right password.
    sheet->encryptedKey =
        HashKey::encodeStr(MiscUtil::dictionaryToString(
                               QJsonObject{{"key", kKey}, {"hash_id", kHashId}, {"create_date", 1700000000000LL}}),
                           crypto::sha256(kPassword), HashKey::safeboxHashContentKey(), 2);
    sheet->passwordHash = crypto::sha224(kPassword);
    sheet->lastCreateTime = lastCreateTime;
    // The callbacks only record, so a test can tell one call from two and see exactly which text
    // the presenter was given.
    sheet->successCallback = [this] { ++successes; };
    sheet->wrongCallback = [this](const QString& text) { wrongTexts << text; };
    window = new CustomTittleWindowController(QString(""));
    window->setMinimumSize(EnterSafeBoxPasswordViewController::kMinWidth,
                           EnterSafeBoxPasswordViewController::kMinHeight);
    window->setContentViewController(sheet);
    window->show();
    // EXPECT rather than ASSERT, because ASSERT needs a function returning void and this one
    // returns the sheet.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
    return sheet;
  }
  // Reads the key on the database queue. The lambda fills a local by reference, so inDatabase has
  // to be finished before this returns; the result is null while no key is stored.
  HashKeyPtr storedKey() {
    HashKeyPtr key;
    DataBaseManager::instance().getDBQueue()->inDatabase(
        [&](database::Connection& db) { key = HashKey::getSafeboxHashKeyWithDataBase(db); });
    return key;
  }

  // Turns null by itself when the window is destroyed, so the tests can ask about a window that
  // may have closed and gone.
  QPointer<CustomTittleWindowController> window;
  platform::NotificationCenter::ObserverToken token = 0;
  std::vector<QVariantMap> syncs;
  QStringList wrongTexts;
  int successes = 0;
};

TEST_F(EnterSafeBoxPasswordTest, WrongThenRightPasswordAndNothingOfItInTheLog) {
  const QString logs = testsupport::freshDir(QStringLiteral("safebox-logs"));
  // Created before the sheet, so that both password attempts fall within the time being logged.
  auto logManager = DNMRLogManager::create(logs);
  ASSERT_TRUE(logManager);
  auto older = std::make_shared<SafeBoxMessage>();
  older->messageType = 0;
  older->text = QStringLiteral("{\"msg\":\"old\"}");
  older->keep_key = QStringLiteral("K-old");
  older->create_time_ms = 1000;
  // The copy loses its keep_key and create time, which makes it an item the server does not know
  // yet. It has to survive the cleanup that removes the older one.
  auto localOnly = older->copy();
  localOnly->keep_key = QString();
  localOnly->create_time_ms.reset();
  SafeBoxMessage::createModels({older, localOnly});

  // 1000 is the older item's create time, so that item lies on the limit and is still expected to
  // go.
  EnterSafeBoxPasswordViewController* sheet = showSheet(1000);
  ASSERT_TRUE(sheet->passwordTextField());
  EXPECT_FALSE(sheet->passwordTextField()->isHidden());
  EXPECT_TRUE(sheet->normalTextView()->isHidden());
  EXPECT_EQ(sheet->passwordTextField()->echoMode(), QLineEdit::Password);

  // Wrong: the presenter gets the text with code 2, the field is empty at once, nothing stored.
  QTest::keyClicks(sheet->passwordTextField(), QStringLiteral("not the one"));
  // The next check runs before the event loop turns again, so the field must be emptied inside the
  // click itself and not when the answer arrives.
  QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
  EXPECT_TRUE(sheet->passwordTextField()->text().isEmpty());
  // The answer comes later, through the event loop, hence the wait with a generous limit.
  ASSERT_TRUE(testsupport::spinUntil([&] { return !wrongTexts.isEmpty(); }, 20000));
  EXPECT_EQ(wrongTexts, QStringList{QStringLiteral("Incorrect password (error 2).")});
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(storedKey());
  EXPECT_TRUE(syncs.empty());

  // Right, with Enter: the key stored, the older synchronised item gone, one sync, one success.
  QTest::keyClicks(sheet->passwordTextField(), kPassword);
  QTest::keyClick(sheet->passwordTextField(), Qt::Key_Return);
  EXPECT_TRUE(sheet->passwordTextField()->text().isEmpty());
  ASSERT_TRUE(testsupport::spinUntil([&] { return successes > 0; }, 20000));
  // Waiting stops at the first success; draining then lets a second success or notification, if
  // one were queued, arrive before the counts are compared.
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(successes, 1);
  ASSERT_EQ(syncs.size(), 1u);
  EXPECT_EQ(syncs[0].value("D_NOTIFICATION_ACCOUNT_NAME").toString(), QStringLiteral("alice"));
  EXPECT_EQ(syncs[0].value("D_NOTIFICATION_KEEP_USERINFO_SYNC_ENABLE"), QVariant(true));
  // Closing may hide the window or destroy it, and either is accepted.
  EXPECT_TRUE(!window || !window->isVisible());
  const HashKeyPtr key = storedKey();
  ASSERT_TRUE(key);
  EXPECT_EQ(key->key, kKey);
  EXPECT_EQ(key->hashId, kHashId);
  const QList<SafeBoxMessagePtr> left = SafeBoxMessage::listAll();
  ASSERT_EQ(left.size(), 1);
  EXPECT_EQ(left[0]->identifier, localOnly->identifier);
  // The callback runs once only.
  sheet->onDecodeSuccess();
  EXPECT_EQ(successes, 1);

  // Without this wait the files could be read before the last lines arrive, and the search below
  // would pass without having seen them.
  ASSERT_TRUE(logManager->fileLogger()->waitUntilWritten(std::chrono::seconds(10)));
  const QString log = allLogText(logs);
  // An empty log would contain no secret either, so this keeps the loop below from passing for
  // nothing.
  EXPECT_FALSE(log.isEmpty());
  // The SHA-256 is searched for as well as the password, since that digest alone is enough to open
  // the backup.
  for (const QString& secret : {kPassword, QStringLiteral("not the one"), crypto::sha256(kPassword), kKey}) {
    EXPECT_FALSE(log.contains(secret)) << secret.toStdString();
  }
  logManager.reset();
}

TEST_F(EnterSafeBoxPasswordTest, NameInputStopsTypingAtFortyUnits) {
  // Built by hand because showSheet makes the password type, which shows the other input.
  auto* sheet = new EnterSafeBoxPasswordViewController;
  sheet->type = EnterSafeBoxPasswordViewController::kTypeNameInput;
  sheet->descriptionTitle = QStringLiteral("Rename");
  QStringList names;
  sheet->inputDoneCallback = [&](const QString& text) { names << text; };
  window = new CustomTittleWindowController(QString(""));
  window->setContentViewController(sheet);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  EXPECT_EQ(sheet->stringLabel()->text(), QStringLiteral("Rename"));
  EXPECT_TRUE(sheet->passwordTextField()->isHidden());
  IMTextView* view = sheet->normalTextView();
  ASSERT_FALSE(view->isHidden());
  view->setFocus();
  QTest::keyClicks(view, QString(45, QLatin1Char('n')));
  EXPECT_EQ(view->toPlainText().size(), 40);
  QTest::keyClick(view, Qt::Key_Backspace);
  QTest::keyClicks(view, QStringLiteral("xy"));
  // Of 45 typed letters 40 stay; Backspace leaves 39, so x fits as the 40th and y is refused. The
  // limit therefore follows the current length, not the number of keys pressed.
  EXPECT_EQ(view->toPlainText(), QString(39, QLatin1Char('n')) + QStringLiteral("x"));
  QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
  EXPECT_EQ(names, QStringList{view->toPlainText()});
}

TEST_F(EnterSafeBoxPasswordTest, RendersInTwoLanguages) {
  for (const char* code : {"en", "ja"}) {
    SCOPED_TRACE(code);
    // Set before the sheet is built, so its texts are looked up in this language. The window of
    // the previous round is deleted next; in the first round there is none.
    BundleEx::setLanguage(QString::fromLatin1(code));
    delete window.data();
    EnterSafeBoxPasswordViewController* sheet = showSheet();
    // The smallest allowed size is where a longer translation would first run out of room.
    window->resize(EnterSafeBoxPasswordViewController::kMinWidth, EnterSafeBoxPasswordViewController::kMinHeight);
    EXPECT_EQ(sheet->stringLabel()->text(),
              foundation::localized(QStringLiteral("Please enter sync password for Safe Box")));
    EXPECT_EQ(sheet->passwordTextField()->placeholderText(), foundation::localized(QStringLiteral("input_passwd")));
    EXPECT_TRUE(sheet->stringLabel()->isVisible());
    EXPECT_TRUE(sheet->passwordTextField()->isVisible());
    EXPECT_TRUE(sheet->confirmButton()->isVisible());
    // The title fits its label and sits above the box, the button below it.
    const QRect title = sheet->stringLabel()->geometry();
    EXPECT_GE(title.height(), sheet->stringLabel()->heightForWidth(title.width()));
    // geometry() is relative to the parent widget, so these comparisons mean something only while
    // the label, the box and the button share one parent.
    EXPECT_LT(title.bottom(), sheet->textFieldContentView()->geometry().top());
    EXPECT_LT(sheet->textFieldContentView()->geometry().bottom(), sheet->confirmButton()->geometry().top());
    EXPECT_FALSE(testsupport::saveSnapshot(window, QStringLiteral("safebox-password-%1").arg(code)).isEmpty());
  }
}

}  // namespace
