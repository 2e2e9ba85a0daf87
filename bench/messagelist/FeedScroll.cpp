/*
 * Times the feed's table and a hand-written QPainter loop over the same generated posts, and the
 * table alone on width changes. runFeedCase scrolls the table first, then asks its cards for their
 * heights, and the bare loop places its own drawing by those heights, so both sides cover the same
 * distance with the same amount of content. Every timed frame ends with pixels in an image, and
 * times are kept in seconds until they are printed.
 */
#include "FeedScroll.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QPainter>
#include <QScrollBar>
#include <cstdio>
#include <vector>

#include "ListFigures.h"
#include "core/posts/PostPayload.h"
#include "ui/posts/BVPostViewController.h"
#include "ui/posts/PostFeedLayout.h"
#include "ui/posts/PostFeedTableView.h"

namespace bench {

namespace {

// Repeats the sentence 1 to 9 times by i % 9: post 0 gets one copy, post 8 nine, and post 9 starts
// again with one.
QString textOf(int i) {
  static const QString words = QStringLiteral(
      "We walked along the coast and stopped at every bay, the light changing with each turn of the road. ");
  return words.repeated(1 + i % 9);  // from one line to well past the cut
}

// Builds post i from its number alone, so both cases see the same feed. Photos go to multiples of
// 3, for which 1 + i % 6 is either 1 or 4: post 3 has four photos, post 6 has one. Multiples of 4
// get the PDF, so post 4 has just the file, and post 12 has one photo and the file.
posts::PostPtr postOf(int i) {
  QJsonArray files;
  if (i % 3 == 0)
    for (int f = 0; f < 1 + i % 6; ++f)
      files.append(QJsonObject{{"objectId", QStringLiteral("p%1_%2").arg(i).arg(f)},
                               {"creatorId", 7},
                               {"filename", QStringLiteral("photo%1.jpg").arg(f)}});
  if (i % 4 == 0)
    files.append(QJsonObject{{"objectId", QStringLiteral("f%1").arg(i)}, {"creatorId", 7}, {"filename", "report.pdf"}});
  const QString payload = posts::PostPayload::encodePayload(posts::PostPayload::postContent(textOf(i), QString()), "0",
                                                            posts::PostPayload::createHashContentKey("bob", "0"));
  // The note id and the creation time both fall as i grows, by 1 and by one minute, so the list
  // runs from the newest post to the oldest. The bare cards work out their dates from the same
  // formula.
  return posts::Post::initWithJSONDic(QJsonObject{{"noteId", 100000 - i},
                                                  {"roomId", "0"},
                                                  {"payload", payload},
                                                  {"creatorId", 7},
                                                  {"creatorName", "bob"},
                                                  {"creatorDisplayname", "Bob Lee"},
                                                  {"createTime", 1767225600000LL - i * 60000LL},
                                                  {"files", files},
                                                  {"likeCount", i % 5},
                                                  {"replyCount", i % 7}});
}

void report(const char* side, const std::vector<double>& frames) {
  std::printf("  %-6s frames %5zu   median %7.3f ms   p99 %7.3f ms\n", side, frames.size(),
              percentile(frames, 0.5) * 1000, percentile(frames, 0.99) * 1000);
}

}  // namespace

// The step is cut to a whole number in both loops, so it must be at least 1 for them to advance.
bool runFeedCase(int count, int width, int height, double step, QString& problem) {
  SocialPostModel::PostList list;
  for (int i = 0; i < count; ++i) list.append(postOf(i));

  // The program: the feed window's own list and cards, never shown, painted into an image.
  BVPostViewController window;
  window.resize(width, height);
  window.model()->allPostList = list;
  PostFeedTableView* table = window.tableView();
  // The window is never shown and so gets no layout pass from Qt; the table's size is therefore
  // set by hand before its rows are loaded.
  table->resize(width, height);
  table->reloadData();
  QCoreApplication::processEvents();
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  std::vector<double> program;
  std::vector<int> heights;
  QScrollBar* bar = table->verticalScrollBar();
  // A range of 0 means there is nothing to scroll, so the posts together must be taller than the
  // viewport for the case to run.
  if (bar->maximum() <= 0) {
    problem = QStringLiteral("the feed's list did not lay out its rows");
    return false;
  }
  // One frame is the scroll, the events it queued and the painting of the viewport, all inside the
  // timer.
  for (int value = 0; value <= bar->maximum(); value += static_cast<int>(step)) {
    QElapsedTimer timer;
    timer.start();
    bar->setValue(value);
    QCoreApplication::processEvents();
    table->viewport()->render(&image);
    program.push_back(timer.nsecsElapsed() / 1e9);
  }
  const int viewportWidth = table->viewport()->width();
  // Heights are asked for at the viewport's width, which can be less than the window's when a
  // scroll bar takes room, and outside the timed frames.
  for (int row = 0; row < count; ++row) heights.push_back(window.cellForRow(row)->heightForWidth(viewportWidth));

  // The bare loop: the card's parts at the same heights painted straight with QPainter: shadow and
  // card, avatar with initials, name, date, the text clipped to its area, photo tiles, a file
  // chip, the counts and the action bar with its two buttons.
  std::vector<int> tops(count + 1, 0);
  // Running sums: heights 200 and 300 give tops 0, 200 and 500, so the extra last entry is the
  // height of the whole feed.
  for (int row = 0; row < count; ++row) tops[row + 1] = tops[row] + heights[row];
  struct Card {
    QString text, date, likes, comments;
    int photos = 0;
    bool file = false;
  };
  std::vector<Card> cards;
  for (int i = 0; i < count; ++i)
    cards.push_back({list.at(i)->getMsg(),
                     QDateTime::fromMSecsSinceEpoch(1767225600000LL - i * 60000LL).toString("yyyy-MM-dd hh:mm"),
                     QStringLiteral("%1 Likes").arg(i % 5), QStringLiteral("%1 Comments").arg(i % 7),
                     i % 3 == 0 ? 1 + i % 6 : 0, i % 4 == 0});
  QImage icon(20, 20, QImage::Format_ARGB32_Premultiplied);
  icon.fill(Qt::gray);
  std::vector<double> bare;
  QFont font, bold, small;
  font.setPixelSize(15);
  bold.setPixelSize(15);
  bold.setBold(true);
  small.setPixelSize(13);
  const QFontMetrics nameMetrics(bold), dateMetrics(font);
  // Stops at the last full screen: with 1000 points of content, a height of 400 and a step of 300
  // it paints at 0, 300 and 600. The second condition lets one frame through when the content is
  // shorter than the screen, so there is a figure to report.
  for (int value = 0; value + height <= tops[count] || bare.empty(); value += static_cast<int>(step)) {
    QElapsedTimer timer;
    timer.start();
    QPainter painter(&image);
    painter.fillRect(image.rect(), Qt::white);
    painter.setRenderHint(QPainter::Antialiasing);
    // upper_bound finds the first top beyond the scroll position, and the row before it holds that
    // position: with tops 0, 200 and 500, position 200 gives row 1 and position 199 row 0.
    const auto first = std::upper_bound(tops.begin(), tops.end(), value) - tops.begin() - 1;
    for (qsizetype row = std::max<qsizetype>(0, first); row < count && tops[row] < value + height; ++row) {
      const Card& c = cards[row];
      const QRect box(16, tops[row] - value + 8, viewportWidth - 32, heights[row] - 16);
      painter.setPen(Qt::NoPen);
      // The shadow is four overlapping rounded boxes, from 2 points beyond the card's sides down
      // to half a point. The layers add up, so it darkens towards the card, which is then painted
      // over the middle.
      for (int i = 4; i >= 1; --i) {
        painter.setBrush(QColor(0, 0, 0, 10 * i));
        painter.drawRoundedRect(QRectF(box).adjusted(-i * 0.5, 2 - i * 0.5, i * 0.5, i * 0.5 + 1), 12, 12);
      }
      painter.setBrush(Qt::white);
      painter.drawRoundedRect(box, 12, 12);
      painter.setBrush(Qt::darkCyan);
      painter.drawEllipse(QRect(box.left() + 16, box.top() + 16, 40, 40));
      painter.setPen(Qt::black);
      painter.setFont(bold);
      painter.drawText(QRect(box.left() + 16, box.top() + 16, 40, 40), Qt::AlignCenter, QStringLiteral("B"));
      const QRect nameRect(box.left() + 68, box.top() + 14, box.width() - 84, 22);
      painter.drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
                       nameMetrics.elidedText(QStringLiteral("Bob Lee"), Qt::ElideRight, nameRect.width()));
      painter.drawImage(QRect(box.left() + 68, box.top() + 40, 16, 16), icon);
      painter.setFont(font);
      const QRect dateRect(box.left() + 88, box.top() + 37, box.width() - 104, 22);
      painter.drawText(dateRect, Qt::AlignLeft | Qt::AlignVCenter,
                       dateMetrics.elidedText(c.date, Qt::ElideRight, dateRect.width()));
      const int grid = c.photos > 0 ? postfeed::kGridHeight : 0, files = c.file ? postfeed::kFileRowHeight : 0;
      // The text gets what the fixed parts leave of the card: 16 of margin, 72 of header, 8 of
      // gap, the photos, the file row, 32 for the counts and 44 for the buttons. A 300 point card
      // without attachments leaves 128. At least 1 is kept so that the rectangle is never empty.
      const int textArea = std::max(1, heights[row] - 16 - 72 - 8 - grid - files - 32 - 44);
      const QRect textRect(box.left() + 8, box.top() + 72, box.width() - 16, textArea);
      painter.save();
      painter.setClipRect(textRect);
      painter.drawText(textRect, Qt::TextWordWrap, c.text);
      painter.restore();
      // QRect's bottom is the last row inside the rectangle, hence the 1 added to get just below
      // it.
      int y = textRect.bottom() + 1 + 8 - postfeed::kTileSpacing;
      painter.setPen(Qt::NoPen);
      painter.setBrush(Qt::lightGray);
      // At most five tiles are drawn, in one or two rows: one photo fills the row, two share it,
      // three split 2 and 1, four 2 and 2, and five or more 2 and 3. Tiles in a row share the
      // width left after the 8 point gaps, so two tiles in 400 points are 196 wide each.
      const int perRow = c.photos == 1 ? 1 : 2, rows = c.photos > 2 ? 2 : 1;
      for (int t = 0, shown = std::min(c.photos, 5); t < shown; ++t) {
        const int rowOf = t < perRow || rows == 1 ? 0 : 1, inRow = rowOf == 0 ? perRow : std::min(3, shown - perRow);
        const int index = rowOf == 0 ? t : t - perRow, rowHeight = (grid - 8 * (rows - 1)) / rows;
        const int tileWidth = (textRect.width() - 8 * (inRow - 1)) / inRow;
        painter.drawRect(textRect.left() + index * (tileWidth + 8), y + rowOf * (rowHeight + 8), tileWidth, rowHeight);
      }
      // Adds 0 for a card without photos, as the file row's height does below for one without a
      // file, so the counts follow directly on whatever was drawn.
      y += grid;
      if (c.file) {
        const QRect chip(textRect.left(), y + 8, std::min(240, textRect.width()), files - 16);
        painter.drawRoundedRect(chip, 8, 8);
        painter.drawImage(QRect(chip.left() + 12, chip.center().y() - 16, 32, 32), icon);
        painter.setPen(Qt::black);
        painter.setFont(small);
        painter.drawText(chip.adjusted(52, 8, -8, -8), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("report.pdf"));
      }
      y += files;
      painter.setPen(Qt::darkGray);
      painter.setFont(font);
      const QRect counts(box.left() + 16, y + 8, box.width() - 32, 32);
      painter.drawText(counts, Qt::AlignLeft | Qt::AlignVCenter, c.likes);
      painter.drawText(counts, Qt::AlignRight | Qt::AlignVCenter, c.comments);
      const QRect bar(box.left(), counts.bottom() + 1, box.width(), 44);
      // The half point centres the one point line on a pixel row; with antialiasing on, a whole
      // coordinate would smear it over two rows.
      painter.drawLine(QLineF(bar.left() + 16, bar.top() + 0.5, bar.right() - 16, bar.top() + 0.5));
      for (int half = 0; half < 2; ++half) {
        const QRect button(bar.left() + half * bar.width() / 2, bar.top(), bar.width() / 2, bar.height());
        // The icon spans 40 to 20 points left of the button's centre and the label starts 14 left
        // of it, which leaves a gap of 6.
        painter.drawImage(QRect(button.center().x() - 40, button.center().y() - 10, 20, 20), icon);
        painter.drawText(button.adjusted(button.width() / 2 - 14, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         half == 0 ? QStringLiteral("Like") : QStringLiteral("Comment"));
      }
    }
    // Ended before the clock is read, so that finishing the painting counts as part of the frame.
    painter.end();
    bare.push_back(timer.nsecsElapsed() / 1e9);
    if (value + height > tops[count]) break;
  }
  std::printf("\npost feed, %d posts scrolled top to bottom by %.0f points a frame:\n", count, step);
  report("feed", program);
  report("bare", bare);
  // A ratio above 1 means the program's list took longer than the bare loop. No ratio is printed
  // when the bare median is 0.
  const double bareMedian = percentile(bare, 0.5);
  if (bareMedian > 0)
    std::printf("  ratio  median %.2f   p99 %.2f\n", percentile(program, 0.5) / bareMedian,
                percentile(program, 0.99) / std::max(1e-9, percentile(bare, 0.99)));
  return !program.empty() && !bare.empty();
}

bool runFeedWidthCase(int count, int width, int height, QString& problem) {
  SocialPostModel::PostList list;
  for (int i = 0; i < count; ++i) list.append(postOf(i));
  // Shown (offscreen), so that the list gets its resize events; laid out at one width, scrolled
  // to the middle, then narrowed and widened a few times, each change timed to its painted frame.
  BVPostViewController window;
  window.model()->allPostList = list;
  window.resize(width, height);
  window.show();
  PostFeedTableView* table = window.tableView();
  table->reloadData();
  QCoreApplication::processEvents();
  QScrollBar* bar = table->verticalScrollBar();
  if (bar->maximum() <= 0) {
    problem = QStringLiteral("the feed's list did not lay out its rows");
    return false;
  }
  bar->setValue(bar->maximum() / 2);
  QCoreApplication::processEvents();
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  std::vector<double> changes;
  for (int i = 0; i < 6; ++i) {
    QElapsedTimer timer;
    timer.start();
    // Even passes narrow the window by 140 and odd ones restore it, so each of the six is a real
    // change from the width before, and the last leaves the full width.
    window.resize(i % 2 == 0 ? width - 140 : width, height);
    QCoreApplication::processEvents();
    table->viewport()->render(&image);
    changes.push_back(timer.nsecsElapsed() / 1e9);
  }
  std::printf("\npost feed, width change at %d posts (to its painted frame, %zu changes):\n", count, changes.size());
  // The aim is judged by the slowest change, not the median. Missing it is only printed: the case
  // still answers true.
  std::printf("  median %7.2f ms   max %7.2f ms   aim 50 ms: %s\n", percentile(changes, 0.5) * 1000,
              percentile(changes, 1.0) * 1000, percentile(changes, 1.0) < 0.050 ? "met" : "NOT met");
  return true;
}

}  // namespace bench
