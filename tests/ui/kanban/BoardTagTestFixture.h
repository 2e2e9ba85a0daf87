/*
 * Runs the label window against seeded data and gives tests the steps to drive it, with readers
 * for what it shows and for what the service holds. seedLabels comes first, since it makes the
 * kanban that open hands to the view and served looks up. open then builds window and view,
 * attaches the recorders and waits for the labels, after which rows can be clicked. A test may
 * repeat this if it clears the delegate, resets the window and nulls the view pointer in between.
 */
#pragma once
// Alice signed in against the emulator with a kanban of labels seeded there, and the label
// window for one of its cards shown in a custom-title window; alerts are recorded, Done is
// recorded by a delegate.
#include <QJsonArray>
#include <QJsonObject>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>

#include "EngineTestSupport.h"
#include "NetworkDrain.h"
#include "TestSupport.h"
#include "core/foundation/BundleEx.h"
#include "core/kanban/CardData.h"
#include "support/kanban/KanbanTestSupport.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/CursorButton.h"
#include "ui/kanban/BoardTagViewController.h"
#include "ui/kanban/BoardTagViewControllerTable.h"
#include "ui/kanban/ColorCollectionViewItem.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace labeltest {

using kanbantest::userIdOf;

// Alerts become list entries instead of dialogs, which would wait for a click. The using line
// keeps showAlert's base overloads visible, which the override would otherwise hide.
class RecordingTagView : public BoardTagViewController {
 public:
  using BoardTagViewController::showAlert;
  void showAlert(const QString& message) override { alerts << message; }
  QStringList alerts;
};

// Titles are copied at the time of the call, so a label renamed later does not change an earlier
// report.
struct DoneRecorder : BoardTagViewControllerDelegate {
  void boardTagSettingSelectTags(const QList<BoardTagPtr>& tags, BoardTagViewController* vc) override {
    QStringList titles;
    for (const BoardTagPtr& tag : tags) titles << tag->title;
    reports << titles;
    from = vc;
  }
  QList<QStringList> reports;
  BoardTagViewController* from = nullptr;
};

class LabelWindowTest : public enginetest::EngineTest {
 protected:
  void TearDown() override {
    // The view must not report to the recorder while it is being destroyed. The pointer is raw, so
    // a test that resets the window itself has to null it, or this line would use a deleted view.
    if (view) view->setDelegate(nullptr);
    window.reset();
    // Replies still on their way are worked off after the window is gone and before the base
    // fixture tears down.
    EXPECT_TRUE(testsupport::drainWithNetwork());
    enginetest::EngineTest::TearDown();
  }

  QString tagPath() const { return QStringLiteral("/message/v2/kanban/%1/tag").arg(userIdOf(QStringLiteral("alice"))); }
  // Seeds alice's kanban with the labels {title, color}; answers their ids in that order.
  QList<qint64> seedLabels(const QJsonArray& tags) {
    const QString room = QStringLiteral("%1-%2").arg(userIdOf("alice")).arg(userIdOf("bob"));
    const QJsonObject made =
        emulator
            ->control(QStringLiteral("board.seed"), QJsonObject{{"owner", "alice"}, {"roomId", room}, {"tags", tags}})
            .toObject();
    // The view gets a record holding nothing but the id, so its labels have to come from the
    // service.
    kanban = std::make_shared<KanbanData>();
    kanban->kanbanId = made.value("kanbanId").toInteger();
    QList<qint64> ids;
    for (const QJsonValue& id : made.value("tagIds").toArray()) ids << id.toInteger();
    return ids;
  }
  // Opens the window for a card carrying the labels of `cardTagIds` and waits for the list.
  void open(const QList<qint64>& cardTagIds = {}, const QList<qint64>& selected = {}) {
    window =
        std::make_unique<CustomTittleWindowController>(foundation::localized(BoardTagViewController::kWindowTitleKey));
    view = new RecordingTagView;
    auto card = std::make_shared<CardData>();
    for (const qint64 id : cardTagIds) {
      // The card's labels carry only their ids; titles and colors on show must therefore come from
      // the loaded list.
      auto tag = BoardTag::initWithData(QJsonObject{{"tagId", id}});
      card->tags << tag;
    }
    view->setKanbanData(kanban);
    view->setCardData(card);
    view->setSelectedTagIds(selected);
    view->setDelegate(&done);
    view->setCloseWindowCompletion([this] { ++closed; });
    window->setContentViewController(view);
    window->resize(420, 600);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    ASSERT_TRUE(loaded());
  }
  // Waits for the labels and the end of the request.
  bool loaded() {
    // Without labels in 20 seconds the second wait is skipped. Where a list may end up empty,
    // settled() is the one to use.
    return testsupport::spinUntil([&] { return !view->tags().isEmpty(); }, 20000) && settled();
  }
  bool settled() {
    return testsupport::drainWithNetwork() &&
           testsupport::spinUntil([&] { return !view->progressMaskView()->isVisible(); });
  }
  QStringList shown() const {
    QStringList out;
    for (const BoardTagPtr& tag : view->shownTags()) out << tag->title;
    return out;
  }
  // Gives -1 for a title not on show, and the first row when two labels share a title.
  int rowOf(const QString& title) const { return static_cast<int>(shown().indexOf(title)); }
  QRect rowRect(int row) const { return view->tagTableView()->rowRect(row); }
  void clickRow(const QString& title) {
    const int row = rowOf(title);
    ASSERT_GE(row, 0) << title.toStdString();
    QTest::mouseClick(view->tagTableView()->viewport(), Qt::LeftButton, Qt::NoModifier, rowRect(row).center());
  }
  // Opens the row's menu with its more button; answers the menu.
  QMenu* openMenu(const QString& title) {
    const int row = rowOf(title);
    EXPECT_GE(row, 0) << title.toStdString();
    // EXPECT does not leave the function, and ASSERT cannot be used in one that returns a value,
    // hence the separate exit. entry() accepts the null menu.
    if (row < 0) return nullptr;
    QTest::mouseClick(view->tagTableView()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      BoardTagTableCellView::moreButtonRect(rowRect(row)).center());
    return view->rowMenu();
  }
  // Matches by the text in the current language, so the language must not change between opening
  // the menu and this call.
  static QAction* entry(QMenu* menu, const char* key) {
    if (!menu) return nullptr;
    for (QAction* action : menu->actions())
      if (action->text() == foundation::localized(QString::fromLatin1(key))) return action;
    return nullptr;
  }
  void type(QWidget* widget, const QString& text) { QTest::keyClicks(widget, text); }
  // The emulator's labels of the kanban as {title: color}.
  QMap<QString, int> served() {
    // Keyed by title: labels of the same title fall together and the last one's color stays.
    QMap<QString, int> out;
    for (const QJsonValue& k : emulator->control(QStringLiteral("board.state")).toObject().value("kanbans").toArray()) {
      if (k.toObject().value("kanbanId").toInteger() != kanban->kanbanId.value_or(-1)) continue;
      for (const QJsonValue& t : k.toObject().value("tags").toArray())
        out.insert(t.toObject().value("title").toString(), t.toObject().value("color").toInt());
    }
    return out;
  }

  KanbanDataPtr kanban;
  std::unique_ptr<CustomTittleWindowController> window;
  RecordingTagView* view = nullptr;
  DoneRecorder done;
  int closed = 0;
};

}  // namespace labeltest
