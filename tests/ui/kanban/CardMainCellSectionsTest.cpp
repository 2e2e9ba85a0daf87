// The detail cell's value sections against alice's signed-in account: the due date's states and
// buttons, the label rows, the assignees, the attachment tiles with their menu and rename window,
// the calendar entry through a stand-in desktop opener, and renderings in English and Japanese.
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "BoardCardViewTestSupport.h"
#include "EngineTestSupport.h"
#include "KanbanTestCards.h"
#include "PostedNotifications.h"
#include "TestSupport.h"
#include "core/calendarevents/CalendarEventFile.h"
#include "core/calendarevents/EventKitManager.h"
#include "core/calendarevents/EventTable.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "core/kanban/BoardCardModel.h"
#include "ui/foundation/DisableStyleView.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/kanban/CardMainCellSections.h"
#include "ui/kanban/CardMainCellStrips.h"
#include "ui/kanban/CardMainCellView.h"
#include "ui/safebox/EnterSafeBoxPasswordViewController.h"

namespace {

using Attach = std::shared_ptr<posts::PostCreateAttachItem>;

// Stands in for the card view behind the cell and records what the cell reports, so a test can
// compare it afterwards. Only getCurrentPostCreateAttaches feeds data back. The overrides with
// empty bodies take calls that the tests of this fixture do not look at.
struct Delegate : CardMainCellViewDelegate {
  // What the cell is given when it asks for the current attachments. A test changes this list
  // directly, and the cell hears nothing of it, which lets a tile outlive its attachment.
  QList<Attach> attaches;
  // Button and cover calls in the order they came. A cover call carries its id, as in
  // "cover:obj-other", so one list comparison checks order, number and argument together.
  QStringList calls;
  QList<Attach> clicked;
  QList<Attach> removed;
  // May hold null pointers: confirming a rename on an attachment without a record is still
  // reported, with no file.
  QList<CardFileDataPtr> renamed;
  void onCardMainCellViewTagContentViewClick(CardMainCellView*) override { calls << QStringLiteral("tags"); }
  void onCardMainCellViewDuedateEditClick(CardMainCellView*) override { calls << QStringLiteral("dueEdit"); }
  void onCardMainCellViewDuedateDeleteClick(CardMainCellView*) override { calls << QStringLiteral("dueDelete"); }
  void onCardMainCellViewFileClick(const Attach& item) override { clicked << item; }
  void onCardMainCellViewRemoveFile(const Attach& item) override { removed << item; }
  void onCardMainCellViewRenameFile(const CardFileDataPtr& file) override { renamed << file; }
  QList<Attach> getCurrentPostCreateAttaches(CardMainCellView*) override { return attaches; }
  void setCardCover(const QString& id) override { calls << QStringLiteral("cover:") + id; }
  void removeCardCover() override { calls << QStringLiteral("uncover"); }
  void checkDraft(const QString&, const QString&) override {}
  void checklistDidchange(const CardTodoPtr&, bool) override {}
  void deleteTodo(const CardTodoPtr&) override {}
  void createNewTodo(const QString&) override {}
  void editTodo(const CardTodoPtr&, const QString&) override {}
  void setTodoPosition(const CardTodoPtr&, double) override {}
  void textViewReachLimit(QWidget*) override {}
};

// An attachment that has a record but no image, so whatever treats it as a picture can go only by
// its name or its record.
Attach stored(const QString& objectID, const QString& name) {
  auto item = std::make_shared<posts::PostCreateAttachItem>();
  CardFileDataPtr file = kanbantest::file(objectID, name);
  item->fileName = name;
  item->cardFileData = file;
  return item;
}

// The opposite of stored(): an image and no cardFileData, like a picture that has not been
// uploaded. Having no object id, it is identified as a cover through its image.
Attach localPicture(const QColor& color) {
  auto item = std::make_shared<posts::PostCreateAttachItem>();
  item->image = QImage(64, 48, QImage::Format_RGB32);
  item->image.fill(color);
  item->fileName = QStringLiteral("photo.jpg");
  return item;
}

// Null for an attachment without a record, such as one from localPicture(). The cast is unchecked,
// so cardFileData must really hold a CardFileData.
CardFileDataPtr recordOf(const Attach& item) {
  return std::static_pointer_cast<CardFileData>(item->cardFileData);
}

// A null menu gives an empty list, so a comparison with expected entries fails cleanly instead of
// crashing.
QStringList entries(QMenu* menu) {
  QStringList out;
  if (menu)
    for (QAction* action : menu->actions()) out << action->text();
  return out;
}

// Runs the first entry with this text without showing the menu. The menu must not be null. A
// missing entry fails the test but does not stop it.
void trigger(QMenu* menu, const QString& text) {
  for (QAction* action : menu->actions())
    if (action->text() == text) return action->trigger();
  ADD_FAILURE() << "no menu entry " << text.toStdString();
}

class CardMainCellSectionsTest : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so this one has to stop
    // by itself before it builds a cell on a half-made engine.
    if (HasFatalFailure()) return;
    cell = std::make_unique<CardMainCellView>();
    cell->delegate = &delegate;
    cell->setStackViewWidth(520);
  }
  // The order matters: the delegate is detached first so that nothing is reported during
  // destruction, then the cell goes, then the work it left queued runs while the engine is still
  // there. The cell is null here if SetUp stopped early.
  void TearDown() override {
    if (cell) cell->delegate = nullptr;
    cell.reset();
    EXPECT_TRUE(testsupport::drain());
    EngineTest::TearDown();
  }
  // Sets the card up as the card view does: edit mode with a card, editable unless told.
  void setUp(bool canEdit = true, bool editMode = true, const QString& cover = {}) {
    cell->setKanbanCanEdit(canEdit);
    cell->setEditMode(editMode);
    if (editMode) cell->setCardData(kanbantest::card(QStringLiteral("Plan"), 5001));
    // Comes after the mode and the rights. Tests that need tiles fill delegate.attaches before
    // calling setUp, and a later change of list, mode or rights is followed by another
    // setupWithCard before the new tiles are checked.
    cell->setupWithCard(QStringLiteral("Plan"), QString(), 0, 0, false, {}, cover, {});
  }
  // Needed before any isVisible() check that expects true, because Qt reports a child as not
  // visible while its window is hidden. Mouse clicks need the shown window too.
  void show() {
    cell->resize(552, cell->sizeHint().height());
    cell->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(cell.get()));
  }
  CardMainCellSections* sections() const { return cell->sections(); }

  // Declared before the cell so that it is destroyed after it; the cell holds only a plain pointer
  // to it.
  Delegate delegate;
  std::unique_ptr<CardMainCellView> cell;
};

TEST_F(CardMainCellSectionsTest, DueDateShowsItsStateAndItsButtonsReachTheDelegate) {
  setUp();
  show();
  const QString overdue = foundation::localized(QStringLiteral("Overdue"));
  struct Case {
    const char* name;
    // Milliseconds since the epoch. No value, 0 and 999 all count as no due date, since 999 ms is
    // not yet one whole second.
    std::optional<qint64> expire;
    bool shown;
    bool overdue;
  };
  // The last case must be one that shows the row: the clicks after the loop need its buttons on
  // screen.
  const std::vector<Case> cases = {
      {"none", std::nullopt, false, false},
      {"zero", 0, false, false},
      {"below a second", 999, false, false},
      {"a minute ago", kanbantest::dueIn(-60), true, true},
      {"tomorrow", kanbantest::dueIn(86400), true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cell->setExpire(c.expire);
    EXPECT_EQ(cell->dueDateContentView->isVisible(), c.shown);
    if (!c.shown) continue;
    const QString text = cell->dueDateLabel->text();
    // Compared with the flag rather than just expected true, so an "Overdue" prefix on a date
    // still to come fails as well.
    EXPECT_EQ(text.startsWith(overdue + QLatin1Char(' ')), c.overdue) << text.toStdString();
    // fromMSecsSinceEpoch gives local time, so the label is expected in the time zone of the
    // machine and not in UTC.
    EXPECT_TRUE(text.endsWith(QDateTime::fromMSecsSinceEpoch(*c.expire).toString(QStringLiteral("yyyy/MM/dd HH:mm"))));
    EXPECT_EQ(cell->dueDateLabel->palette().color(QPalette::WindowText),
              StyleUtil::colorWithHex(c.overdue ? QStringLiteral("ff0000") : QStringLiteral("03071A")));
    // An invalid colour goes in for a date that is not overdue, so the expected icon is the one
    // drawn without the red tint.
    const QColor tint = c.overdue ? StyleUtil::colorWithHex(QStringLiteral("ff0000")) : QColor();
    EXPECT_EQ(sections()->dueDateImgView->pixmap().toImage(),
              StyleUtil::getPixmapByName(QStringLiteral("icon_sign_expire_outlined"), 16, tint).toImage());
  }
  QTest::mouseClick(sections()->dueDateEditBtn, Qt::LeftButton);
  QTest::mouseClick(sections()->dueDateCloseBtn, Qt::LeftButton);
  EXPECT_EQ(delegate.calls, QStringList({QStringLiteral("dueEdit"), QStringLiteral("dueDelete")}));

  // The calendar button is as wide as its title and 16 more.
  const QPushButton* calendar = sections()->addToCalendarButton;
  EXPECT_EQ(calendar->text(), QStringLiteral("Add to Calendar"));
  EXPECT_EQ(calendar->width(), QFontMetrics(calendar->font()).horizontalAdvance(calendar->text()) + 16);
}

// With 4 of spacing a chip of 100 counts 104: four take 416 and a fifth would make 520, past the
// limit, which lies between 488 and 492. Ten chips therefore stand in rows of 4, 4 and 2, the
// first row 24 high and each further one 28.
TEST_F(CardMainCellSectionsTest, LabelRowsWrapPastTheRowWidthAndTheButtonOpensTheEditor) {
  // Ten chips of 100 wrap after the fourth and the eighth: 24 + 28 + 28, the section 112.
  EXPECT_EQ(CardMainCellTagStrip::rowsHeight(QList<double>(10, 100)), 80);
  EXPECT_EQ(CardMainCellTagStrip::rowsHeight(QList<double>(1, 100)), 24);
  // Each chip counts with the spacing after it: 4 × (118 + 4) = 488 fits, 4 × (119 + 4) = 492 not.
  EXPECT_EQ(CardMainCellTagStrip::rowsHeight(QList<double>(4, 118)), 24);
  // One unit more per chip pushes the fourth to a second row: 24 + 28 = 52.
  EXPECT_EQ(CardMainCellTagStrip::rowsHeight(QList<double>(4, 119)), 52);

  setUp();
  show();
  EXPECT_FALSE(cell->tagContentView->isVisible());
  cell->setTags({kanbantest::tag(QStringLiteral("Release"), 4)});
  EXPECT_TRUE(cell->tagContentView->isVisible());
  // One row of 24 and the 32 the section adds around its rows.
  EXPECT_EQ(sections()->tagContentViewHeight(), 56);
  EXPECT_EQ(cell->tagContentView->height(), 56);

  QList<BoardTagPtr> many;
  for (int i = 0; i < 10; ++i) many << kanbantest::tag(QStringLiteral("Label number %1").arg(i), i + 1);
  cell->setTags(many);
  const QList<QRectF>& rects = sections()->tagCollectionView->chipRects();
  ASSERT_EQ(rects.size(), 10);
  QList<double> widths;
  // Chip widths depend on the text and the font, so the expected height is worked out from the
  // measured widths instead of being a fixed number.
  for (const BoardTagPtr& tag : many) widths << BoardTagCollectionViewItem::getCellWidth(*tag, true);
  const int rows = CardMainCellTagStrip::rowsHeight(widths);
  // Makes sure the labels really wrap on this machine; with a single row the check of the row
  // starts below would prove nothing.
  EXPECT_GT(rows, 24);
  EXPECT_EQ(sections()->tagContentViewHeight(), rows + 32);
  // Chips stay inside the rows counted, each row starting at the left edge.
  EXPECT_EQ(rects.last().bottom(), rows);
  for (int i = 1; i < rects.size(); ++i) {
    // A chip lower than the one before it begins a new row; otherwise it stands 4 to the right of
    // its neighbour.
    if (rects[i].top() > rects[i - 1].top()) {
      EXPECT_EQ(rects[i].left(), 0);
    } else {
      EXPECT_EQ(rects[i].left(), rects[i - 1].right() + 4);
    }
  }

  QTest::mouseClick(cell->tagContentViewBtn, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(delegate.calls, QStringList({QStringLiteral("tags")}));
  cell->setTags({});
  EXPECT_FALSE(cell->tagContentView->isVisible());
}

TEST_F(CardMainCellSectionsTest, AssigneesShowOneRoundItemEachWithTheirNameAsTooltip) {
  setUp();
  show();
  EXPECT_FALSE(cell->delegateContentView->isVisible());
  cell->setDelegateContacts({kanbantest::person(QStringLiteral("bob"), QStringLiteral("Bob Brown")),
                             kanbantest::person(QStringLiteral("carol"), QStringLiteral("Carol Chen"))});
  EXPECT_TRUE(cell->delegateContentView->isVisible());
  const QList<CardMemberViewItem>& items = sections()->delegateCollectionView->items();
  ASSERT_EQ(items.size(), 2);
  EXPECT_EQ(items[0].tooltip(), QStringLiteral("Bob Brown"));
  EXPECT_EQ(items[1].tooltip(), QStringLiteral("Carol Chen"));
  EXPECT_EQ(items[0].size(), 28);
  EXPECT_TRUE(items[0].showsInitials());
  // The first item is 28 wide, so x = 40 lies beyond it and hits the second, index 1.
  EXPECT_EQ(sections()->delegateCollectionView->itemAt(QPoint(40, 10)), 1);
  cell->setDelegateContacts({});
  EXPECT_FALSE(cell->delegateContentView->isVisible());
}

TEST_F(CardMainCellSectionsTest, TilesReportClicksAndRemovalsOfTheirAttachment) {
  delegate.attaches = {stored(QStringLiteral("obj-a"), QStringLiteral("a.pdf")),
                       stored(QStringLiteral("obj-b"), QStringLiteral("b.png"))};
  setUp();
  show();
  ASSERT_EQ(sections()->tiles().size(), 2);
  // A plain pointer, good only until the tiles are built again. After the later setupWithCard the
  // test fetches the tile anew.
  PostAttachCollectionViewItem* second = sections()->tiles()[1];
  EXPECT_TRUE(second->enabelClick());
  EXPECT_TRUE(second->showSmallRemove());
  QTest::mouseClick(second, Qt::LeftButton);
  ASSERT_EQ(delegate.clicked.size(), 1);
  // Compares the shared pointers: the delegate must get the very attachment from its list, not an
  // equal copy.
  EXPECT_EQ(delegate.clicked[0], delegate.attaches[1]);
  QTest::mouseClick(second->smallCloseButton(), Qt::LeftButton);
  ASSERT_EQ(delegate.removed.size(), 1);
  EXPECT_EQ(delegate.removed[0], delegate.attaches[1]);

  // The list shrank under the tile: it reports nothing.
  delegate.attaches.removeLast();
  // Called directly, as a late click would arrive. The tile stands for index 1 while the list now
  // holds one item, so there is no attachment to report.
  sections()->onPostAttachItemClick(*second);
  sections()->onPostAttachItemRemove(*second);
  // Still one, which also shows that pressing the remove button was not counted as a click on the
  // tile.
  EXPECT_EQ(delegate.clicked.size(), 1);
  EXPECT_EQ(delegate.removed.size(), 1);

  // The create form's tiles are not clickable; a read-only card's have no remove button.
  cell->setEditMode(false);
  cell->setKanbanCanEdit(false);
  // Builds the tiles again from the shortened list under the new mode and rights, hence one tile
  // below.
  cell->setupWithCard(QStringLiteral("Plan"), QString(), 0, 0, false, {}, QString(), {});
  ASSERT_EQ(sections()->tiles().size(), 1);
  EXPECT_FALSE(sections()->tiles()[0]->enabelClick());
  EXPECT_FALSE(sections()->tiles()[0]->showSmallRemove());
  QTest::mouseClick(sections()->tiles()[0], Qt::LeftButton);
  EXPECT_EQ(delegate.clicked.size(), 1);
  // An empty pointer and not an empty menu: callers have to check the result before using it.
  EXPECT_FALSE(sections()->attachmentMenu(*sections()->tiles()[0]));
}

TEST_F(CardMainCellSectionsTest, TheMenuOffersCoverEntriesForPicturesOnly) {
  // The upper-case extension is deliberate input: it must count as a picture just like ".png".
  const Attach cover = stored(QStringLiteral("obj-cover"), QStringLiteral("cover.JPG"));
  const Attach other = stored(QStringLiteral("obj-other"), QStringLiteral("other.png"));
  const Attach document = stored(QStringLiteral("obj-doc"), QStringLiteral("plan.pdf"));
  const Attach local = localPicture(Qt::darkCyan);
  delegate.attaches = {cover, other, document, local};
  // The cover id equals the first attachment's object id, so that tile offers "Remove Cover" while
  // the other pictures offer "Set Cover".
  setUp(true, true, QStringLiteral("obj-cover"));
  show();
  const QString rename = QStringLiteral("Rename");
  const QString remove = foundation::localized(QStringLiteral("item_msg_delete"));
  const QList<PostAttachCollectionViewItem*>& tiles = sections()->tiles();
  ASSERT_EQ(tiles.size(), 4);

  // The caller owns the menu. Each assignment further down destroys the previous one, so an entry
  // has to be triggered before the next menu is fetched.
  std::unique_ptr<QMenu> menu = sections()->attachmentMenu(*tiles[0]);
  EXPECT_EQ(entries(menu.get()), QStringList({QStringLiteral("Remove Cover"), rename, remove}));
  trigger(menu.get(), QStringLiteral("Remove Cover"));
  menu = sections()->attachmentMenu(*tiles[1]);
  EXPECT_EQ(entries(menu.get()), QStringList({QStringLiteral("Set Cover"), rename, remove}));
  trigger(menu.get(), QStringLiteral("Set Cover"));
  menu = sections()->attachmentMenu(*tiles[2]);
  EXPECT_EQ(entries(menu.get()), QStringList({rename, remove}));
  trigger(menu.get(), remove);
  menu = sections()->attachmentMenu(*tiles[3]);
  EXPECT_EQ(entries(menu.get()), QStringList({QStringLiteral("Set Cover"), rename, remove}));
  trigger(menu.get(), QStringLiteral("Set Cover"));
  // The stored picture is named by its object id, the local one by the identity text of its image.
  // Both pass through the same setCardCover call.
  EXPECT_EQ(delegate.calls, QStringList({QStringLiteral("uncover"), QStringLiteral("cover:obj-other"),
                                         QStringLiteral("cover:") + BoardCardModel::imageIdentityText(local->image)}));
  ASSERT_EQ(delegate.removed.size(), 1);
  EXPECT_EQ(delegate.removed[0], document);

  // A real right click opens the same menu at the pointer.
  QTest::mouseClick(tiles[2], Qt::RightButton);
  // The popup is looked up through the application because this menu is not handed to the test.
  // Waiting covers a menu that opens only once events run.
  ASSERT_TRUE(testsupport::spinUntil([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }));
  auto* shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  EXPECT_EQ(entries(shown), QStringList({rename, remove}));
  // An open popup takes the mouse and keyboard input, so it is closed before the fixture goes
  // down.
  shown->close();
}

TEST_F(CardMainCellSectionsTest, RenameKeepsTheExtensionCutsTheNameAndClosesItsWindow) {
  const Attach report = stored(QStringLiteral("obj-r"), QStringLiteral("report.pdf"));
  const Attach bare = stored(QStringLiteral("obj-b"), QStringLiteral("README"));
  const Attach local = localPicture(Qt::darkRed);
  delegate.attaches = {report, bare, local};
  setUp();
  show();
  // Only the part after the last dot is kept: "a.tar.gz" renamed to "x" gives "x.gz", not
  // "x.tar.gz".
  EXPECT_EQ(CardMainCellSections::renamedFileName(QStringLiteral("x"), QStringLiteral("a.tar.gz")),
            QStringLiteral("x.gz"));

  // Two different halves show which end is cut: the first 40 characters are 25 times "a" and 15
  // times "b". The extension is added after the cut and does not count toward the 40.
  const QString fifty = QString(25, QLatin1Char('a')) + QString(25, QLatin1Char('b'));
  struct Case {
    int tile;
    QString typed;
    QString expected;  // null: no record to rename
  };
  // The tile number is also the index in delegate.attaches. The three cases are a long name with
  // an extension, a name without a dot, and a local picture that has no record.
  const std::vector<Case> cases = {
      {0, fifty, fifty.left(40) + QStringLiteral(".pdf")},
      {1, QStringLiteral("notes"), QStringLiteral("notes.")},
      {2, QStringLiteral("holiday"), QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tile);
    const qsizetype before = delegate.renamed.size();
    sections()->renameCardFileData(*sections()->tiles()[c.tile]);
    // The window deletes itself after closing. The QPointer turns null then, which is how the
    // waits below notice it, while a plain pointer would dangle.
    QPointer<CustomTittleWindowController> window = sections()->renameWindow();
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.data()));
    EXPECT_EQ(window->windowModality(), Qt::ApplicationModal);
    EXPECT_GE(window->width(), 500);
    EXPECT_GE(window->height(), 662);
    // The cast gives null for another kind of content, so the form and its text field are checked
    // before use.
    auto* form = qobject_cast<EnterSafeBoxPasswordViewController*>(window->contentViewController());
    ASSERT_TRUE(form && form->normalTextView());
    EXPECT_EQ(form->descriptionTitle, QStringLiteral("Rename"));
    // A paste is taken whole by the form; the cell cuts it.
    form->normalTextView()->insertPlainText(c.typed);
    form->onConfirmButton();
    // Exactly one report per confirmation, also for the local picture, whose report is a null
    // record.
    ASSERT_EQ(delegate.renamed.size(), before + 1);
    if (c.expected.isNull()) {
      EXPECT_FALSE(delegate.renamed.last());
    } else {
      ASSERT_TRUE(delegate.renamed.last());
      // The same record object as in the attachment, already carrying the new name: renaming
      // changes it in place.
      EXPECT_EQ(delegate.renamed.last(), recordOf(delegate.attaches[c.tile]));
      EXPECT_EQ(delegate.renamed.last()->fileName, c.expected);
    }
    // Deletion needs the event loop to run. Waiting for it keeps the window of one case from still
    // being up when the next opens its own.
    ASSERT_TRUE(testsupport::spinUntil([&] { return !window; }));
  }

  // Closed without a name: nothing is renamed and the window goes.
  sections()->renameCardFileData(*sections()->tiles()[0]);
  QPointer<CustomTittleWindowController> window = sections()->renameWindow();
  ASSERT_TRUE(window);
  window->closeWindow();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !window; }));
  // Three from the cases above and none from the closed window; the first record keeps the name it
  // got there.
  EXPECT_EQ(delegate.renamed.size(), 3);
  EXPECT_EQ(recordOf(report)->fileName, fifty.left(40) + QStringLiteral(".pdf"));
}

// Puts a script named xdg-open at the front of PATH, so handing over a calendar entry succeeds
// without a calendar program on the machine and without opening one.
class CardMainCellCalendarTest : public CardMainCellSectionsTest {
 protected:
  void SetUp() override {
    CardMainCellSectionsTest::SetUp();
    if (HasFatalFailure()) return;
    savedPath = qgetenv("PATH");
    openerDir = testsupport::freshDir(QStringLiteral("opener"));
    QFile script(openerDir + QStringLiteral("/xdg-open"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nexit 0\n");
    // Closing writes the buffered text out, so the script is complete before anything can run it.
    script.close();
    // Without the execute permission the script would be passed over when the opener is looked up
    // in PATH.
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Put in front of the old value, not in its place, so other programs are still found.
    qputenv("PATH", openerDir.toUtf8() + ':' + savedPath);
  }
  void TearDown() override {
    // Must come before PATH is restored: work still queued could otherwise reach the real opener
    // of the desktop.
    EventKitManager::instance().waitForQueuedWork();
    qputenv("PATH", savedPath);
    CardMainCellSectionsTest::TearDown();
  }
  // Reads the stored table on the database queue. The result is filled through a reference inside
  // the block, so it is ready when inDatabase returns. Without a queue the test fails and the
  // table stays empty.
  calendarevents::EventTable table() {
    calendarevents::EventTable out;
    const auto queue = DataBaseManager::instance().getDBQueue();
    EXPECT_TRUE(queue &&
                queue->inDatabase([&](database::Connection& db) { out = calendarevents::readEventTable(db); }));
    return out;
  }
  // The text of the entry file alice's account has for the key, or empty when it cannot be read,
  // so the contains() checks then fail.
  QByteArray entryText(const QString& key) {
    QFile file(calendarevents::entryFilePath(QStringLiteral("alice"), table().value(key)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  QByteArray savedPath;
  QString openerDir;
};

TEST_F(CardMainCellCalendarTest, TheEntryIsMadeAtTheDueDateUnderTheCardOrTheTitleAndTime) {
  testsupport::PostedNotifications posted({foundation::kPopupNormalAlertNotification});
  const qint64 due = 1893456000123;  // 2030-01-01 00:00:00.123 UTC
  // The start is written in UTC and in whole seconds; the 123 ms of the due date are dropped.
  const QByteArray start = "DTSTART:20300101T000000Z";

  // A card of the window: its id is the key, the typed title the entry's title.
  setUp();
  cell->setExpire(due);
  show();
  cell->titleTextView->setPlainText(QStringLiteral("Ship the release"));
  QTest::mouseClick(sections()->addToCalendarButton, Qt::LeftButton);
  // The alert marks the end of the work, which does not finish within the click. The table and the
  // file are read only after it.
  ASSERT_TRUE(testsupport::spinUntil([&] { return posted.msgs.size() == 1; }, 10000));
  EXPECT_EQ(posted.msgs[0], QStringLiteral("success"));
  EXPECT_TRUE(entryText(QStringLiteral("5001")).contains("SUMMARY:Ship the release"));
  EXPECT_TRUE(entryText(QStringLiteral("5001")).contains(start));

  // The create form with an empty title: "No Title" and a key of the title and the time.
  cell->setCardData(nullptr);
  // Neither call touches the due date, so the second entry is expected with the same start as the
  // first.
  cell->setEditMode(false);
  cell->titleTextView->setPlainText(QString());
  // Taken on both sides of the click so that the time in the key can be checked as a range, since
  // its exact value cannot be known.
  const qint64 before = QDateTime::currentMSecsSinceEpoch();
  QTest::mouseClick(sections()->addToCalendarButton, Qt::LeftButton);
  ASSERT_TRUE(testsupport::spinUntil([&] { return posted.msgs.size() == 2; }, 10000));
  const qint64 after = QDateTime::currentMSecsSinceEpoch();
  EXPECT_EQ(posted.msgs[1], QStringLiteral("success"));
  QString made;
  // The table still holds the entry under "5001", so the new one is found by its prefix.
  for (const QString& key : table().keys())
    if (key.startsWith(QStringLiteral("No Title_"))) made = key;
  ASSERT_FALSE(made.isEmpty());
  // "No Title_" has nine characters; the rest of the key is the time in milliseconds.
  const qint64 stamp = made.mid(9).toLongLong();
  EXPECT_GE(stamp, before);
  EXPECT_LE(stamp, after);
  EXPECT_TRUE(entryText(made).contains("SUMMARY:No Title"));
  EXPECT_TRUE(entryText(made).contains(start));

  // No desktop opener: the alert says it failed.
  qputenv("PATH", testsupport::freshDir(QStringLiteral("empty")).toUtf8());
  QTest::mouseClick(sections()->addToCalendarButton, Qt::LeftButton);
  ASSERT_TRUE(testsupport::spinUntil([&] { return posted.msgs.size() == 3; }, 10000));
  EXPECT_EQ(posted.msgs[2], QStringLiteral("msg_calendar_not_taken"));
}

}  // namespace

// The card window with every value section filled, in both languages.
using cardviewtest::BoardCardViewTest;

TEST_F(BoardCardViewTest, RenderingOfACardWithEveryValueSectionFilled) {
  for (const char* language : {"en", "ja"}) {
    // Set before the view is built, so the whole view is made in this language.
    BundleEx::setLanguage(QString::fromLatin1(language));
    BoardCardView view;
    view.setKanban(kanban());
    view.updateCard(
        card([](QJsonObject& data) {
          // An hour ago, so the rendering shows the due date in its overdue state.
          data.insert("expire", QDateTime::currentMSecsSinceEpoch() - 3600 * 1000);
          // toArray gives a copy: the two files are appended to it and the array has to be
          // inserted again, or the card would keep its old list.
          QJsonArray files = data.value("files").toArray();
          files.append(QJsonObject{{"objectId", "obj-plan-png"}, {"filename", "plan.png"}, {"size", 4096}});
          files.append(QJsonObject{{"objectId", "obj-budget"}, {"filename", "budget.xlsx"}, {"size", 90000}});
          data.insert("files", files);
        }),
        false);
    view.setDelegates({kanbantest::person(QStringLiteral("bob"), QStringLiteral("Bob Brown")),
                       kanbantest::person(QStringLiteral("carol"), QStringLiteral("Carol Chen"))});
    // The second argument grows by three with each label: 1, 4, 7, 10, 13, 16.
    QList<BoardTagPtr> tags;
    for (const char* title : {"Release", "Docs", "Needs review", "Blocked by legal", "Q1", "Customer"})
      tags << kanbantest::tag(QString::fromLatin1(title), int(tags.size()) * 3 + 1);
    view.setBoardTags(tags);
    show(view, 900);
    CardMainCellSections* sections = view.mainCell()->sections();
    EXPECT_TRUE(view.mainCell()->dueDateContentView->isVisible());
    EXPECT_TRUE(view.mainCell()->tagContentView->isVisible());
    EXPECT_TRUE(view.mainCell()->delegateContentView->isVisible());
    EXPECT_TRUE(view.mainCell()->fileContentView->isVisible());
    // The file the test card already has and the two appended above.
    EXPECT_EQ(sections->tiles().size(), 3);
    // Looked up through localized, as the expected title differs between the two passes.
    EXPECT_EQ(sections->addToCalendarButton->text(), foundation::localized(QStringLiteral("Add to Calendar")));
    testsupport::saveSnapshot(&view, QStringLiteral("KanbanCardSections-%1").arg(language));
  }
  // The language holds for the whole process, and other tests compare with English texts such as
  // "Add to Calendar".
  BundleEx::setLanguage(QStringLiteral("en"));
}
