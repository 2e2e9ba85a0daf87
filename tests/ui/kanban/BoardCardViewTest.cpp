// The card window's content: both modes laid out, the archived look and a viewer's, the events of
// the action column and the position menu, the creation request, the pre-filled files, the cover
// forms, the comments/activity switch and the removal of a comment.
#include <QBuffer>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include <QPushButton>
#include "BoardCardViewTestSupport.h"
#include "NetworkDrain.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "platform/NotificationCenter.h"
#include "ui/foundation/AspectFillView.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/DisableStyleView.h"
#include "ui/foundation/IMTextView.h"
#include "ui/kanban/BoardCardViewTable.h"
#include "ui/kanban/BoardCardViewTexts.h"
#include "ui/kanban/CardProfileView.h"

using namespace cardviewtest;

namespace {

// Expected texts go through the same lookup key as the view's labels, so the checks compare keys
// in effect and hold whatever wording the key resolves to.
QString tr(const QString& key) {
  return foundation::localized(key);
}

// The archive row is left out on purpose: it stays live on an archived card while these seven turn
// disabled. A new action row belongs here only if it follows that rule. The pointers belong to the
// view, so the list must not outlive it.
QList<DisableStyleView*> actionRows(const BoardCardView& view) {
  return {view.positionContentView,  view.expiredContentView, view.styleContentView, view.fileContentView,
          view.delegatesContentView, view.tagContentView,     view.shareContentView};
}

// Sends a real mouse click to the middle of the row, in the row's own coordinates. Lay the view
// out first with show(), because the centre is taken from the row's current size.
void clickRow(QWidget* row) {
  QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
}

}  // namespace

// A null card puts the view in form mode: the in-list cell and the detail cell are the two rows,
// Cancel and Create show, and whatever needs a stored card (archive, comments, share) stays
// hidden.
TEST_F(BoardCardViewTest, ANewViewShowsTheCreateForm) {
  // attach() puts this recorder's address into the view, both as delegate and inside the event
  // handler. Declared before the view, it is destroyed after it.
  Recorder recorder;
  BoardCardView view;
  recorder.attach(view);
  view.setKanban(kanban());
  view.setCard(nullptr);
  show(view);

  EXPECT_FALSE(view.editMode());
  EXPECT_EQ(view.numberOfRows(), 2);
  EXPECT_EQ(view.leftTableView->numberOfRowsShown(), 2);
  EXPECT_TRUE(view.cancelButton->isVisible());
  EXPECT_TRUE(view.createButton->isVisible());
  EXPECT_EQ(view.archivedHeight(), 0);
  EXPECT_FALSE(view.archiveContentView->isVisible());
  EXPECT_FALSE(view.commentContentView->isVisible());
  EXPECT_FALSE(view.shareContentView->isVisible());
  // Stops the test here when no title was sent, since last() must not be called on an empty list.
  ASSERT_FALSE(recorder.titles.isEmpty());
  EXPECT_EQ(recorder.titles.last(), QStringLiteral("%1: Launch plan").arg(tr(kanbancardview::kCreateCard)));
  // No list chosen: the label names the kanban's first list; the detail cell has no creator line.
  EXPECT_EQ(view.inListCell()->inListButtonLabel->text(), QStringLiteral("To do"));
  EXPECT_FALSE(view.mainCell()->cardProfileView->isVisible());
  EXPECT_FALSE(view.mainCell()->sectionContentView->isVisible());
  EXPECT_FALSE(view.mainCell()->titleTextView->isReadOnly());
  EXPECT_TRUE(view.inListCell()->isVisible());
  EXPECT_TRUE(view.mainCell()->isVisible());
  // Both cells being visible does not prove their order, so this checks that the detail cell sits
  // below the in-list cell.
  EXPECT_GT(view.mainCell()->y(), view.inListCell()->y());
}

TEST_F(BoardCardViewTest, AnEditorsCardShowsItsCommentsActionsAndTitle) {
  Recorder recorder;
  BoardCardView view;
  recorder.attach(view);
  view.setKanban(kanban());
  view.updateCard(card(), false);
  show(view);

  EXPECT_TRUE(view.editMode());
  // Two fixed cells plus the card's three comments. Rows 0 and 1 are the cells, so comment n,
  // counted from zero, is at row n + 2.
  EXPECT_EQ(view.leftTableView->numberOfRowsShown(), 5);
  EXPECT_FALSE(view.cancelButton->isVisible());
  EXPECT_EQ(view.archivedHeight(), BoardCardView::kArchiveRowHeight);
  EXPECT_EQ(view.archiveTitleLabel->text(), tr(kanbancardview::kArchive));
  EXPECT_TRUE(view.commentContentView->isVisible());
  EXPECT_TRUE(view.shareContentView->isVisible());
  EXPECT_EQ(view.boardId(), std::optional<qint64>(8));
  EXPECT_EQ(view.inListCell()->inListButtonLabel->text(), QStringLiteral("Doing"));
  EXPECT_EQ(view.expireDate(), 1893456000000);
  ASSERT_EQ(view.boardTags().size(), 2);
  EXPECT_EQ(view.attaches().size(), 1);
  EXPECT_EQ(recorder.titles.last(),
            QStringLiteral("%1: Launch plan - Prepare the release notes").arg(tr(kanbancardview::kCard)));
  EXPECT_EQ(view.mainCell()->titleTextView->toPlainText(), QStringLiteral("Prepare the release notes"));
  EXPECT_TRUE(view.mainCell()->cardProfileView->isVisible());
  EXPECT_EQ(view.mainCell()->sectionLabel->text(), tr(kanbancardview::kComments));
  for (DisableStyleView* row : actionRows(view)) EXPECT_FALSE(row->disableStyle());
  // The painted rows lie under the detail cell, one per comment, in order.
  const QRect first = view.leftTableView->rowRect(2);
  // QRect::bottom() is top + height - 1. A cell from 0 with height 100 has its bottom at 99, and a
  // row starting right under it at 100 passes.
  EXPECT_GE(first.top(), view.mainCell()->geometry().bottom());
  EXPECT_EQ(view.leftTableView->cellForRow(2)->replyData()->replyId, std::optional<qint64>(301));
  EXPECT_EQ(view.leftTableView->cellForRow(4)->replyData()->replyId, std::optional<qint64>(303));
}

TEST_F(BoardCardViewTest, AnArchivedCardLooksDisabledButTheArchiveRowStaysLive) {
  Recorder recorder;
  BoardCardView view;
  recorder.attach(view);
  view.setKanban(kanban());
  // The flag goes into the JSON before the card is read, so the test covers the reader's handling
  // of it as well as the view's.
  view.updateCard(card([](QJsonObject& data) { data.insert("isArchive", 1); }), false);
  show(view);

  for (DisableStyleView* row : actionRows(view)) EXPECT_TRUE(row->disableStyle());
  EXPECT_FALSE(view.commentContentView->isVisible());
  EXPECT_FALSE(view.canEdit());
  EXPECT_EQ(view.archiveTitleLabel->text(), tr(kanbancardview::kUnarchive));
  EXPECT_EQ(view.inListCell()->inListButtonLabel->text(), tr(kanbancardview::kArchivedCards));
  EXPECT_TRUE(view.inListCell()->customView->disableStyle());
  EXPECT_FALSE(view.inListCell()->inListButton->isEnabled());
  EXPECT_TRUE(view.mainCell()->titleContentView->disableStyle());
  EXPECT_TRUE(view.mainCell()->titleTextView->isReadOnly());
  // A read-only Qt text editor normally still lets the user select text with the mouse. These
  // flags take that away too, which the read-only check alone would not show.
  EXPECT_EQ(view.mainCell()->titleTextView->textInteractionFlags(), Qt::NoTextInteraction);

  // Every action but the archive row does nothing; the archive row asks to unarchive.
  view.onExpiredView();
  // The handlers are called directly instead of clicking the rows, so each must refuse by itself
  // and cannot lean on a disabled widget swallowing the click.
  view.onTagView();
  view.onShareView();
  view.onStyleView();
  view.onDelegatesView();
  view.onClearExpiredBtn();
  clickRow(view.archiveContentView);
  // The recorder has collected since attach(), so a list of exactly one code also proves that the
  // direct calls above, and loading the card, sent nothing.
  EXPECT_EQ(recorder.codes(), QList<int>{BoardCardUIEventUnarchive});

  // Back from the archive: the in-list button works again.
  view.updateCard(card(), false);
  // The same cells are reused for the next card, so the archived state has to be undone explicitly
  // and not just left unset.
  EXPECT_TRUE(view.inListCell()->inListButton->isEnabled());
  EXPECT_FALSE(view.inListCell()->customView->disableStyle());
}

TEST_F(BoardCardViewTest, AViewerGetsTheCommentAreaOnlyFromTheFetchedCard) {
  // The signed-in user is listed as a viewer with editAuth 0, and the room id names two other
  // accounts. With me = 7 the room is "8-9", while the default kanban would use "7-1007" and make
  // the user a member.
  QJsonArray viewers{QJsonObject{{"userId", me}, {"editAuth", 0}}};
  Recorder recorder;
  BoardCardView view;
  recorder.attach(view);
  view.setKanban(kanban(QStringLiteral("%1-%2").arg(me + 1).arg(me + 2), viewers));
  // setCard() shows the card without opening the comment area; only updateCard() with the same
  // content, further down, opens it. The share row stays hidden in both cases, as the user cannot
  // edit.
  view.setCard(card());
  show(view);
  EXPECT_FALSE(view.commentContentView->isVisible());
  EXPECT_FALSE(view.shareContentView->isVisible());
  view.updateCard(card(), false);
  EXPECT_TRUE(view.commentContentView->isVisible());
  EXPECT_FALSE(view.shareContentView->isVisible());
  // Nothing of the action column, the archive row included, answers a viewer.
  clickRow(view.archiveContentView);
  clickRow(view.expiredContentView);
  EXPECT_TRUE(recorder.events.isEmpty());
}

TEST_F(BoardCardViewTest, ActionRowsSendTheirEvents) {
  Recorder recorder;
  BoardCardView view;
  recorder.attach(view);
  view.setKanban(kanban());
  view.updateCard(card(), false);
  show(view);
  const std::pair<QWidget*, int> rows[] = {
      {view.expiredContentView, BoardCardUIEventPickDueDate},
      {view.delegatesContentView, BoardCardUIEventChooseDelegates},
      {view.tagContentView, BoardCardUIEventChooseTags},
      {view.shareContentView, BoardCardUIEventShare},
      {view.styleContentView, BoardCardUIEventChooseStyle},
      {view.archiveContentView, BoardCardUIEventArchive},
  };
  for (const auto& [row, code] : rows) {
    // Without this reset the second row would be compared with two codes, its own and the first
    // row's.
    recorder.events.clear();
    clickRow(row);
    EXPECT_EQ(recorder.codes(), QList<int>{code}) << row->metaObject()->className() << " " << code;
    // These events carry no value. value(0) returns a default pair when the list is empty, so a
    // missing event fails the check above without an out-of-range access here.
    EXPECT_FALSE(recorder.events.value(0).second.isValid());
  }
  recorder.events.clear();
  // The detail cell reports through the view's delegate methods. Clearing the due date has its own
  // code, while a click on the cell's tags sends the same code as the tag row of the action
  // column.
  view.onCardMainCellViewDuedateDeleteClick(view.mainCell());
  view.onCardMainCellViewTagContentViewClick(view.mainCell());
  // The extra parentheses are needed because the preprocessor does not treat braces as grouping:
  // the comma inside the list would split the macro's arguments. One-element lists do without
  // them.
  EXPECT_EQ(recorder.codes(), (QList<int>{BoardCardUIEventClearDueDate, BoardCardUIEventChooseTags}));

  // A comment row's delete request names its comment.
  recorder.events.clear();
  // Row 3 is the second comment, after the two fixed cells, so the event has to carry id 302.
  view.leftTableView->cellForRow(3)->deletePressed();
  ASSERT_EQ(recorder.codes(), QList<int>{BoardCardUIEventDeleteReply});
  EXPECT_EQ(recorder.events[0].second.toLongLong(), 302);
}

TEST_F(BoardCardViewTest, ThePositionMenuChecksTheListAndMovesOnlyAnExistingCard) {
  Recorder recorder;
  BoardCardView view;
  recorder.attach(view);
  view.setKanban(kanban());
  view.updateCard(card(), false);
  // The caller owns the menu, and its actions live only as long as it does. Reading and triggering
  // them directly avoids opening a popup, which would wait for the user.
  std::unique_ptr<QMenu> menu = view.createMenuItems();
  QStringList titles;
  QList<bool> checked;
  for (QAction* item : menu->actions()) {
    titles << item->text();
    checked << item->isChecked();
  }
  EXPECT_EQ(titles, (QStringList{"To do", "Doing", "Done"}));
  // The card lies in list 8, "Doing", the second entry, so only that action is checked.
  EXPECT_EQ(checked, (QList<bool>{false, true, false}));
  // The third entry is list 9, "Done". The view updates its own list id and label at once and also
  // sends the move, with the new id as the event's value.
  menu->actions().at(2)->trigger();
  EXPECT_EQ(view.boardId(), std::optional<qint64>(9));
  EXPECT_EQ(view.inListCell()->inListButtonLabel->text(), QStringLiteral("Done"));
  ASSERT_EQ(recorder.codes(), QList<int>{BoardCardUIEventMoveToBoard});
  EXPECT_EQ(recorder.events[0].second.toLongLong(), 9);

  // In the form the choice is only kept, and travels with the creation request.
  BoardCardView form;
  Recorder formRecorder;
  formRecorder.attach(form);
  form.setKanban(kanban());
  form.setCard(nullptr);
  // The temporary menu lives until the end of this statement, so the action still exists while
  // trigger() runs.
  form.createMenuItems()->actions().at(1)->trigger();
  EXPECT_EQ(form.inListCell()->inListButtonLabel->text(), QStringLiteral("Doing"));
  // A card that does not exist yet cannot be moved, so no event goes out. The chosen id 8 appears
  // in creationRequest() instead.
  EXPECT_TRUE(formRecorder.events.isEmpty());
  EXPECT_EQ(form.creationRequest().value(boardcardrequest::kBoardId).toLongLong(), 8);
}

TEST_F(BoardCardViewTest, CreateSendsTheFormOnlyWithATitleAndCancelCloses) {
  Recorder recorder;
  BoardCardView view;
  recorder.attach(view);
  view.setKanban(kanban());
  view.setTitleNeedFill(QStringLiteral(""));
  // The pre-filled texts are given before setCard(nullptr), which sets up the form; the
  // description editor then shows this one.
  view.setContentNeedFill(QStringLiteral("From the chat"));
  view.setCard(nullptr);
  show(view);
  EXPECT_EQ(view.mainCell()->descTextView->toPlainText(), QStringLiteral("From the chat"));

  // The first click comes before a title is typed and sends nothing. The same button creates the
  // card once the title is there.
  QTest::mouseClick(static_cast<QWidget*>(view.createButton), Qt::LeftButton);
  EXPECT_TRUE(recorder.events.isEmpty());

  view.mainCell()->titleTextView->setPlainText(QStringLiteral("Book the venue"));
  view.setExpireDate(1893456000000);
  auto tag = std::make_shared<BoardTag>();
  tag->tagId = 12;
  // This tag never gets an id. It is put next to tag 12 to show that the request lists only tags
  // that have one, so kTagIds ends up as just 12.
  auto untagged = std::make_shared<BoardTag>();
  view.setBoardTags({tag, untagged});
  view.setCoverObjectId(QStringLiteral("4"));
  // While the progress display is on, Create is ignored even with a complete form, so a second
  // click during a running request does not create a second card. The same click works again after
  // hudShow(false).
  view.hudShow(true);
  QTest::mouseClick(static_cast<QWidget*>(view.createButton), Qt::LeftButton);
  EXPECT_TRUE(recorder.events.isEmpty());
  view.hudShow(false);
  QTest::mouseClick(static_cast<QWidget*>(view.createButton), Qt::LeftButton);
  ASSERT_EQ(recorder.codes(), QList<int>{BoardCardUIEventCreate});
  const QVariantMap request = recorder.events[0].second.toMap();
  using namespace boardcardrequest;
  EXPECT_EQ(request.value(kTitle).toString(), QStringLiteral("Book the venue"));
  EXPECT_EQ(request.value(kDesc).toString(), QStringLiteral("From the chat"));
  EXPECT_EQ(request.value(kExpire).toLongLong(), 1893456000000);
  EXPECT_EQ(request.value(kCoverObject).toString(), QStringLiteral("4"));
  EXPECT_EQ(request.value(kTagIds).toList(), (QVariantList{QVariant::fromValue<qint64>(12)}));
  EXPECT_TRUE(request.value(kAttaches).value<QList<CardAttachItemPtr>>().isEmpty());
  // No list was chosen in this form, so the key is missing altogether and not sent as 0. Whoever
  // reads the request has to test for its presence.
  EXPECT_FALSE(request.contains(kBoardId));

  recorder.events.clear();
  QTest::mouseClick(static_cast<QWidget*>(view.cancelButton), Qt::LeftButton);
  EXPECT_EQ(recorder.codes(), QList<int>{BoardCardUIEventClose});
}

TEST_F(BoardCardViewTest, PreFilledFilesBecomeAttachmentsOnce) {
  BoardCardView view;
  view.setKanban(kanban());
  // Two different colours make the image comparison below tell which picture came first.
  QImage red(8, 8, QImage::Format_RGB32);
  red.fill(Qt::red);
  QImage blue(8, 8, QImage::Format_RGB32);
  blue.fill(Qt::blue);
  const QString path = testsupport::writeFreshFile(QStringLiteral("prefiles"), QStringLiteral("minutes.txt"), "x");
  // Five entries give three attachments: the two images and a single one for the file, although it
  // is passed twice, bare and inside a map. The number 42 adds nothing.
  view.setPreFiles({red, blue, QUrl::fromLocalFile(path), QVariantMap{{"url", QUrl::fromLocalFile(path)}}, 42});
  view.setCard(nullptr);

  ASSERT_EQ(view.attaches().size(), 3);
  const QString first = view.attaches()[0]->fileName;
  const QString second = view.attaches()[1]->fileName;
  // The middle of the name is made at run time, so only its fixed start and end are checked. The 0
  // is the picture's index.
  ASSERT_TRUE(first.startsWith(QStringLiteral("JPEG_")) && first.endsWith(QStringLiteral("_0.jpg")))
      << first.toStdString();
  // chopped(6) removes "_0.jpg", so both names must share one stem and differ only in the index:
  // "JPEG_X_0.jpg" is followed by "JPEG_X_1.jpg".
  EXPECT_EQ(second, first.chopped(6) + QStringLiteral("_1.jpg"));
  EXPECT_EQ(view.attaches()[0]->image, red);
  EXPECT_EQ(view.attaches()[2]->fileName, QStringLiteral("minutes.txt"));
  EXPECT_TRUE(view.preFiles().isEmpty());
  // The pre-filled files were used up by the first setCard(nullptr). A second one empties the
  // form's attachments and has nothing left to refill them with.
  view.setCard(nullptr);
  EXPECT_TRUE(view.attaches().isEmpty());
}

TEST_F(BoardCardViewTest, CoverIdsPickAColourAPictureOrNothing) {
  BoardCardView view;
  view.setKanban(kanban());
  const QList<QColor> palette = view.colorArray();
  // The first case reads palette[2], so a shorter palette has to stop the test here.
  ASSERT_GE(palette.size(), 3);
  struct Case {
    QString id;
    int height;
    QColor colour;
  };
  // Colour ids count from one: "3" is palette[2], and with 8 colours the last valid id is "8".
  // Size + 1 is therefore the first id without a colour.
  const QString beyond = QString::number(palette.size() + 1);
  // A non-zero number always takes the colour cover's height, even when no colour matches it, as
  // with "-1"; the colour is then invalid, which is what {} stands for. Zero, an empty and a null
  // id give no cover, and a text that is no number counts as a picture.
  for (const Case& c : {Case{"3", BoardCardView::kColorCoverHeight, palette[2]}, Case{"0", 0, {}}, Case{"", 0, {}},
                        Case{QString(), 0, {}}, Case{beyond, BoardCardView::kColorCoverHeight, {}},
                        Case{"-1", BoardCardView::kColorCoverHeight, {}},
                        Case{"obj-notes-pdf", BoardCardView::kPictureCoverHeight, {}}}) {
    // One view serves all cases, so each also checks that nothing of the previous cover is left:
    // "0" has to drop the colour that "3" set.
    view.setCoverObjectId(c.id);
    EXPECT_EQ(view.coverViewHeight(), c.height) << c.id.toStdString();
    EXPECT_EQ(view.coverColor(), c.colour) << c.id.toStdString();
  }
}

TEST_F(BoardCardViewTest, TheActivitySwitchAsksForAReloadAndTheRowsFollowTheCard) {
  Recorder recorder;
  BoardCardView view;
  recorder.attach(view);
  view.setKanban(kanban());
  view.updateCard(card(), false);
  view.updateActivityLogs(logs());
  show(view);

  view.mainCell()->selectComment();  // already shown: nothing
  EXPECT_TRUE(recorder.events.isEmpty());
  view.mainCell()->selectLog();
  EXPECT_EQ(recorder.codes(), QList<int>{BoardCardUIEventReload});
  // 1 means activity and 0 comments. The source changes at once, but the rows do not: they are
  // rebuilt when the card is delivered again.
  EXPECT_EQ(view.tableDataSource(), 1);
  // The controller's reload brings the card again: now the activity shows.
  ASSERT_TRUE(testsupport::spinUntil([&] { return view.activityLogs().size() == 5; }));
  view.updateCard(card(), false);
  // Two fixed cells plus five activity entries.
  EXPECT_EQ(view.leftTableView->numberOfRowsShown(), 7);
  EXPECT_EQ(view.mainCell()->sectionLabel->text(), tr(kanbancardview::kActivity));
  std::unique_ptr<QMenu> menu = view.mainCell()->sectionMenu();
  // The menu is built anew on each call, so its check marks are read after the switch and follow
  // the current source.
  EXPECT_FALSE(menu->actions().at(0)->isChecked());
  EXPECT_TRUE(menu->actions().at(1)->isChecked());
  CardReplyTableCellView* row = view.leftTableView->cellForRow(2);
  ASSERT_NE(row, nullptr);
  // Row 2 held the first comment before the switch. As an activity row it has no reply behind it,
  // so code that handles rows must expect null here.
  EXPECT_EQ(row->replyData(), nullptr);
  EXPECT_EQ(row->reuseKey(), QStringLiteral("801"));
  EXPECT_FALSE(row->text().isEmpty());

  recorder.events.clear();
  view.mainCell()->selectComment();
  EXPECT_EQ(recorder.codes(), QList<int>{BoardCardUIEventReload});
  // Switching back has only asked for a reload, so the seven activity rows stay until updateCard()
  // brings back the three comments, which makes five.
  EXPECT_EQ(view.leftTableView->numberOfRowsShown(), 7);
  view.updateCard(card(), false);
  EXPECT_EQ(view.leftTableView->numberOfRowsShown(), 5);
}

TEST_F(BoardCardViewTest, RemovingACommentDropsOnlyItsRow) {
  BoardCardView view;
  view.setKanban(kanban());
  view.updateCard(card(), false);
  show(view);
  // The middle comment is removed, which shows that the later one moves up: 303 goes from row 4 to
  // row 3.
  view.doDeleteReplySuccess(302);
  EXPECT_EQ(view.replys().size(), 2);
  EXPECT_EQ(view.leftTableView->numberOfRowsShown(), 4);
  EXPECT_EQ(view.leftTableView->cellForRow(3)->replyData()->replyId, std::optional<qint64>(303));
  // An id that is not in the list changes nothing, so a late or repeated answer does no harm to
  // the rows.
  view.doDeleteReplySuccess(999);
  EXPECT_EQ(view.leftTableView->numberOfRowsShown(), 4);
}

TEST_F(BoardCardViewTest, AnotherCardClearsTheFirstAndSaveOutcomesReachTheDetailCell) {
  BoardCardView view;
  view.setKanban(kanban());
  view.updateCard(card(), false);
  // Moves the view off its default source; otherwise the return to 0 below would prove nothing.
  view.mainCell()->selectLog();
  EXPECT_EQ(view.tableDataSource(), 1);
  // The different cardId is what makes this another card. Updating with the same card keeps the
  // chosen source, as the activity test relies on, while a new id resets it and leaves no comments
  // or cover of the first card behind.
  view.updateCard(card([](QJsonObject& data) {
                    data.insert("cardId", 5002);
                    data.remove("reply");
                    data.remove("coverObject");
                  }),
                  false);
  EXPECT_EQ(view.tableDataSource(), 0);
  EXPECT_TRUE(view.replys().isEmpty());
  EXPECT_EQ(view.coverViewHeight(), 0);

  CardMainCellView* cell = view.mainCell();
  cell->titleTextView->setPlainText(QStringLiteral("Typed title"));
  // A failed save drops the typed text and puts the card's stored title back in the editor; the
  // description below behaves the same way.
  view.changeTitleFailed();
  EXPECT_EQ(cell->titleTextView->toPlainText(), QStringLiteral("Prepare the release notes"));
  cell->descTextView->setPlainText(QStringLiteral("Typed description"));
  view.changePayloadFailed();
  EXPECT_EQ(cell->descTextView->toPlainText(), view.cardPayload());
  cell->titleTextView->setPlainText(QStringLiteral("Saved title"));
  view.changeTitleSuccess();
  // After a successful save the typed text is what the cell holds as its title.
  EXPECT_EQ(cell->title(), QStringLiteral("Saved title"));
}

namespace {

// Writes a file of that size without filling it (a sparse file for the large one).
QString fileOfSize(const QString& name, qint64 size, const QByteArray& head = {}) {
  const QString path = testsupport::writeFreshFile(QStringLiteral("picked"), name, head);
  // ReadWrite keeps the bytes already written, whereas opening with WriteOnly alone would empty
  // the file.
  QFile file(path);
  // The file is never cut below its head: photo.png asks for 0 bytes and keeps its whole PNG, and
  // notes.txt asks for 12 but keeps the 13 bytes of its text.
  if (file.open(QIODevice::ReadWrite)) file.resize(std::max<qint64>(size, head.size()));
  return path;
}

// Encodes a real picture in memory. The view has to be able to load photo.png as an image, which a
// name ending in .png would not achieve by itself.
QByteArray pngBytes() {
  QImage image(4, 4, QImage::Format_RGB32);
  image.fill(Qt::green);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// Stands in for the file panel and the video length reader while it lives, and collects the alerts
// shown meanwhile. Both hooks are shared by all views, so the destructor must put the old ones
// back or later tests would inherit these. The lambdas hold this object's address: do not copy or
// move it, and keep it alive until a pick has finished.
class PickedFiles {
 public:
  // The old hooks are copied in the initializer list, before the body overwrites them.
  explicit PickedFiles(QList<QUrl> files)
      : savedPicker_(BoardCardView::filePicker()), savedDuration_(BoardCardView::videoDuration()) {
    BoardCardView::filePicker() = [this, files](QWidget*, bool) {
      ++opened;
      return files;
    };
    // Durations by name: "long" videos run 301 seconds, the others 300.
    BoardCardView::videoDuration() = [](const QString& path) -> std::optional<qint64> {
      // The two lengths sit on either side of the limit: 300 is still accepted and 301 is not. The
      // whole path is searched, so a folder name containing "long" would make every video too
      // long.
      return path.contains(QStringLiteral("long")) ? 301 : 300;
    };
    token_ = platform::NotificationCenter::defaultCenter().addObserver(
        foundation::kPopupNormalAlertNotification, QVariant(), nullptr, [this](const platform::Notification& note) {
          alerts << note.userInfo.value(QStringLiteral("msg")).toString();
        });
  }
  ~PickedFiles() {
    // The observer's lambda writes to alerts, so it must be unregistered before that member is
    // gone.
    platform::NotificationCenter::defaultCenter().removeObserver(token_);
    BoardCardView::filePicker() = savedPicker_;
    BoardCardView::videoDuration() = savedDuration_;
  }
  int opened = 0;
  QStringList alerts;

 private:
  BoardCardView::FilePicker savedPicker_;
  BoardCardView::VideoDuration savedDuration_;
  platform::NotificationCenter::ObserverToken token_ = 0;
};

}  // namespace

TEST_F(BoardCardViewTest, PickedFilesAreSortedByKindAndLimits) {
  // Each file stands for one outcome: long.mp4 fails on its length, clip.mp4 just passes,
  // photo.png loads as an image, backup.zip with its 419,430,400 bytes is left out, and notes.txt
  // is a plain file.
  const QList<QUrl> chosen{QUrl::fromLocalFile(fileOfSize(QStringLiteral("long.mp4"), 2048)),
                           QUrl::fromLocalFile(fileOfSize(QStringLiteral("clip.mp4"), 2048)),
                           QUrl::fromLocalFile(fileOfSize(QStringLiteral("photo.png"), 0, pngBytes())),
                           QUrl::fromLocalFile(fileOfSize(QStringLiteral("backup.zip"), 400LL * 1024 * 1024)),
                           QUrl::fromLocalFile(fileOfSize(QStringLiteral("notes.txt"), 12, "meeting notes"))};
  PickedFiles picked(chosen);
  Recorder recorder;
  BoardCardView view;
  recorder.attach(view);
  view.setKanban(kanban());
  view.updateCard(card(), false);
  show(view);
  QTest::mouseClick(view.fileContentView, Qt::LeftButton, {}, view.fileContentView->rect().center());
  // The picked files are sorted after the click has returned, so the test runs the event loop
  // until the result arrives.
  ASSERT_TRUE(testsupport::spinUntil([&] { return !recorder.events.isEmpty(); }));
  ASSERT_EQ(recorder.codes(), QList<int>{BoardCardUIEventAddFiles});
  const auto items = recorder.events[0].second.value<QList<CardAttachItemPtr>>();
  QStringList names;
  // Adding "+image" to a name lets one list comparison cover the names, their order and which
  // items carry a loaded picture.
  for (const CardAttachItemPtr& item : items) names << item->url().fileName() + (item->image.isNull() ? "" : "+image");
  EXPECT_EQ(names, (QStringList{"clip.mp4", "photo.png+image", "notes.txt"}));

  // The cover picker takes only videos (named) and pictures.
  recorder.events.clear();
  view.selectImageFile();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !recorder.events.isEmpty(); }));
  const auto covers = recorder.events[0].second.value<QList<CardAttachItemPtr>>();
  ASSERT_EQ(covers.size(), 2);
  EXPECT_EQ(covers[0]->fileName, QStringLiteral("clip.mp4"));
  EXPECT_FALSE(covers[1]->image.isNull());
  // Files left out of either pick are dropped silently; no alert is raised for them.
  EXPECT_TRUE(picked.alerts.isEmpty());
}

TEST_F(BoardCardViewTest, TheFormTakesAtMostTenPendingFiles) {
  PickedFiles picked({QUrl::fromLocalFile(fileOfSize(QStringLiteral("one.txt"), 3, "one"))});
  Recorder recorder;
  BoardCardView view;
  recorder.attach(view);
  view.setKanban(kanban());
  view.setCard(nullptr);
  // attaches() gives access to the view's own list, so blank items are enough to reach the limit
  // without picking ten files.
  for (int i = 0; i < 10; ++i) view.attaches().append(std::make_shared<posts::PostCreateAttachItem>());
  view.mainCell()->titleTextView->setPlainText(QStringLiteral("Typed before picking"));
  // Ten pending files still let the panel open. Only the picked one would make eleven, so the
  // alert follows and the list stays at ten.
  view.onFileView();
  EXPECT_EQ(picked.opened, 1);
  ASSERT_EQ(picked.alerts, QStringList{foundation::localized(kanbancardview::kTooManyFiles)});
  EXPECT_EQ(view.attaches().size(), 10);
  // With eleven the alert comes before the panel.
  view.attaches().append(std::make_shared<posts::PostCreateAttachItem>());
  view.onFileView();
  EXPECT_EQ(picked.opened, 1);
  EXPECT_EQ(picked.alerts.size(), 2);
  // Below the limit the file joins the form and the typed title stays.
  view.attaches().erase(view.attaches().begin(), view.attaches().begin() + 3);
  view.onFileView();
  // In the form a finished pick sends no event, so the test waits for the picking state to end
  // instead.
  ASSERT_TRUE(testsupport::spinUntil([&] { return !view.pickingFiles(); }));
  EXPECT_EQ(view.attaches().size(), 9);
  EXPECT_EQ(view.mainCell()->titleTextView->toPlainText(), QStringLiteral("Typed before picking"));
  EXPECT_TRUE(recorder.events.isEmpty());
}

TEST_F(BoardCardViewTest, TheDetailCellShowsItsSectionsByModeAndRight) {
  // The cell is tested without its view, against a delegate of its own. Only files, which the cell
  // asks for, and clicks matter here; the other overrides are empty because the interface requires
  // them.
  struct Recording : CardMainCellViewDelegate {
    QList<CardAttachItemPtr> files;
    int clicks = 0;
    void onCardMainCellViewTagContentViewClick(CardMainCellView*) override { ++clicks; }
    void onCardMainCellViewDuedateEditClick(CardMainCellView*) override {}
    void onCardMainCellViewDuedateDeleteClick(CardMainCellView*) override {}
    void onCardMainCellViewFileClick(const CardAttachItemPtr&) override {}
    void onCardMainCellViewRemoveFile(const CardAttachItemPtr&) override {}
    void onCardMainCellViewRenameFile(const CardFileDataPtr&) override {}
    QList<CardAttachItemPtr> getCurrentPostCreateAttaches(CardMainCellView*) override { return files; }
    void setCardCover(const QString&) override {}
    void removeCardCover() override {}
    void checkDraft(const QString&, const QString&) override {}
    void checklistDidchange(const CardTodoPtr&, bool) override {}
    void deleteTodo(const CardTodoPtr&) override {}
    void createNewTodo(const QString&) override {}
    void editTodo(const CardTodoPtr&, const QString&) override {}
    void setTodoPosition(const CardTodoPtr&, double) override {}
    void textViewReachLimit(QWidget*) override {}
  } recording;
  CardMainCellView cell;
  cell.resize(600, 400);
  cell.show();
  // The delegate has to be set before setupWithCard(), which asks it for the form's pending files.
  cell.delegate = &recording;
  // The form: no creator line, no switch, editors empty with their placeholders, no attachments.
  cell.setEditMode(false);
  cell.setKanbanCanEdit(true);
  cell.setIsArchived(false);
  cell.setupWithCard(QString(), QString(), 0, 0, false, {}, QString(), {});
  cell.setCardData(nullptr);
  EXPECT_FALSE(cell.cardProfileView->isVisible());
  EXPECT_FALSE(cell.sectionContentView->isVisible());
  EXPECT_TRUE(cell.titleTextView->toPlainText().isEmpty());
  EXPECT_FALSE(cell.titleTextView->placeHolderString().isEmpty());
  EXPECT_FALSE(cell.descTextView->placeHolderString().isEmpty());
  EXPECT_FALSE(cell.titleTextView->isReadOnly());
  EXPECT_FALSE(cell.fileContentView->isVisibleTo(&cell));
  recording.files = {std::make_shared<posts::PostCreateAttachItem>()};
  // Changing the delegate's list does not notify the cell. It asks again only during setup, and
  // the attachment section then appears.
  cell.setupWithCard(QString(), QString(), 0, 0, false, {}, QString(), {});
  EXPECT_TRUE(cell.fileContentView->isVisibleTo(&cell));

  // An archived card of an editable kanban: six sections disabled, editors shut.
  cell.setEditMode(true);
  cell.setIsArchived(true);
  cell.setupWithCard(QStringLiteral("Old"), QStringLiteral("Gone"), 0, 0, true, {}, QString(), {});
  for (DisableStyleView* section : {cell.dueDateContentView, cell.tagContentView, cell.titleContentView,
                                    cell.descContentView, cell.checklistContentView, cell.delegateContentView})
    EXPECT_TRUE(section->disableStyle());
  EXPECT_TRUE(cell.titleTextView->isReadOnly());
  EXPECT_EQ(cell.descTextView->textInteractionFlags(), Qt::NoTextInteraction);
  EXPECT_TRUE(cell.sectionContentView->isVisible());
  EXPECT_EQ(cell.sectionLabel->text(), foundation::localized(kanbancardview::kActivity));
  // The cell passes the click on even when archived, so refusing it is left to the delegate.
  cell.tagContentViewBtn->click();
  EXPECT_EQ(recording.clicks, 1);
  // Clearing the flag enables the sections at once, without another setupWithCard().
  cell.setIsArchived(false);
  EXPECT_FALSE(cell.titleContentView->disableStyle());
}
