// Files dropped on the card window and the attachment actions, end to end on the emulator: the drop
// overlay while files are dragged over the window, dropped files uploaded to the card (with the
// progress overlay up meanwhile), the limit of ten and the kinds and sizes taken, dropped files of a
// new card kept in its form, removing behind its question, and opening: a picture in the gallery,
// a document saved where the user chooses through the account's real download servicer and shown in
// the file manager afterwards.
#include <QDragEnterEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QWindow>

#include "BoardCardViewControllerFixture.h"
#include "core/api/DomainConfig.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/filetransfer/DNMRIMDownloadFileServicer.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/DispatchQueue.h"
#include "ui/chat/IMDragView.h"
#include "ui/kanban/BoardCardViewTable.h"
#include "ui/kanban/BoardCardViewTexts.h"
#include "ui/kanban/CardFileDrop.h"
#include "ui/kanban/CardFileOpen.h"
#include "ui/shell/PopupAlertWindowController.h"

namespace {

using cardwindowtest::BoardCardViewControllerTest;

class CardFileDropTest : public BoardCardViewControllerTest {
 protected:
  // Until a hide the overlay queued now would have run: the main queue's delayed blocks run in
  // the order of their times.
  static bool pastHideDelay() {
    auto passed = std::make_shared<bool>(false);
    platform::DispatchQueue::main()->after(std::chrono::milliseconds(CardFileDrop::kHideDelayMs + 1),
                                           [passed] { *passed = true; });
    return testsupport::spinUntil([&] { return *passed; }, 5000);
  }
  void SetUp() override {
    // As the application does: alice's engine then runs her download servicer.
    filetransfer::DNMRIMDownloadFileServicer::install();
    BoardCardViewControllerTest::SetUp();
    if (HasFatalFailure()) return;
    const auto domains = api::DomainConfig::instance().s3V2DomainController();
    const QStringList hosts = emulator->hosts();
    ASSERT_TRUE(testsupport::spinUntil([&] { return domains->validDomains().size() == hosts.size(); }, 20000));
    domains->setValidDomains(hosts);
    ASSERT_TRUE(folder.isValid());
  }
  void TearDown() override {
    cardfileopen::setServices({});
    BoardCardView::videoDuration() = [](const QString& path) -> std::optional<qint64> {
      return DNMRMediaFileManager::durationFromURL(QUrl::fromLocalFile(path));
    };
    BoardCardViewControllerTest::TearDown();
  }

  QUrl file(const QString& name, const QByteArray& bytes) {
    QFile out(folder.filePath(name));
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    return QUrl::fromLocalFile(out.fileName());
  }
  QUrl picture(const QString& name, const char* format) {
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor(30, 120, 200));
    const QString path = folder.filePath(name);
    EXPECT_TRUE(image.save(path, format));
    return QUrl::fromLocalFile(path);
  }
  // A file of the size whose bytes are never written (a hole), so a large one costs no disk.
  QUrl sparse(const QString& name, qint64 size) {
    QFile out(folder.filePath(name));
    EXPECT_TRUE(out.open(QIODevice::WriteOnly) && out.resize(size));
    return QUrl::fromLocalFile(out.fileName());
  }

  BoardCardView* view() const { return controller->myView(); }
  IMDragView* overlay() const { return view()->dragView(); }
  void enter(QWidget* target, const QMimeData& mime, bool* accepted = nullptr) {
    QDragEnterEvent event(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    event.ignore();
    QApplication::sendEvent(target, &event);
    if (accepted) *accepted = event.isAccepted();
  }
  void leave(QWidget* target) {
    QDragLeaveEvent event;
    QApplication::sendEvent(target, &event);
  }
  // A drag that reaches the window over its content table and is dropped on the overlay it brings
  // up, as Qt hands the events of a drag on.
  void dropFiles(const QList<QUrl>& urls) {
    QMimeData mime;
    mime.setUrls(urls);
    enter(view()->leftTableView->viewport(), mime);
    ASSERT_TRUE(overlay() && overlay()->isVisible());
    leave(view()->leftTableView->viewport());
    enter(overlay(), mime);
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(overlay(), &drop);
  }
  // The file names on the service's card.
  QStringList serviceFiles() const {
    QStringList names;
    for (const QJsonValue& f : serviceCard().value("files").toArray())
      names << f.toObject().value("filename").toString();
    return names;
  }
  QStringList shownFiles() const {
    QStringList names;
    for (const CardAttachItemPtr& item : view()->attaches())
      if (item->cardFileData) names << std::static_pointer_cast<CardFileData>(item->cardFileData)->fileName;
    return names;
  }
  CardAttachItemPtr shownItem(const QString& name) const {
    for (const CardAttachItemPtr& item : view()->attaches())
      if (item->cardFileData && std::static_pointer_cast<CardFileData>(item->cardFileData)->fileName == name)
        return item;
    return nullptr;
  }

  QTemporaryDir folder;
};

TEST_F(CardFileDropTest, TheOverlayShowsForLocalFilesOnlyAndGoesAfterTheDragLeaves) {
  openCard();
  ASSERT_TRUE(testsupport::drainWithNetwork());
  ASSERT_TRUE(overlay());
  EXPECT_TRUE(overlay()->isHidden());
  EXPECT_EQ(overlay()->title(), foundation::localized(QStringLiteral("Drag files here to add")));

  // A text or a web address is refused, over the view and over its rows.
  for (const auto& fill : std::vector<std::function<void(QMimeData&)>>{
           [](QMimeData& m) { m.setText(QStringLiteral("words")); },
           [](QMimeData& m) { m.setUrls({QUrl(QStringLiteral("https://example.org/a.pdf"))}); }}) {
    QMimeData other;
    fill(other);
    bool accepted = true;
    enter(view(), other, &accepted);
    EXPECT_FALSE(accepted);
    enter(view()->leftTableView->viewport(), other);
    EXPECT_TRUE(overlay()->isHidden());
  }

  // Local files over the comment rows: the overlay covers the whole card view.
  QMimeData files;
  files.setUrls({file(QStringLiteral("notes.txt"), "n")});
  enter(view()->leftTableView->viewport(), files);
  ASSERT_TRUE(overlay()->isVisible());
  EXPECT_EQ(overlay()->geometry(), view()->rect());
  testsupport::saveSnapshot(window, QStringLiteral("CardWindow-drop-en"));
  bool accepted = false;
  enter(view(), files, &accepted);
  EXPECT_TRUE(accepted);
  // Moving onto the overlay keeps it; leaving the window hides it 0.2 s later, not at once.
  leave(view());
  enter(overlay(), files);
  ASSERT_TRUE(pastHideDelay());
  EXPECT_TRUE(overlay()->isVisible());
  leave(overlay());
  EXPECT_TRUE(overlay()->isVisible());
  EXPECT_TRUE(testsupport::spinUntil([&] { return overlay()->isHidden(); }, 2000));

  // Hidden windows watch no drags.
  window->hide();
  enter(view()->leftTableView->viewport(), files);
  EXPECT_TRUE(overlay()->isHidden());
}

TEST_F(CardFileDropTest, ADragHandedToTheWindowAsTheDesktopDoesEndsOnTheOverlay) {
  openCard();
  ASSERT_TRUE(testsupport::drainWithNetwork());
  QList<QVariant> sent;
  view()->uiHandler = [&](int code, const QVariant& value) {
    if (code == BoardCardUIEventAddFiles) sent << value;
  };
  QMimeData mime;
  mime.setUrls({file(QStringLiteral("notes.txt"), "n")});
  QWindow* handle = window->windowHandle();
  ASSERT_TRUE(handle);
  // Over the description editor, which takes drops of text itself.
  const QPoint at = view()->mainCell()->descTextView->mapTo(window, QPoint(30, 20));
  QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QGuiApplication::sendEvent(handle, &enter);
  EXPECT_TRUE(overlay()->isVisible());
  for (int step = 0; step < 3; ++step) {
    QDragMoveEvent move(at + QPoint(step, step), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QGuiApplication::sendEvent(handle, &move);
    EXPECT_TRUE(move.isAccepted()) << step;
  }
  QDropEvent drop(QPointF(at + QPoint(2, 2)), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QGuiApplication::sendEvent(handle, &drop);
  EXPECT_TRUE(drop.isAccepted());
  ASSERT_TRUE(testsupport::spinUntil([&] { return sent.size() == 1; }, 10000));
  EXPECT_TRUE(testsupport::spinUntil([&] { return overlay()->isHidden(); }, 2000));
  EXPECT_TRUE(view()->mainCell()->descTextView->toPlainText().isEmpty());
}

TEST_F(CardFileDropTest, DroppedFilesAreUploadedToTheCardWithTheProgressOverlayUp) {
  openCard();
  ASSERT_TRUE(testsupport::drainWithNetwork());
  bool sawProgress = false;
  const QUrl notes = file(QStringLiteral("notes.txt"), QByteArray("minutes of the launch meeting\n"));
  const QUrl photo = picture(QStringLiteral("hall.png"), "PNG");
  dropFiles({notes, photo});
  EXPECT_TRUE(overlay()->isHidden() || testsupport::spinUntil([&] { return overlay()->isHidden(); }, 2000));
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        sawProgress = sawProgress || view()->isLoading();
        return serviceFiles().size() == 2;
      },
      20000))
      << serviceFiles().join(", ").toStdString();
  EXPECT_TRUE(sawProgress) << "no progress overlay while the files went up";
  EXPECT_EQ(serviceFiles(), (QStringList{"notes.txt", "hall.png"}));
  // The card comes back with them, and the overlay is gone.
  ASSERT_TRUE(testsupport::spinUntil([&] { return shownFiles().size() == 2; }, 15000));
  EXPECT_EQ(shownFiles(), (QStringList{"notes.txt", "hall.png"}));
  EXPECT_TRUE(testsupport::spinUntil([&] { return !view()->isLoading(); }, 5000));
  const QJsonObject stored = serviceCard().value("files").toArray().at(0).toObject();
  EXPECT_EQ(stored.value("creatorId").toInteger(), me());
  ASSERT_TRUE(testsupport::drainWithNetwork());
  testsupport::saveSnapshot(window, QStringLiteral("CardWindow-dropped-en"));
}

TEST_F(CardFileDropTest, TheLimitKindsAndSizesDecideWhatADropTakes) {
  openCard();
  ASSERT_TRUE(testsupport::drainWithNetwork());
  testsupport::PostedNotifications alerts({foundation::kPopupNormalAlertNotification});
  QList<QVariant> sent;
  view()->uiHandler = [&](int code, const QVariant& value) {
    if (code == BoardCardUIEventAddFiles) sent << value;
  };
  QList<QUrl> eleven;
  for (int i = 0; i < 11; ++i) eleven << file(QStringLiteral("f%1.txt").arg(i), "x");
  // Eleven: the alert, nothing sent.
  dropFiles(eleven);
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(alerts.msgs, QStringList{foundation::localized(kanbancardview::kTooManyFiles)});
  EXPECT_TRUE(sent.isEmpty());
  // Ten go in one event.
  dropFiles(eleven.mid(0, 10));
  ASSERT_TRUE(testsupport::spinUntil([&] { return sent.size() == 1; }, 10000));
  EXPECT_EQ(sent.at(0).value<QList<CardAttachItemPtr>>().size(), 10);

  // A 301-second video and a file over 300 MiB are left out; a video of 300 s, a TIFF picture
  // (with its picture) and a 1 MB document are taken, the document with its location only.
  BoardCardView::videoDuration() = [](const QString& path) -> std::optional<qint64> {
    return path.endsWith(QStringLiteral("long.mp4")) ? 301 : 300;
  };
  const QUrl tiff = picture(QStringLiteral("scan.tiff"), "TIFF");
  const QList<QUrl> mixed{file(QStringLiteral("long.mp4"), QByteArray(64, 0)),
                          sparse(QStringLiteral("archive.zip"), qint64(BoardCardView::kMaxFileBytes) + 1),
                          file(QStringLiteral("short.mp4"), QByteArray(64, 0)), tiff,
                          sparse(QStringLiteral("report.pdf"), 1000000)};
  dropFiles(mixed);
  ASSERT_TRUE(testsupport::spinUntil([&] { return sent.size() == 2; }, 10000));
  QStringList taken;
  for (const CardAttachItemPtr& item : sent.at(1).value<QList<CardAttachItemPtr>>())
    taken << item->url().fileName() + (item->image.isNull() ? "" : " (picture)");
  EXPECT_EQ(taken, (QStringList{"short.mp4", "scan.tiff (picture)", "report.pdf"}));
  EXPECT_EQ(alerts.msgs.size(), 1);
}

TEST_F(CardFileDropTest, DropsOnANewCardStayInItsFormAndCountTowardTheLimit) {
  openWindow(std::nullopt);
  ASSERT_TRUE(testsupport::spinUntil([&] { return view()->kanban() && view()->canEdit(); }, 15000));
  testsupport::PostedNotifications posted(
      {foundation::kPopupNormalAlertNotification, foundation::kCardStyleFilesNotification});
  QList<QUrl> four, seven;
  for (int i = 0; i < 4; ++i) four << file(QStringLiteral("a%1.txt").arg(i), "a");
  for (int i = 0; i < 7; ++i) seven << file(QStringLiteral("b%1.txt").arg(i), "b");
  dropFiles(four);
  ASSERT_TRUE(testsupport::spinUntil([&] { return view()->getNeedUploadCount() == 4; }, 10000));
  EXPECT_EQ(posted.entries, QStringList{foundation::kCardStyleFilesNotification});
  EXPECT_EQ(posted.objects.at(0).value<QList<CardAttachItemPtr>>().size(), 4);
  // 4 + 7 is refused, 4 + 6 taken.
  dropFiles(seven);
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(view()->getNeedUploadCount(), 4);
  EXPECT_EQ(posted.entries.last(), foundation::kPopupNormalAlertNotification);
  dropFiles(seven.mid(0, 6));
  ASSERT_TRUE(testsupport::spinUntil([&] { return view()->getNeedUploadCount() == 10; }, 10000));

  // A pending file goes without a question.
  view()->onCardMainCellViewRemoveFile(view()->attaches().first());
  EXPECT_FALSE(alertUp());
  EXPECT_EQ(view()->getNeedUploadCount(), 9);
}

TEST_F(CardFileDropTest, AnArchivedCardTakesNoDrop) {
  openCard();
  controller->handleUIEvent(BoardCardUIEventArchive, QVariant());
  ASSERT_TRUE(testsupport::answerConfirm(controller, 0));
  ASSERT_TRUE(testsupport::spinUntil([&] { return controller->card() && !view()->canEdit(); }, 15000));
  QList<QVariant> sent;
  view()->uiHandler = [&](int code, const QVariant& value) {
    if (code == BoardCardUIEventAddFiles) sent << value;
  };
  QMimeData files;
  files.setUrls({file(QStringLiteral("notes.txt"), "n")});
  bool accepted = true;
  enter(view(), files, &accepted);
  EXPECT_FALSE(accepted);
  enter(view()->leftTableView->viewport(), files);
  EXPECT_TRUE(overlay()->isHidden());
  view()->dragViewFilePaths({QVariant::fromValue(files.urls().at(0))});
  ASSERT_TRUE(testsupport::drain());
  EXPECT_TRUE(sent.isEmpty());
}

TEST_F(CardFileDropTest, RemovingAStoredFileAsksFirstAndTheCoverGoesAtOnce) {
  openCard();
  dropFiles({picture(QStringLiteral("cover.png"), "PNG"), file(QStringLiteral("notes.txt"), "n")});
  ASSERT_TRUE(testsupport::spinUntil([&] { return shownFiles().size() == 2; }, 20000));
  const QString coverId = std::static_pointer_cast<CardFileData>(shownItem("cover.png")->cardFileData)->objectID;
  view()->setCardCover(coverId);
  ASSERT_TRUE(serviceCardBecomes([&](const QJsonObject& card) { return card.value("coverObject") == coverId; }));
  ASSERT_TRUE(testsupport::spinUntil([&] { return controller->card()->coverObjectID == coverId; }, 15000));

  // No: nothing changes.
  view()->onCardMainCellViewRemoveFile(shownItem("notes.txt"));
  EXPECT_EQ(upText(), localized(QStringLiteral("Are you sure you want to delete the file?")));
  testsupport::saveSnapshot(testsupport::openAlerts().value(0), QStringLiteral("CardWindow-remove-file-en"));
  ASSERT_TRUE(testsupport::answerConfirm(controller, 1));
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(serviceFiles().size(), 2);
  // Yes on the cover's picture: the cover is cleared before the service answers.
  view()->onCardMainCellViewRemoveFile(shownItem("cover.png"));
  ASSERT_TRUE(testsupport::answerConfirm(controller, 0));
  EXPECT_TRUE(view()->coverObjectId().isEmpty());
  ASSERT_TRUE(testsupport::spinUntil([&] { return serviceFiles() == QStringList{"notes.txt"}; }, 15000));
  ASSERT_TRUE(testsupport::spinUntil([&] { return shownFiles() == QStringList{"notes.txt"}; }, 15000));
}

TEST_F(CardFileDropTest, APictureOpensTheGalleryAndADocumentIsSavedThenShownInTheFileManager) {
  // alice's engine runs, and with it her download servicer.
  ASSERT_TRUE(startEngineUntilIdle(QStringLiteral("alice")));
  ASSERT_TRUE(DNMRIMSystem::defaultIMSystem().getDownloadFileServicerWithAccountName(QStringLiteral("alice")));
  openCard();
  dropFiles({file(QStringLiteral("report.pdf"), QByteArray("%PDF-1.4 the launch report")),
             picture(QStringLiteral("a.png"), "PNG"), picture(QStringLiteral("b.png"), "PNG")});
  ASSERT_TRUE(testsupport::spinUntil([&] { return shownFiles().size() == 3; }, 20000));
  ASSERT_TRUE(testsupport::drainWithNetwork());

  // The second picture: the gallery of the card's two pictures, at the second.
  view()->onCardMainCellViewFileClick(shownItem("b.png"));
  ASSERT_TRUE(controller->postGalleryViewController());
  EXPECT_EQ(controller->postGalleryViewController()->postFiles().size(), 2);
  EXPECT_EQ(controller->postGalleryViewController()->selectedIndex(), 1);
  controller->postGalleryWindowController()->closeWindow();

  // The document: the panel proposes its name without the extension; the chosen place gets it back.
  QStringList proposed, revealed;
  QString answer = folder.filePath(QStringLiteral("saved/launch"));
  QDir().mkpath(folder.filePath(QStringLiteral("saved")));
  cardfileopen::Services services;
  services.savePanel = [&](QWidget*, const QString& name, std::function<void(const QString&)> chosen) {
    proposed << name;
    chosen(answer);
  };
  services.revealFile = [&](const QUrl& url) { revealed << url.toLocalFile(); };
  cardfileopen::setServices(services);
  const CardFileDataPtr report = std::static_pointer_cast<CardFileData>(shownItem("report.pdf")->cardFileData);
  view()->onCardMainCellViewFileClick(shownItem("report.pdf"));
  const QString saved = folder.filePath(QStringLiteral("saved/launch.pdf"));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !report->localFilePath.isEmpty(); }, 20000));
  EXPECT_EQ(proposed, QStringList{"report"});
  EXPECT_EQ(QUrl(report->localFilePath).toLocalFile(), saved);
  QFile copy(saved);
  ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
  EXPECT_EQ(copy.readAll(), QByteArray("%PDF-1.4 the launch report"));
  EXPECT_FALSE(view()->isLoading());
  EXPECT_TRUE(revealed.isEmpty());

  // Again: the saved copy is shown in the file manager, nothing is asked.
  view()->onCardMainCellViewFileClick(shownItem("report.pdf"));
  ASSERT_TRUE(testsupport::spinUntil([&] { return revealed.size() == 1; }, 5000));
  EXPECT_EQ(revealed.at(0), saved);
  EXPECT_EQ(proposed.size(), 1);
  // Once the copy is gone, the panel comes again.
  ASSERT_TRUE(QFile::remove(saved));
  view()->onCardMainCellViewFileClick(shownItem("report.pdf"));
  ASSERT_TRUE(testsupport::spinUntil([&] { return proposed.size() == 2; }, 5000));
  ASSERT_TRUE(testsupport::drainWithNetwork());
}

}  // namespace
