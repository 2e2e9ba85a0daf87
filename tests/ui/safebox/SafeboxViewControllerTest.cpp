// The safe-box window on alice's keyed database with items of every kind: the tabs (voice only
// under All), the search's two-character rule, Return and Esc, the empty view, row heights, the
// item menu per kind, opening, copying, saving several into a folder, selection mode with its
// bar, the services for forwarding and the servicer's reload hook, the notifications, and the
// window rendered filled, empty, selecting and with its add menu in two languages.
#include "SafeboxWindowFixture.h"

namespace {

using namespace safeboxwindowtest;

TEST_F(SafeboxViewControllerTest, TabsListTheirKindsAndVoiceOnlyUnderAll) {
  storeEveryKind();
  SafeboxViewController* view = show();
  EXPECT_EQ(kinds(view), (QList<int>{0, 2, 6, 8, 3, 0}));
  EXPECT_FALSE(view->emptyView()->isVisible());
  EXPECT_TRUE(view->sectionBottomLine(0)->isVisible());
  const struct {
    int tab;
    QList<int> kinds;
  } cases[] = {{1, {2}}, {2, {6}}, {3, {0, 0}}, {4, {8}}, {0, {0, 2, 6, 8, 3, 0}}};
  for (const auto& c : cases) {
    QTest::mouseClick(view->sectionButton(c.tab), Qt::LeftButton);
    ASSERT_TRUE(waitLoaded(view));
    EXPECT_EQ(view->sectionIndex(), c.tab);
    EXPECT_EQ(kinds(view), c.kinds) << c.tab;
    for (int i = 0; i < SafeboxViewController::kTabCount; ++i)
      EXPECT_EQ(view->sectionBottomLine(i)->isVisible(), i == c.tab) << c.tab << " " << i;
  }
  // The active tab again reads nothing.
  const int loads = view->loadCount();
  QTest::mouseClick(view->sectionButton(0), Qt::LeftButton);
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(view->loadCount(), loads);
}

TEST_F(SafeboxViewControllerTest, SearchStartsAtTwoCharactersAndKeysDoNothing) {
  storeEveryKind();
  SafeboxViewController* view = show();
  QLineEdit* field = view->searchTextField();
  const int loads = view->loadCount();
  type(field, "q");
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(view->loadCount(), loads);
  EXPECT_FALSE(view->searchMode());
  EXPECT_EQ(view->keepDatas().size(), 6);

  type(field, "qu");
  ASSERT_TRUE(waitLoaded(view));
  EXPECT_TRUE(view->searchMode());
  EXPECT_EQ(kinds(view), QList<int>{8});
  // Tabs keep the search.
  QTest::mouseClick(view->sectionButton(3), Qt::LeftButton);
  ASSERT_TRUE(waitLoaded(view));
  EXPECT_TRUE(kinds(view).isEmpty());
  EXPECT_TRUE(view->emptyView()->isVisible());
  QTest::mouseClick(view->sectionButton(0), Qt::LeftButton);
  ASSERT_TRUE(waitLoaded(view));
  EXPECT_EQ(kinds(view), QList<int>{8});

  // Return and Esc are swallowed: the text, the list and the window stay.
  QTest::keyClick(field, Qt::Key_Return);
  QTest::keyClick(field, Qt::Key_Escape);
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(field->text(), QStringLiteral("qu"));
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(kinds(view), QList<int>{8});

  type(field, "q");
  ASSERT_TRUE(waitLoaded(view));
  EXPECT_FALSE(view->searchMode());
  EXPECT_EQ(view->keepDatas().size(), 6);
  EXPECT_FALSE(view->emptyView()->isVisible());
}

TEST_F(SafeboxViewControllerTest, EmptyUntilOneItemArrivesWithTheUploadNotification) {
  SafeboxViewController* view = show();
  EXPECT_TRUE(view->keepDatas().isEmpty());
  EXPECT_TRUE(view->emptyView()->isVisible());
  testsupport::saveSnapshot(window, QStringLiteral("safebox-window-empty"));
  store(SafeBoxMessage::kKindText, {{"msg", "first"}}, 1);
  const int loads = view->loadCount();
  // Posted from another thread, as the servicer does.
  QThread* poster = QThread::create(
      [] { platform::NotificationCenter::defaultCenter().post(foundation::kKeepUploadFinishNotification); });
  poster->start();
  poster->wait();
  delete poster;
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->loadCount() > loads && !view->isLoading(); }));
  EXPECT_EQ(view->keepDatas().size(), 1);
  EXPECT_FALSE(view->emptyView()->isVisible());
}

TEST_F(SafeboxViewControllerTest, RowHeightsFollowTheKind) {
  storeEveryKind();
  SafeboxViewController* view = show();
  const int width = view->tableView()->viewport()->width();
  QList<int> heights;
  for (int row = 0; row < view->keepDatas().size(); ++row) heights << view->heightOfRow(row, width);
  const int shortText =
      SafeboxTableCellView::textViewActualNeedHeight(view->keepDatas()[0]->getMessageString(), width - 64) + 84;
  // The 40-line text needs far more than 200 and is cut: 284.
  EXPECT_EQ(heights, (QList<int>{shortText, 252, 252, 158, 158, 284}));
  EXPECT_EQ(view->tableView()->rowRect(5).height(), 284);

  // Scrolled to the end, the last row stands above the add button, which covers no row.
  view->tableView()->scrollToBottom();
  ASSERT_TRUE(testsupport::drain());
  const QRect last = view->tableView()->rowRect(5).translated(view->tableView()->viewport()->mapTo(view, QPoint()));
  EXPECT_LE(last.bottom(), view->uploadButtonView()->geometry().top());
  // In selection mode the add button is gone, and so is the room kept for it.
  view->onChoose(view->keepDatas()[0]);
  EXPECT_EQ(view->tableView()->model()->rowCount(), view->keepDatas().size());
  view->cancelSelectingMode();
}

TEST_F(SafeboxViewControllerTest, MenuEntriesPerKindAndWhatTheyDo) {
  storeEveryKind();
  SafeboxViewController* view = show();
  const QList<SafeBoxMessagePtr> items = view->keepDatas();
  const QStringList textMenu{"Choose", "item_msg_copy", "forward_btn", "item_msg_delete"};
  const QStringList mediaMenu{"Choose", "item_msg_download", "forward_btn", "item_msg_delete"};
  for (const SafeBoxMessagePtr& item : items) {
    QMenu* menu = view->itemMenu(item);
    EXPECT_EQ(menuKeys(menu), item->messageType == 0 ? textMenu : mediaMenu) << item->messageType.value_or(-1);
    delete menu;
  }

  // Copy puts the text on the clipboard.
  QMenu* menu = view->itemMenu(items[0]);
  menu->actions()[1]->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(), items[0]->getMessageString());
  delete menu;

  // Forward hands the one item to the service; its success shows the toast.
  menu = view->itemMenu(items[3]);
  menu->actions()[2]->trigger();
  delete menu;
  ASSERT_EQ(forwarded.size(), 1);
  ASSERT_EQ(forwarded[0].size(), 1);
  EXPECT_TRUE(forwarded[0][0]->isEqual(*items[3]));
  EXPECT_EQ(forwardParents[0], view);
  ASSERT_TRUE(forwardDone);
  EXPECT_TRUE(view->toasts().isEmpty());
  forwardDone();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !view->toasts().isEmpty(); }));
  EXPECT_TRUE(qobject_cast<ToastTipView*>(view->toasts()[0])
                  ->notifyLabel()
                  ->text()
                  .contains(BundleEx::localizedStringForKey("msg_file_sent")));

  // Choose enters selection mode.
  menu = view->itemMenu(items[1]);
  menu->actions()[0]->trigger();
  delete menu;
  EXPECT_TRUE(view->selectingMode());
}

TEST_F(SafeboxViewControllerTest, OpeningShowsPicturesAndVideosAndRevealsFiles) {
  storeEveryKind();
  SafeboxViewController* view = show();
  SafeboxTableView* list = view->tableView();
  const auto clickMedia = [&](int row) {
    list->scrollTo(list->model()->index(row, 0));
    ASSERT_TRUE(testsupport::drain());
    const QRect rect = list->rowRect(row);
    SafeboxTableCellView* cell = list->cellForRow(row);
    ASSERT_TRUE(cell);
    const QPoint point = row == 3 ? cell->contentRect(rect).center() : cell->photoRect(rect).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, point);
  };
  clickMedia(1);
  clickMedia(2);
  clickMedia(3);
  // A click on a text's link opens it.
  list->scrollTo(list->model()->index(0, 0));
  ASSERT_TRUE(testsupport::drain());
  SafeboxTableCellView* cell = list->cellForRow(0);
  ASSERT_TRUE(cell);
  const QRect content = cell->contentRect(list->rowRect(0));
  const QTextDocument* document = cell->textDocument(content.width());
  ASSERT_TRUE(document);
  const int inLinkAt = static_cast<int>(view->keepDatas()[0]->getMessageString().indexOf("https")) + 3;
  const QTextLine line = document->begin().layout()->lineForTextPosition(inLinkAt);
  ASSERT_TRUE(line.isValid());
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    content.topLeft() + QPoint(static_cast<int>(line.cursorToX(inLinkAt)),
                                               static_cast<int>(line.y() + line.height() / 2)));
  const QString keep = QFileInfo(DNMRMediaFileManager::getKeepFilePathByFileName("x")).absolutePath();
  EXPECT_EQ(opened,
            (QStringList{"open " + keep + "/keep_K6.jpg", "open " + keep + "/keep_K5.mp4",
                         "reveal " + keep + "/keep_K4_Quarterly report.pdf", "link https://example.com/agenda"}));
}

TEST_F(SafeboxViewControllerTest, SavingSeveralKeepsWhatTheFolderHolds) {
  storeEveryKind();
  // A second file under the same name, and one whose stored name is no bare name.
  keepFile("keep_K9_Quarterly report.pdf", "%PDF-1.4 second");
  store(SafeBoxMessage::kKindFile,
        {{"file_name", "Quarterly report.pdf"}, {"file_path", "keep_K9_Quarterly report.pdf"}}, 9);
  store(SafeBoxMessage::kKindFile, {{"file_name", "evil"}, {"file_path", "../../evil.txt"}}, 8);
  SafeboxViewController* view = show();
  const QString root = testsupport::freshDir(QStringLiteral("safebox-chosen"));
  chosenFolder = root + "/folder";
  ASSERT_TRUE(QDir().mkpath(chosenFolder));
  QFile existing(chosenFolder + "/keep_K4_Quarterly report.pdf");
  ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
  existing.write("mine");
  existing.close();

  QList<SafeBoxMessagePtr> files;
  for (const SafeBoxMessagePtr& item : view->keepDatas())
    if (item->messageType == SafeBoxMessage::kKindFile || item->messageType == SafeBoxMessage::kKindVoice)
      files << item;
  ASSERT_EQ(files.size(), 4);
  view->onSaveToDevice(files);
  ASSERT_TRUE(testsupport::spinUntil([&] { return !view->toasts().isEmpty(); }));
  EXPECT_EQ(panelTitles, QStringList{"Choose Directory"});
  EXPECT_TRUE(toastText(view, 0).contains("Saved Successfully"));
  QStringList names = QDir(chosenFolder).entryList(QDir::Files);
  names.sort();
  EXPECT_EQ(names, (QStringList{"keep_K4_Quarterly report (2).pdf", "keep_K4_Quarterly report.pdf",
                                "keep_K9_Quarterly report.pdf"}));
  QFile kept(chosenFolder + "/keep_K4_Quarterly report.pdf");
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), "mine");
  EXPECT_EQ(QDir(root).entryList(QDir::Files), QStringList());

  // One item: the save panel proposes its name without the ending, which comes back on the copy.
  panelTitles.clear();
  view->onSaveToDevice({files.first()});
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->toasts().size() == 2; }));
  EXPECT_EQ(panelTitles.size(), 1);
  EXPECT_TRUE(QFileInfo::exists(chosenFolder + "/picked.pdf"));
}

TEST_F(SafeboxViewControllerTest, SelectionBarWithNothingMarkedDoesNothing) {
  storeEveryKind();
  SafeboxViewController* view = show();
  view->onChoose(view->keepDatas()[0]);
  EXPECT_TRUE(view->selectingMode());
  EXPECT_TRUE(view->multiSelectView()->isVisible());
  EXPECT_FALSE(view->uploadButtonView()->isVisible());
  EXPECT_EQ(view->scrollViewBottomConstraint(), SafeboxViewController::kSelectBarHeight + 12);
  ASSERT_TRUE(testsupport::drain());
  testsupport::saveSnapshot(window, QStringLiteral("safebox-window-selecting"));

  QTest::mouseClick(view->multiSelectForwardButton(), Qt::LeftButton);
  QTest::mouseClick(view->multiSelectDownloadButton(), Qt::LeftButton);
  ASSERT_TRUE(testsupport::drain());
  EXPECT_TRUE(forwarded.isEmpty());
  EXPECT_TRUE(panelTitles.isEmpty());
  EXPECT_TRUE(view->selectingMode());

  // Marking by the check boxes, then forwarding the marked ones leaves selection mode.
  SafeboxTableView* list = view->tableView();
  for (int row : {1, 0}) {
    SafeboxTableCellView* cell = list->cellForRow(row);
    ASSERT_TRUE(cell);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell->selectButtonRect(list->rowRect(row)).center());
  }
  ASSERT_EQ(view->selectedItems().size(), 2);
  EXPECT_TRUE(view->selectedItems()[0]->isEqual(*view->keepDatas()[1]));
  QTest::mouseClick(view->multiSelectForwardButton(), Qt::LeftButton);
  ASSERT_EQ(forwarded.size(), 1);
  EXPECT_EQ(forwarded[0].size(), 2);
  EXPECT_FALSE(view->selectingMode());
  EXPECT_TRUE(view->selectedItems().isEmpty());
  EXPECT_FALSE(view->multiSelectView()->isVisible());
  EXPECT_TRUE(view->uploadButtonView()->isVisible());
  EXPECT_EQ(view->scrollViewBottomConstraint(), 0);
}

TEST_F(SafeboxViewControllerTest, ReloadHookAndDownloadNotification) {
  storeEveryKind();
  SafeboxViewController* view = show();
  // Showing set the servicer's hook for the login account; it reloads from any thread.
  ASSERT_EQ(reloadAccounts, QStringList{"alice"});
  ASSERT_TRUE(reloadHook);
  store(SafeBoxMessage::kKindText, {{"msg", "newest"}}, 20);
  const int loads = view->loadCount();
  QThread* caller = QThread::create([hook = reloadHook] { hook(); });
  caller->start();
  caller->wait();
  delete caller;
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->loadCount() > loads && !view->isLoading(); }));
  EXPECT_EQ(view->keepDatas().size(), 7);

  // A download notification for the item in the last row takes its new files; another
  // account's is ignored.
  const SafeBoxMessagePtr last = view->keepDatas().last()->copy();
  last->text = json({{"msg", "changed"}});
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  center.post(foundation::kKeepDownloadFinishNotification, {},
              {{safeboxtexts::kUserInfoMsg, QVariant::fromValue(last)}, {foundation::kNotifyAccountNameKey, "bob"}});
  ASSERT_TRUE(testsupport::drain());
  EXPECT_NE(view->keepDatas().last()->getMessageString(), QStringLiteral("changed"));
  center.post(foundation::kKeepDownloadFinishNotification, {},
              {{safeboxtexts::kUserInfoMsg, QVariant::fromValue(last)}, {foundation::kNotifyAccountNameKey, "alice"}});
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(view->keepDatas().last()->getMessageString(), QStringLiteral("changed"));
  EXPECT_EQ(view->loadCount(), loads + 1);

  // One for an item stored after that reload (paged in and fetched later) lists it.
  const SafeBoxMessagePtr later = store(SafeBoxMessage::kKindText, {{"msg", "arrived later"}}, 30);
  center.post(foundation::kKeepDownloadFinishNotification, {},
              {{safeboxtexts::kUserInfoMsg, QVariant::fromValue(later)}, {foundation::kNotifyAccountNameKey, "alice"}});
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->loadCount() > loads + 1 && !view->isLoading(); }));
  ASSERT_EQ(view->keepDatas().size(), 8);
  EXPECT_EQ(view->keepDatas().first()->getMessageString(), QStringLiteral("arrived later"));
}

TEST_F(SafeboxViewControllerTest, Renderings) {
  storeEveryKind();
  for (const QString& language : {QStringLiteral("en"), QStringLiteral("ja")}) {
    BundleEx::setLanguage(language);
    // Tall enough for every row.
    SafeboxViewController* view = show(640, 1380);
    // The thumbnails are read off the GUI thread.
    ASSERT_TRUE(testsupport::spinUntil([&] {
      SafeboxTableCellView* cell = view->tableView()->cellForRow(1);
      return cell && !cell->thumbnail().isNull();
    }));
    ASSERT_TRUE(testsupport::drain());
    testsupport::saveSnapshot(window, "safebox-window-" + language);
    view->onChoose(view->keepDatas()[0]);
    view->onSafeboxItemSelected(view->keepDatas()[1]);
    ASSERT_TRUE(testsupport::drain());
    testsupport::saveSnapshot(window, "safebox-window-selecting-" + language);
    view->cancelSelectingMode();
    view->onUploadButton();
    ASSERT_TRUE(view->selectMenuWindow());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->selectMenuWindow()));
    EXPECT_EQ(view->selectMenuViewController()->numberOfRowsInTableView(), 4);
    EXPECT_EQ(view->selectMenuWindow()->size(), QSize(416, 320));
    testsupport::saveSnapshot(view->selectMenuWindow(), "safebox-add-menu-" + language);
    // Photos asks for a file with the select prompt; cancelling leaves the menu open.
    view->menuSelectedIndexWithIndex(0);
    EXPECT_EQ(panelTitles.last(), "open " + BundleEx::localizedStringForKey("btn_select"));
    EXPECT_TRUE(view->selectMenuWindow() && view->selectMenuWindow()->isVisible());
    view->menuSelectedIndexWithIndex(3);
    ASSERT_TRUE(testsupport::spinUntil([&] { return !view->selectMenuWindow(); }));
    ASSERT_TRUE(view->textViewWindowController());
    EXPECT_TRUE(view->textViewWindowController()->isVisible());
    // Hiding the window drops the editor.
    window->hide();
    EXPECT_FALSE(view->textViewWindowController());
    delete window.data();
  }
}

TEST_F(SafeboxViewControllerTest, TheEditorStoresATextAndTheViewerShowsALongOne) {
  storeEveryKind();
  SafeboxViewController* view = show();
  view->onUploadButton();
  view->menuSelectedIndexWithIndex(3);
  ASSERT_TRUE(view->textViewWindowController());
  ASSERT_TRUE(view->textViewViewController());
  EXPECT_TRUE(view->textViewViewController()->isEditMode());
  // An empty text keeps the editor open; a text is stored and closes it.
  view->saveEditTextView(QString());
  EXPECT_TRUE(view->textViewWindowController()->isVisible());
  view->saveEditTextView(QStringLiteral("Typed into the safe box"));
  EXPECT_FALSE(view->textViewWindowController()->isVisible());
  ASSERT_TRUE(testsupport::spinUntil([] {
    for (const SafeBoxMessagePtr& item : SafeBoxMessage::listAll())
      if (item->getMessageString() == QStringLiteral("Typed into the safe box")) return true;
    return false;
  }));
  // It shows with the next reload, which the upload's end brings.
  platform::NotificationCenter::defaultCenter().post(foundation::kKeepUploadFinishNotification);
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->keepDatas().size() == 7 && !view->isLoading(); }));

  // The long text's expand button opens the read-only viewer with the whole text.
  SafeboxTableView* list = view->tableView();
  // The new item has no create time yet and comes last; the long text is before it.
  EXPECT_EQ(view->keepDatas().last()->getMessageString(), QStringLiteral("Typed into the safe box"));
  const int row = static_cast<int>(view->keepDatas().size()) - 2;
  ASSERT_TRUE(view->keepDatas()[row]->getMessageString().startsWith(QStringLiteral("Packing list")));
  list->scrollTo(list->model()->index(row, 0));
  ASSERT_TRUE(testsupport::drain());
  SafeboxTableCellView* cell = list->cellForRow(row);
  ASSERT_TRUE(cell && cell->expandShown(list->viewport()->width()));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell->expandButtonRect(list->rowRect(row)).center());
  ASSERT_TRUE(view->expandWindowController());
  EXPECT_TRUE(view->expandWindowController()->isVisible());
  EXPECT_EQ(view->expandWindowController()->titleStr(), BundleEx::localizedStringForKey("Text"));
  ASSERT_TRUE(view->expandViewController());
  EXPECT_FALSE(view->expandViewController()->isEditMode());
  EXPECT_EQ(view->expandViewController()->textView->toPlainText(), view->keepDatas()[row]->getMessageString());
  testsupport::saveSnapshot(view->expandWindowController(), QStringLiteral("safebox-text-viewer"));
}

}  // namespace
