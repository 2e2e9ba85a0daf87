// The name over a member's bubble in a group: the member's contact name (its remark, else its
// display name) where the user knows the member, else the member's name in the group, else the
// account name; rendered in English and Thai.
#include "GroupViewTestSupport.h"
#include "core/foundation/BundleEx.h"
#include "ui/cells/IMTableCellView.h"
#include "ui/foundation/Palette.h"

namespace grouptest {
namespace {

class GroupSenderNameTest : public GroupViewTest {
 protected:
  // The language is the process's: later tests read English.
  void TearDown() override {
    BundleEx::setLanguage(QStringLiteral("en"));
    GroupViewTest::TearDown();
  }
  qsizetype bubblePixels() {
    const QImage shot = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb bubble = palette::incomingBubble().rgb();
    qsizetype count = 0;
    for (int y = 0; y < shot.height(); ++y) {
      const auto* line = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
      for (int x = 0; x < shot.width(); ++x) count += (line[x] | 0xFF000000u) == (bubble | 0xFF000000u);
    }
    return count;
  }
  // The table's own cell of the row (a new one would take the row's bubble away from it).
  IMTableCellView* cellAt(int row) { return view->tableView()->viewAtRow(row, false); }
  void addKnownContact(const QString& account, const QString& display, const QVariant& remark) {
    inDB([&](database::Connection& db) {
      EXPECT_TRUE(db.executeUpdate(QStringLiteral("INSERT INTO Contact (account_name, display_name, edit_display_name, "
                                                  "friend) VALUES (?, ?, ?, 1)"),
                                   {account, display, remark}));
    });
  }
};

TEST_F(GroupSenderNameTest, KnownMembersShowTheirContactNamesOverTheirBubbles) {
  for (const QString& language : {QStringLiteral("en"), QStringLiteral("th")}) {
    SCOPED_TRACE(language.toStdString());
    TearDown();
    SetUp();
    BundleEx::setLanguage(language);
    addGroup();
    // alice is a contact with a remark; bob only a member; carol a member without a name there.
    addKnownContact(QStringLiteral("alice"), QStringLiteral("Alice Liddell"), QStringLiteral("อลิซ ที่ทำงาน"));
    addMessage(QStringLiteral("alice"), 0, QStringLiteral("สวัสดีทุกคน"));
    addMessage(QStringLiteral("bob"), 1, QStringLiteral("Hello all"));
    addKnownContact(QStringLiteral("dave"), QStringLiteral("Dave Display"), QVariant());
    addMessage(QStringLiteral("dave"), 2, QStringLiteral("Dave here"));
    makeView(QSize(640, 480));
    showView();
    ASSERT_EQ(view->rows.size(), 3u);
    const QString names[] = {QStringLiteral("อลิซ ที่ทำงาน"), QStringLiteral("Bob"), QStringLiteral("Dave Display")};
    for (int row = 0; row < 3; ++row) {
      IMTableCellView* cell = cellAt(row);
      ASSERT_TRUE(cell && cell->nameLabel);
      EXPECT_EQ(cell->nameLabel->text, names[row]) << row;
    }
    // The text bubbles paint once the table has laid their rows out.
    EXPECT_TRUE(testsupport::spinUntil([&] { return bubblePixels() > 3 * 400; }));
    EXPECT_FALSE(testsupport::saveSnapshot(view.get(), QStringLiteral("group-sender-names-") + language).isNull());
  }
}

}  // namespace
}  // namespace grouptest
