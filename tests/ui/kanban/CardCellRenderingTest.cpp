// Renderings of a column of card rows in two languages, both sizes and the select mode.
#include <gtest/gtest.h>

#include <QPainter>
#include <QWidget>
#include <memory>

#include "KanbanTestCards.h"
#include "TestSupport.h"
#include "core/foundation/BundleEx.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/kanban/CardCell.h"

using namespace kanbantest;

namespace {

// Paints the rows one under the other on the list column's grey, as a host list would.
class RowsView : public QWidget {
 public:
  // Rows are stacked from 8 pixels below the top edge. The list heights and the painted rectangles
  // both come from calculateCellHeightWithCard, so a row that paints more than it measured runs
  // into the next one in the picture.
  RowsView(const QList<CardDataPtr>& cards, int width, bool small, bool select) : small_(small) {
    int height = 8;
    for (const auto& card : cards) {
      auto cell = std::make_unique<CardCell>();
      // Set before the setup, because the setup starts the cover fetch and the picture's arrival
      // asks for a repaint through this callback. The widget owns the cells, so the captured
      // pointer is valid as long as they are.
      cell->needsDisplay = [this] { update(); };
      cell->setupWithCard(card, width, small);
      cell->setSelectMode(select);
      // The cell is not in the list yet, so the size is its own index: in select mode rows 0 and 2
      // are selected, rows 1 and 3 are not.
      cell->setSelectedStyle(select && cells_.size() % 2 == 0);
      const int rowHeight = int(CardCell::calculateCellHeightWithCard(*card, width, small));
      rows_.emplace_back(0, height, width, rowHeight);
      height += rowHeight;
      // rows_ and cells_ grow together, and paintEvent pairs them by index.
      cells_.push_back(std::move(cell));
    }
    resize(width, height + 8);
  }
  const std::vector<std::unique_ptr<CardCell>>& cells() const { return cells_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), StyleUtil::colorWithHex(QStringLiteral("EEEFF4")));
    for (size_t i = 0; i < cells_.size(); ++i) cells_[i]->paint(&painter, rows_[i]);
  }

 private:
  bool small_;
  std::vector<std::unique_ptr<CardCell>> cells_;
  std::vector<QRect> rows_;
};

// The order matters to the test below: the overdue card has to be at index 1, where the date text
// is checked, and the card with the picture cover last, where the test waits for the image.
QList<CardDataPtr> sampleCards(const QString& language) {
  const bool ja = language == QLatin1String("ja");
  QList<CardDataPtr> cards;
  auto bare = card(ja ? QStringLiteral("議事録を共有する") : QStringLiteral("Share the meeting notes"), 1);
  cards << bare;

  auto overdue =
      card(ja ? QStringLiteral("リリースノートを準備し、翻訳チームと確認してから、来週の月曜日までにすべての"
                               "プラットフォーム向けのストア説明文を更新して公開する。さらに画面写真も撮り直す")
              : QStringLiteral("Prepare the release notes, check them with the translation team and update "
                               "the store texts of every platform before Monday, then retake all the "
                               "screenshots and publish"),
           2);
  // Two days back in seconds, so the date gets the overdue prefix.
  overdue->expire = dueIn(-2 * 86400);
  overdue->tags = {tag(ja ? QStringLiteral("緊急") : QStringLiteral("Urgent"), 19),
                   tag(ja ? QStringLiteral("リリース") : QStringLiteral("Release"), 4)};
  cards << overdue;

  auto colour = card(ja ? QStringLiteral("デザインの見直し") : QStringLiteral("Review the design"), 3);
  // A small number in this field is a palette colour, not an attachment key, so this card gets the
  // low band without fetching a picture.
  colour->coverObjectID = QStringLiteral("7");
  colour->expire = dueIn(5 * 86400);
  colour->checkList = {todo(true), todo(true), todo(false), todo(false), todo(false)};
  colour->cardFiles = {file("obj-a", "spec.pdf"), file("obj-b", "mock.png")};
  colour->delegateContacts = {person("ann", "Ann Lee"), person("bob", "Bob"), person("chen", "Chen")};
  colour->tags = {tag(ja ? QStringLiteral("デザイン") : QStringLiteral("Design"), 9),
                  tag(ja ? QStringLiteral("UI レビュー") : QStringLiteral("UI review"), 12),
                  tag(ja ? QStringLiteral("第2四半期") : QStringLiteral("Q2"), 15),
                  tag(ja ? QStringLiteral("フロントエンド") : QStringLiteral("Front end"), 2)};
  cards << colour;

  auto picture = card(ja ? QStringLiteral("新しい表紙写真") : QStringLiteral("New cover photo"), 4);
  picture->cardFiles = {file("cover-picture-key", "cover.jpg")};
  // The same key as the image attachment above. A cover that matches none of the card's pictures
  // is not fetched, and the wait for the last cell's image would time out.
  picture->coverObjectID = QStringLiteral("cover-picture-key");
  picture->checkList = {todo(true), todo(false)};
  // Eight members are more than the six avatars a cell makes, so the strip is drawn at its
  // fullest.
  for (int i = 0; i < 8; ++i)
    picture->delegateContacts << person(QStringLiteral("user%1").arg(i), QStringLiteral("Member %1").arg(i));
  cards << picture;
  return cards;
}

TEST(CardCellRenderingTest, RowsInTwoLanguagesBothSizesAndSelectMode) {
  // The fetch hook is shared by all cells; this copy is put back at the end of the test.
  const CardCell::CoverBytesFetch saved = CardCell::coverBytesFetch();
  // A gradient picture, answered at once as a cached cover would be.
  QImage photo(640, 360, QImage::Format_RGB32);
  {
    // The inner block ends the painter before the image is encoded.
    QPainter painter(&photo);
    QLinearGradient gradient(0, 0, 640, 360);
    gradient.setColorAt(0, QColor(60, 120, 200));
    gradient.setColorAt(1, QColor(240, 170, 80));
    painter.fillRect(photo.rect(), gradient);
  }
  QByteArray bytes;
  {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    photo.save(&buffer, "PNG");
  }
  // The bytes are captured by value and handed over inside the call itself, before the setup has
  // returned.
  CardCell::coverBytesFetch() = [bytes](const QString&, std::optional<qint64>,
                                        std::function<void(const std::optional<QByteArray>&)> done) { done(bytes); };
  struct Variant {
    const char* name;
    int width;
    bool small;
    bool select;
  };
  for (const char* language : {"en", "ja"}) {
    // Comes before the cells are built, since their setup takes localized text such as the overdue
    // prefix.
    BundleEx::setLanguage(QString::fromLatin1(language));
    for (const Variant& variant : {Variant{"normal", 272, false, false}, Variant{"small", 180, true, false},
                                   Variant{"select", 360, false, true}}) {
      const auto cards = sampleCards(QString::fromLatin1(language));
      RowsView view(cards, variant.width, variant.small, variant.select);
      view.show();
      // Runs the event loop until the cover is decoded; a snapshot taken earlier could show an
      // empty band.
      ASSERT_TRUE(testsupport::spinUntil([&] { return !view.cells().back()->coverImage().isNull(); }));
      EXPECT_EQ(view.cells()[1]->dateText().startsWith(BundleEx::localizedStringForKey("Overdue")), true);
      testsupport::saveSnapshot(&view, QStringLiteral("KanbanCardRows-%1-%2").arg(variant.name, language));
    }
  }
  BundleEx::setLanguage(QStringLiteral("en"));
  CardCell::coverBytesFetch() = saved;
}

}  // namespace
