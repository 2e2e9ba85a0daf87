/*
 * Swaps the safe-box controller's services and desktop calls for lambdas that write into the
 * fixture's members, which the tests read afterwards. Items go straight into the database, so a
 * test stores them first and then opens the window, which waits for its first load. Something
 * stored later is listed only after another reload. The replacements are set through static
 * setters and would outlive a test, so TearDown puts empty ones back.
 */
#pragma once
// The safe-box window's fixture: alice's keyed database with items of every kind, the window in a
// titled window, recorded services and panels.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QThread>

#include "EngineTestSupport.h"
#include "TestSupport.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/MiscUtil.h"
#include "core/foundation/NotificationNames.h"
#include "core/safebox/SafeBoxMessage.h"
#include "core/safebox/SafeBoxTexts.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/NotificationCenter.h"
#include "ui/foundation/BVSelectMenuViewController.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/ToastTipView.h"
#include "ui/safebox/SafeboxTableView.h"
#include "ui/safebox/SafeboxViewController.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace safeboxwindowtest {

inline QString json(const QJsonObject& object) {
  return MiscUtil::dictionaryToString(object);
}

// Reads the key held in the action's data, not the title on screen, so expected lists hold in any
// language. An action without data gives an empty string.
inline QStringList menuKeys(QMenu* menu) {
  QStringList keys;
  for (QAction* action : menu->actions()) keys << action->data().toString();
  return keys;
}

class SafeboxViewControllerTest : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it has to be checked
    // here before going on.
    if (HasFatalFailure()) return;
    SafeBoxMessage::setDownloadHook([](const QString&, const SafeBoxMessagePtr&) {});
    SafeboxViewController::Services services;
    services.forwardItems = [this](QWidget* parent, const QList<SafeBoxMessagePtr>& items,
                                   std::function<void()> succeeded) {
      forwardParents << parent;
      forwarded << items;
      // Kept, not called: a test can check that no toast shows yet and then report success itself.
      forwardDone = std::move(succeeded);
    };
    services.setSafeboxReload = [this](const QString& account, std::function<void()> reload) {
      reloadAccounts << account;
      reloadHook = std::move(reload);
    };
    SafeboxViewController::setServices(services);
    SafeboxViewController::Platform platform;
    platform.openFile = [this](const QString& path) { opened << "open " + path; };
    platform.revealFile = [this](const QUrl& file) { opened << "reveal " + file.toLocalFile(); };
    platform.openLink = [this](const QUrl& link) { opened << "link " + link.toString(); };
    platform.folderPanel = [this](QWidget*, const QString& title, std::function<void(const QString&)> chosen) {
      panelTitles << title;
      if (!chosenFolder.isEmpty()) chosen(chosenFolder);
    };
    platform.savePanel = [this](QWidget*, const QString& proposed, std::function<void(const QString&)> chosen) {
      panelTitles << "save " + proposed;
      // The path has no ending, so a test can see the controller add it: a PDF arrives as
      // picked.pdf.
      if (!chosenFolder.isEmpty()) chosen(chosenFolder + "/picked");
    };
    platform.openPanel = [this](QWidget*, const QStringList&, const QString& prompt,
                                std::function<void(const QString&)>, std::function<void()> cancelled) {
      panelTitles << "open " + prompt;
      // Cancels at once, before the panel call returns; the callback for a chosen file is never
      // used.
      cancelled();
    };
    SafeboxViewController::setPlatformForTesting(platform);
  }
  void TearDown() override {
    // The window goes first, while the recorders its callbacks write to are still in place, and
    // the drain lets queued work finish before the base class tears down. Deleting a null pointer
    // is harmless when no window was opened.
    delete window.data();
    testsupport::drain();
    SafeboxViewController::setServices({});
    SafeboxViewController::setPlatformForTesting({});
    SafeBoxMessage::setDownloadHook({});
    BundleEx::setLanguage(QStringLiteral("en"));
    EngineTest::TearDown();
  }

  // Creates the folder if needed and replaces a file of the same name.
  static QString keepFile(const QString& name, const QByteArray& data) {
    const QString path = DNMRMediaFileManager::getKeepFilePathByFileName(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
    return path;
  }
  // A synchronised item (create time and keep key "K<order>"), stored; a higher order is newer.
  SafeBoxMessagePtr store(int kind, const QJsonObject& info, int order) {
    // Each order is one hour: order 7 adds 25200000 ms and gives 1767250800000. The LL suffix
    // keeps the product in 64 bits.
    const qint64 createTime = 1767225600000LL + order * 3600000LL;
    auto made = std::make_shared<SafeBoxMessage>();
    made->messageType = kind;
    made->text = json(info);
    made->global_id = 0;
    made->server_time_ms = createTime;
    made->time_ms = createTime;
    made->sender = QStringLiteral("alice");
    made->isGroup = true;
    made->downloadStatus = SafeBoxMessage::kDownloadDone;
    made->create_time_ms = createTime;
    made->keep_key = QStringLiteral("K%1").arg(order);
    const auto queue = DataBaseManager::instance().getDBQueue();
    // EXPECT, since ASSERT cannot be used in a function that returns a value. A missing queue or
    // failed write fails the test, but the item is still returned.
    EXPECT_TRUE(queue && queue->inDatabase([&](database::Connection& db) { EXPECT_TRUE(made->createWithDB(db)); }));
    return made;
  }
  // One item of every kind, newest first: text, photo, video, file, voice, long text.
  void storeEveryKind() {
    QImage thumb(320, 200, QImage::Format_RGB32);
    thumb.fill(QColor(70, 140, 200));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    thumb.save(&buffer, "JPG");
    keepFile("keep_K6_thumb.jpg", jpeg);
    keepFile("keep_K6.jpg", jpeg);
    keepFile("keep_K4_Quarterly report.pdf", "%PDF-1.4 report");
    store(SafeBoxMessage::kKindText, {{"msg", "Meeting notes alpha: https://example.com/agenda"}}, 7);
    store(SafeBoxMessage::kKindImage,
          {{"image_path", "keep_K6.jpg"},
           {"thumb_path", "keep_K6_thumb.jpg"},
           {"image_width", 320},
           {"image_height", 200}},
          6);
    // The video and the voice item below only name their files; none are written here.
    store(SafeBoxMessage::kKindVideo,
          {{"video_path", "keep_K5.mp4"}, {"thumb_path", "keep_K5_thumb.jpg"}, {"video_duration", 83}}, 5);
    store(SafeBoxMessage::kKindFile,
          {{"file_name", "Quarterly report.pdf"}, {"file_path", "keep_K4_Quarterly report.pdf"}, {"file_size", 15}}, 4);
    store(SafeBoxMessage::kKindVoice, {{"voice_path", "keep_K3.aac"}}, 3);
    QStringList lines;
    // Forty lines exceed the text height a row allows, so this row is cut and offers the expand
    // button.
    for (int i = 0; i < 40; ++i) lines << QStringLiteral("Packing list line %1").arg(i);
    store(SafeBoxMessage::kKindText, {{"msg", lines.join("\n")}}, 2);
  }
  SafeboxViewController* show(int width = 640, int height = 720) {
    delete window.data();
    window = new CustomTittleWindowController(BundleEx::localizedStringForKey("Keep"));
    auto* view = new SafeboxViewController;
    view->resize(width, height);
    window->setContentViewController(view);
    window->resize(width, height + 40);
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_TRUE(waitLoaded(view));
    return view;
  }
  // Once the first load is done, the count alone proves nothing, so a new load must already be
  // running when this is called. For reloads asked for from another thread, compare loadCount()
  // with its earlier value instead.
  static bool waitLoaded(SafeboxViewController* view) {
    return testsupport::spinUntil([view] { return view->loadCount() > 0 && !view->isLoading(); }) &&
           testsupport::drain();
  }
  static QList<int> kinds(const SafeboxViewController* view) {
    QList<int> shown;
    for (const SafeBoxMessagePtr& item : view->keepDatas()) shown << item->messageType.value_or(-1);
    return shown;
  }
  // Replaces the whole text in one change, without key events; setting the same text again signals
  // nothing.
  static void type(QLineEdit* field, const QString& text) {
    field->setFocus();
    field->setText(text);
  }

  // Becomes null when a test deletes the window itself, so later deletes do no harm.
  QPointer<CustomTittleWindowController> window;
  // Grows in step with forwarded: the same index is the same call.
  QList<QWidget*> forwardParents;
  QList<QList<SafeBoxMessagePtr>> forwarded;
  std::function<void()> forwardDone;
  QStringList reloadAccounts;
  std::function<void()> reloadHook;
  QStringList opened;
  QStringList panelTitles;
  // While empty, the folder and save panels act as cancelled: the title is recorded and the
  // callback is not called.
  QString chosenFolder;
};

// A missing toast or another kind of widget gives an empty string, so the test's check fails
// instead of crashing.
inline QString toastText(const SafeboxViewController* view, int index) {
  const QList<QWidget*> toasts = view->toasts();
  auto* toast = index < toasts.size() ? qobject_cast<ToastTipView*>(toasts[index]) : nullptr;
  return toast ? toast->notifyLabel()->text() : QString();
}

}  // namespace safeboxwindowtest
