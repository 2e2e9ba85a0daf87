// GIF and file rows in the real view, loaded from the room as the user opens it.
#include "RowModelTestSupport.h"

namespace {

using imtest::json;
using imtest::localNoon;

// Adds nothing to the shared fixture; it only gives these tests a suite name of their own.
class RowModelRender : public imtest::IMRowsTest {};

TEST_F(RowModelRender, GIFAndFileRowsRender) {
  struct Line {
    int kind;
    bool own;
    QJsonObject payload;
  };
  // The names are chosen to strain the layout: one wider than its bubble, emoji, right-to-left
  // text, and both directions in one line.
  const Line lines[] = {
      {7, false, {{"gif_key", "abc"}}},
      {7, true, {{"gif_url", "https://media.giphy.com/cat.gif"}, {"gif_width", 200}, {"gif_height", 120}}},
      {8, false, {{"file_name", "Quarterly report.pdf"}, {"file_size", 482133}, {"forward_from", "*"}}},
      {8,
       true,
       {{"file_name", "A very long file name that keeps going well past the width of the bubble - final v3.docx"},
        {"file_size", 12}}},
      {8, false, {{"file_name", "📎🎉.zip"}, {"file_size", 2048}, {"expired", 1}}},
      {8, true, {{"file_name", "تقرير المبيعات.xlsx"}, {"file_size", 73400320}}},
      {8, false, {{"file_name", "設計書 design שלום.txt"}, {"file_size", 999}}},
  };
  int i = 0;
  for (const Line& line : lines) {
    roomtest::Msg m;
    m.room = roomId;
    m.kind = line.kind;
    // Later lines get later times, so the loaded rows keep the order of the table and messages[i]
    // belongs to lines[i].
    m.time = localNoon(0, 30 * i);
    m.serverTime = m.time;
    m.globalId = 7100 + i++;
    m.owner = line.own ? accountName : QStringLiteral("peer");
    m.text = json(line.payload);
    addMessage(m);
  }
  // Called after the records are added, since the view loads its rows from the room.
  IMViewController& vc = loadedView();
  showView();
  // Stops the test here if a row is missing, before the checks below index into the list.
  ASSERT_EQ(vc.messages.size(), std::size(lines));
  EXPECT_EQ(vc.messages[0]->getGIFDisplaySize(), QSizeF(100, 100));
  // 200 by 120 is shown unscaled, while the row before it, without an address, gets the
  // placeholder size.
  EXPECT_EQ(vc.messages[1]->getGIFDisplaySize(), QSizeF(200, 120));
  // The file whose payload has expired set to 1.
  EXPECT_EQ(vc.messages[4]->maskType, 1);
  EXPECT_EQ(vc.messages[5]->text, QStringLiteral("تقرير المبيعات.xlsx"));
  snapshotBothEnds(vc, QStringLiteral("im-gif-and-file-rows"));
}

}  // namespace
