#include "FeedScroll.h"

#include <QCoreApplication>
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
#include "ui/posts/PostFeedTableView.h"

namespace bench {

namespace {

QString textOf(int i) {
  static const QString words = QStringLiteral(
      "We walked along the coast and stopped at every bay, the light changing with each turn of the road. ");
  return words.repeated(1 + i % 9);  // from one line to well past the cut
}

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

bool runFeedCase(int count, int width, int height, double step, QString& problem) {
  SocialPostModel::PostList list;
  for (int i = 0; i < count; ++i) list.append(postOf(i));

  // The program: the feed window's own list and cards, never shown, painted into an image.
  BVPostViewController window;
  window.resize(width, height);
  window.model()->allPostList = list;
  PostFeedTableView* table = window.tableView();
  table->resize(width, height);
  table->reloadData();
  QCoreApplication::processEvents();
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  std::vector<double> program;
  std::vector<int> heights;
  QScrollBar* bar = table->verticalScrollBar();
  if (bar->maximum() <= 0) {
    problem = QStringLiteral("the feed's list did not lay out its rows");
    return false;
  }
  for (int value = 0; value <= bar->maximum(); value += static_cast<int>(step)) {
    QElapsedTimer timer;
    timer.start();
    bar->setValue(value);
    QCoreApplication::processEvents();
    table->viewport()->render(&image);
    program.push_back(timer.nsecsElapsed() / 1e9);
  }
  const int viewportWidth = table->viewport()->width();
  for (int row = 0; row < count; ++row) heights.push_back(window.cellForRow(row)->heightForWidth(viewportWidth));

  // The bare loop: the same heights, texts and boxes painted straight.
  std::vector<int> tops(count + 1, 0);
  for (int row = 0; row < count; ++row) tops[row + 1] = tops[row] + heights[row];
  QStringList texts;
  for (const posts::PostPtr& post : list) texts.append(post->getMsg());
  std::vector<double> bare;
  QFont font;
  font.setPixelSize(15);
  for (int value = 0; value + height <= tops[count] || bare.empty(); value += static_cast<int>(step)) {
    QElapsedTimer timer;
    timer.start();
    QPainter painter(&image);
    painter.fillRect(image.rect(), Qt::white);
    painter.setFont(font);
    const auto first = std::upper_bound(tops.begin(), tops.end(), value) - tops.begin() - 1;
    for (qsizetype row = std::max<qsizetype>(0, first); row < count && tops[row] < value + height; ++row) {
      const QRect box(16, tops[row] - value + 8, viewportWidth - 32, heights[row] - 16);
      painter.drawRoundedRect(box, 12, 12);
      painter.drawText(box.adjusted(8, 72, -8, 0), Qt::TextWordWrap, texts.at(row));
    }
    painter.end();
    bare.push_back(timer.nsecsElapsed() / 1e9);
    if (value + height > tops[count]) break;
  }
  std::printf("\npost feed, %d posts scrolled top to bottom by %.0f points a frame:\n", count, step);
  report("feed", program);
  report("bare", bare);
  const double bareMedian = percentile(bare, 0.5);
  if (bareMedian > 0)
    std::printf("  ratio  median %.2f   p99 %.2f\n", percentile(program, 0.5) / bareMedian,
                percentile(program, 0.99) / std::max(1e-9, percentile(bare, 0.99)));
  return !program.empty() && !bare.empty();
}

}  // namespace bench
