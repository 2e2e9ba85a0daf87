// The language page as drawn: each language's name stands clear of its checkbox, level with it,
// and is not cut, the Burmese name (tall glyphs that reach left of their pen position) included.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <utility>

#include "TestSupport.h"
#include "core/foundation/BundleEx.h"
#include "core/settings/InAppSettingManager.h"
#include "ui/settings/pages/SettingLanguageViewController.h"
#include "ui/settings/pages/SettingPageStyle.h"

namespace {

// Pixels that differ from the page's background: the checkbox's ring and the names' glyphs.
bool inked(QRgb pixel, QRgb background) {
  return qAbs(qRed(pixel) - qRed(background)) + qAbs(qGreen(pixel) - qGreen(background)) +
             qAbs(qBlue(pixel) - qBlue(background)) >
         60;
}

struct Row {
  int checkboxRight = -1;  // last inked column of the first inked run (the checkbox)
  int textLeft = -1;       // first inked column after it (the name)
  bool inkOnTopEdge = false;
  bool inkOnBottomEdge = false;
  // Middles of the checkbox's and the name's inked rows, doubled to stay whole.
  int checkboxMiddle2 = 0;
  int textMiddle2 = 0;
};

// The first and last inked rows of the band within the columns [from, to].
std::pair<int, int> inkedRows(const QImage& shot, const QRect& band, int from, int to, QRgb background) {
  int top = -1;
  int bottom = -1;
  for (int y = band.top(); y <= band.bottom(); ++y) {
    for (int x = from; x <= to; ++x) {
      if (!inked(shot.pixel(x, y), background)) continue;
      if (top < 0) top = y;
      bottom = y;
      break;
    }
  }
  return {top, bottom};
}

// Reads one row band of the drawn page: the runs of inked columns from the left.
Row readRow(const QImage& shot, const QRect& band, QRgb background) {
  Row row;
  bool inRun = false;
  int runs = 0;
  for (int x = band.left(); x <= band.right(); ++x) {
    bool any = false;
    for (int y = band.top(); y <= band.bottom() && !any; ++y) any = inked(shot.pixel(x, y), background);
    if (any && !inRun) {
      ++runs;
      if (runs == 2) row.textLeft = x;
    }
    if (!any && inRun && runs == 1) row.checkboxRight = x - 1;
    inRun = any;
  }
  if (row.checkboxRight >= 0 && row.textLeft >= 0) {
    const auto box = inkedRows(shot, band, band.left(), row.checkboxRight, background);
    const auto text = inkedRows(shot, band, row.textLeft, band.right(), background);
    row.checkboxMiddle2 = box.first + box.second;
    row.textMiddle2 = text.first + text.second;
  }
  for (int x = band.left(); x <= band.right(); ++x) {
    row.inkOnTopEdge = row.inkOnTopEdge || inked(shot.pixel(x, band.top()), background);
    row.inkOnBottomEdge = row.inkOnBottomEdge || inked(shot.pixel(x, band.bottom()), background);
  }
  return row;
}

TEST(LanguageListLayoutTest, EveryNameKeepsAGapFromItsCheckboxStandsLevelAndIsNotCut) {
  for (const QString& language : {QStringLiteral("en"), QStringLiteral("my")}) {
    SCOPED_TRACE(language.toStdString());
    BundleEx::setLanguage(language);
    SettingLanguageViewController page;
    page.resize(560, 520);
    page.show();
    QApplication::processEvents();
    const QImage shot = page.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    testsupport::saveSnapshot(&page, QStringLiteral("settings_language_list_") + language);
    const QRgb background = shot.pixel(2, 2);
    const QVariantList& table = InAppSettingManager::languageTable();
    ASSERT_EQ(page.languageButtons().size(), table.size());
    for (int i = 0; i < table.size(); ++i) {
      const QString name = table.at(i).toMap().value(QStringLiteral("name")).toString();
      SCOPED_TRACE(name.toStdString());
      // The row: the checkbox's height band, across the page.
      const QPushButton* checkbox = page.languageButtons().at(i);
      const QRect box(checkbox->mapTo(&page, QPoint(0, 0)), checkbox->size());
      const QRect band(0, box.top(), shot.width(), box.height());
      const Row row = readRow(shot, band, background);
      ASSERT_GE(row.checkboxRight, 0) << "no checkbox drawn";
      ASSERT_GE(row.textLeft, 0) << "no name drawn apart from the checkbox";
      EXPECT_GE(row.textLeft - row.checkboxRight - 1, 6) << "the name touches its checkbox";
      // The name's glyphs stand level with the checkbox, whatever the script's line height.
      EXPECT_LE(qAbs(row.textMiddle2 - row.checkboxMiddle2), 6) << "the name sits off its checkbox's middle";
      // Ink on the band's edge is a glyph cut off by its row.
      EXPECT_FALSE(row.inkOnTopEdge) << "the name is cut at its top";
      EXPECT_FALSE(row.inkOnBottomEdge) << "the name is cut at its bottom";
    }
  }
  BundleEx::setLanguage(QStringLiteral("en"));
}

}  // namespace
