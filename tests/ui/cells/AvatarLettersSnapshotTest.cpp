// The letters of a name avatar in the message rows: the name's first character as it is written,
// the same rule as the chat list and the other lists, in Latin, Japanese and Thai names.
#include "CellTestSupport.h"
#include "MediaRowStrip.h"

using namespace celltest;
using cells::CellKind;

namespace {

class AvatarLettersSnapshotTest : public CellTest {};

TEST_F(AvatarLettersSnapshotTest, GroupSendersShowTheirNamesFirstCharacterAsWritten) {
  struct Case {
    QString sender;
    QString name;
    QString letters;
  };
  const Case cases[] = {
      {QStringLiteral("emile"), QStringLiteral("émile"), QStringLiteral("é")},
      {QStringLiteral("bob"), QStringLiteral("bob"), QStringLiteral("b")},
      {QStringLiteral("Zed"), QStringLiteral("Zed"), QStringLiteral("Z")},
      {QStringLiteral("yuki"), QStringLiteral("ゆき"), QStringLiteral("ゆ")},
      {QStringLiteral("somchai"), QStringLiteral("สมชาย"), QStringLiteral("ส")},
      {QStringLiteral("nobody"), QString(), QStringLiteral("U")},
  };
  mediarows::RowStrip strip;
  qint64 row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    auto m = model(record<GroupChat>(2, c.sender), c.name);
    m->item = std::make_shared<TestBubbleItem>(QSizeF(180, 36), QColor(0xE6, 0xE9, 0xF2), QStringLiteral("hello"));
    static_cast<TestBubbleItem*>(m->item.get())->view().textColor = QColor(0x03, 0x07, 0x1A);
    auto cell = cells::makeCell(CellKind::CustomIncoming);
    cell->setHost(&host);
    cell->setDelegate(&delegate);
    cell->setData(m, row, {});
    EXPECT_EQ(cell->nameAvatarContentView.text, c.letters);
    EXPECT_FALSE(cell->nameAvatarContentView.hidden);
    const double height = cells::rowHeight(CellKind::CustomIncoming, *m, row, {});
    strip.append(std::move(cell), height);
    ++row;
  }
  EXPECT_FALSE(strip.save(QStringLiteral("Cells_avatar_letters"), 480).isNull());
}

}  // namespace
