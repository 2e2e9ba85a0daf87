// The list creation cell: its two states, the 60-unit name and the counter.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/BoardCursorButton.h"
#include "ui/kanban/BoardCreateCell.h"

namespace {
struct Recorder : BoardCreateCellDelegate {
  QStringList names;
  void didBoardCreateCellTapSaveButton(const QString& name, BoardCreateCell*) override { names << name; }
};
}  // namespace

TEST(BoardCreateCellTest, NameFieldCountsCutsAndSends) {
  Recorder recorder;
  BoardCreateCell cell;
  cell.delegate = &recorder;
  cell.show();
  EXPECT_FALSE(cell.editing());
  QTest::mouseClick(cell.addButton(), Qt::LeftButton);
  ASSERT_TRUE(cell.editing());
  QLineEdit* field = cell.boardTextField();
  EXPECT_EQ(cell.countLabel()->text(), QStringLiteral("0/60"));

  // Pasting 75 characters keeps the first 60.
  QApplication::clipboard()->setText(QString(75, QLatin1Char('n')));
  field->paste();
  EXPECT_EQ(field->text(), QString(60, QLatin1Char('n')));
  EXPECT_EQ(cell.countLabel()->text(), QStringLiteral("60/60"));

  // Escape empties the field and stays open.
  QTest::keyClick(field, Qt::Key_Escape);
  EXPECT_TRUE(field->text().isEmpty());
  EXPECT_EQ(cell.countLabel()->text(), QStringLiteral("0/60"));
  EXPECT_TRUE(cell.editing());

  // Return with nothing does nothing; spaces are sent as typed; the cell stays open.
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_TRUE(recorder.names.isEmpty());
  QTest::keyClicks(field, QStringLiteral("   "));
  QTest::keyClick(field, Qt::Key_Return);
  field->setText(QStringLiteral("Backlog"));
  QTest::mouseClick(cell.saveButton(), Qt::LeftButton);
  EXPECT_EQ(recorder.names, (QStringList{"   ", "Backlog"}));
  EXPECT_TRUE(cell.editing());

  // The close button returns to the button; opening again shows an empty field.
  QTest::mouseClick(cell.closeButton(), Qt::LeftButton);
  EXPECT_FALSE(cell.editing());
  QTest::mouseClick(cell.addButton(), Qt::LeftButton);
  EXPECT_TRUE(field->text().isEmpty());
  EXPECT_EQ(cell.countLabel()->text(), QStringLiteral("0/60"));
  cell.delegate = nullptr;
}
