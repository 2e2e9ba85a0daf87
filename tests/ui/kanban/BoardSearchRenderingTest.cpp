// Renderings of the search panel with labels, chosen items and persons, and of the two list
// cells of the same family, in two languages.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPainter>
#include <QTest>

#include "BoardSearchTestSupport.h"
#include "TestSupport.h"
#include "core/foundation/BundleEx.h"
#include "ui/foundation/SearchBarView.h"
#include "ui/kanban/BoardSearchExecutorContainerCellView.h"
#include "ui/kanban/BoardSearchHeaderCellView.h"
#include "ui/kanban/BoardSearchSelectionCellView.h"
#include "ui/kanban/BoardSearchTagCellView.h"
#include "ui/kanban/BoardSearchTagContainerCellView.h"
#include "ui/kanban/BoardSearchViewController.h"

using namespace searchtest;

namespace {

// Paints the two list cells one under the other.
class ListCellsSample : public QWidget {
 public:
  // Three rows of 48 make the height of 144: a header, a chosen label, and an unchosen one with a
  // long name.
  explicit ListCellsSample(bool ja) {
    setFixedSize(360, 3 * 48);
    header_.setTitle(ja ? QStringLiteral("ラベル") : QStringLiteral("Labels"));
    first_.setData(*label(1, ja ? QStringLiteral("不具合") : QStringLiteral("Bug"), 1), true);
    second_.setData(*label(2,
                           ja ? QStringLiteral("とても長いラベルの名前がここに入ります")
                              : QStringLiteral("A label with a rather long name that elides"),
                           12),
                    false);
  }

 protected:
  // The cells are not child widgets: each paints into the rectangle it is given, at y 0, 48 and
  // 96. The background is filled first, as it would otherwise cover them. A change of row height
  // must also be made in the fixed size set by the constructor.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0xFA, 0xFA, 0xFA));
    header_.paint(&painter, QRectF(0, 0, width(), 48));
    first_.paint(&painter, QRectF(0, 48, width(), 48));
    second_.paint(&painter, QRectF(0, 96, width(), 48));
  }

 private:
  BoardSearchHeaderCellView header_;
  BoardSearchTagCellView first_;
  BoardSearchTagCellView second_;
};

TEST(BoardSearchRenderingTest, PanelInTwoLanguages) {
  for (const char* language : {"en", "ja"}) {
    BundleEx::setLanguage(QString::fromLatin1(language));
    const bool ja = QLatin1String(language) == QLatin1String("ja");
    // Made anew for each language and after the language is set, so no choice or text is carried
    // over from the pass before.
    BoardSearchViewController panel;
    panel.resize(BoardSearchViewController::kPanelWidth, BoardSearchViewController::kPanelHeight);
    const QList<BoardTagPtr> tags = {
        label(1, ja ? QStringLiteral("不具合") : QStringLiteral("Bug"), 1),
        label(2, ja ? QStringLiteral("アイデア") : QStringLiteral("Idea"), 12),
        label(3, ja ? QStringLiteral("運用") : QStringLiteral("Operations"), 5),
        label(4, ja ? QStringLiteral("ドキュメント") : QStringLiteral("Documentation"), 17),
        label(5, ja ? QStringLiteral("とても長いラベルの名前") : QStringLiteral("Waiting for the customer"), 9),
        label(6, ja ? QStringLiteral("デザイン") : QStringLiteral("Design"), 3),
    };
    panel.viewModel()->setTags(tags);
    // The first two persons have the same name and different accounts, and only the first is
    // chosen below.
    const QList<ContactPtr> people = {
        person("kim.one", ja ? QStringLiteral("金") : QStringLiteral("Kim")),
        person("kim.two", ja ? QStringLiteral("金") : QStringLiteral("Kim")),
        person("lee", ja ? QStringLiteral("李 美咲") : QStringLiteral("Lee Morgan")),
        person("noor", ja ? QStringLiteral("佐藤 花子") : QStringLiteral("Noor Haddad")),
    };
    panel.setupUsers(people);
    // The choices go straight into the view model, not through clicks: one label and two persons.
    // reloadData follows once they are all made, so the panel is brought up to date with the
    // labels, persons and choices together.
    panel.viewModel()->toggleTag(tags.at(1));
    panel.viewModel()->toggleUser(people.at(0));
    panel.viewModel()->toggleUser(people.at(2));
    panel.reloadData();
    panel.searchBarView()->textField()->setText(ja ? QStringLiteral("請求書") : QStringLiteral("invoice"));
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    // The row of chosen items has height 0 while it is empty, so a height above 0 shows that the
    // three choices have reached the layout. Without the wait the snapshot could be taken before
    // that.
    ASSERT_TRUE(testsupport::spinUntil([&] { return panel.selectionCell()->height() > 0; }));
    testsupport::saveSnapshot(&panel, QStringLiteral("KanbanSearchPanel-%1").arg(language));

    ListCellsSample cells(ja);
    cells.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&cells));
    testsupport::saveSnapshot(&cells, QStringLiteral("KanbanSearchListCells-%1").arg(language));
  }
  // Back to English, since the language outlives this test and the loop ends on Japanese.
  BundleEx::setLanguage(QStringLiteral("en"));
}

}  // namespace
