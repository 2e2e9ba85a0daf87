// A huge received text on the GUI thread: a bot's HTML text of 1 MiB of emoji references shown
// as a message bubble, and a 1 MiB text as a chat row's one-line preview, against the bare Qt
// classes showing as much of the same text, in one run.
//
// Bubble. Program: the bubble's work, reading the HTML (htmltext::parseHtml), cutting it to the
// message text limit with "Show more" as the bubble does, laying it out with its emoji standing
// in (RichTextLayout) at a bubble's width, measuring and painting it on an image. Bare: a
// QTextDocument holding the plain text of the same start (the decoded emoji), laid out at that
// width, measured and painted. Preview. Program: ElidedLine::cached of the whole text at a row's
// width, painted. Bare: QFontMetricsF::elidedText of the row's kept start, drawn with drawText.
// Each repetition uses a text not seen before (its first character changes), so nothing is
// cached between them. Printed: median and worst per side, and program/bare. Then the texts of
// costly shapes through the text item (ReceivedShapes.h), against the 100 ms limit.
//
// Short form: 5 repetitions per side (3 a shape); full form (--full or DNMR_BENCH_FULL=1): 30 (10
// a shape). It exits with status 1 when a bubble is not cut or the preview keeps more than its
// limit, never on time.
#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTextDocument>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "../common/BenchSupport.h"
#include "ReceivedShapes.h"
#include "core/foundation/TextCut.h"
#include "ui/cells/ElidedLine.h"
#include "ui/cells/HtmlText.h"
#include "ui/cells/RichTextLayout.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/TextLimit.h"

namespace {

constexpr int kMiB = 1 << 20;
constexpr double kBubbleWidth = 400;
constexpr double kRowWidth = 240;

// 1 MiB of emoji references, the first character telling repetitions apart.
QString htmlText(int round) {
  const QString reference = QStringLiteral("&#x1F600;");
  return QString(QChar(u'a' + round % 26)) + reference.repeated(kMiB / int(reference.size()));
}

QString plainText(int round) {
  return QString(QChar(u'a' + round % 26)) + QStringLiteral("\U0001F600 ok ").repeated(kMiB / 6);
}

double seconds(const QElapsedTimer& timer) {
  return double(timer.nsecsElapsed()) / 1e9;
}

struct Times {
  std::vector<double> program;
  std::vector<double> bare;
};

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}
double worst(const std::vector<double>& values) {
  return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

void printRow(const char* what, const char* side, const std::vector<double>& times) {
  std::printf("%-8s %-8s %10.2f %10.2f %8zu\n", what, side, median(times) * 1e3, worst(times) * 1e3, times.size());
}

}  // namespace

int main(int argc, char** argv) {
  const bool full = benchsupport::fullFormAsked(argc, argv);
  const int rounds = full ? 30 : 5;
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QFont font = DefaultStyle::withEmojiFallback(DefaultStyle::systemFont(15));
  QImage canvas(int(kBubbleWidth) + 20, 4000, QImage::Format_ARGB32_Premultiplied);
  bool sound = true;

  Times bubble;
  Times preview;
  for (int round = 0; round < rounds; ++round) {
    const QString html = htmlText(round);
    {
      QElapsedTimer timer;
      timer.start();
      RichText styled = htmltext::parseHtml(html, font);
      const bool cut = htmltext::cutText(styled, foundation::kMessageTextLimit);
      RichTextRun more;
      more.text = QStringLiteral("Show more");
      more.link = QStringLiteral("dnmr-text:show-more");
      styled.runs << more;
      const RichTextLayout layout(styled, font, Qt::black, kBubbleWidth);
      const QSizeF size = layout.size();
      QPainter painter(&canvas);
      layout.paint(painter, QPointF(10, 10));
      painter.end();
      bubble.program.push_back(seconds(timer));
      sound = sound && cut && size.height() > 0;
    }
    {
      // As much as the bubble shows, decoded, for the bare document.
      const QString shown = foundation::cutAtCharacterBoundary(
          QString(QChar(u'a' + round % 26)) + QStringLiteral("\U0001F600").repeated(foundation::kMessageTextLimit / 2),
          foundation::kMessageTextLimit);
      QElapsedTimer timer;
      timer.start();
      QTextDocument document;
      document.setDefaultFont(font);
      document.setPlainText(shown);
      document.setTextWidth(kBubbleWidth);
      const QSizeF size = document.size();
      QPainter painter(&canvas);
      document.drawContents(&painter);
      painter.end();
      bubble.bare.push_back(seconds(timer));
      sound = sound && size.height() > 0;
    }
    const QString text = plainText(round);
    {
      QElapsedTimer timer;
      timer.start();
      const ElidedLine& line = ElidedLine::cached(text, font, kRowWidth, {});
      QPainter painter(&canvas);
      line.paint(painter, QRectF(0, 0, kRowWidth, 20));
      painter.end();
      preview.program.push_back(seconds(timer));
      sound = sound && line.text().size() <= foundation::kPreviewTextLimit + 1;
    }
    {
      QElapsedTimer timer;
      timer.start();
      const QString line = QFontMetricsF(font).elidedText(foundation::previewText(text), Qt::ElideRight, kRowWidth);
      QPainter painter(&canvas);
      painter.setFont(font);
      painter.drawText(QRectF(0, 0, kRowWidth, 20), Qt::AlignVCenter, line);
      painter.end();
      preview.bare.push_back(seconds(timer));
    }
  }

  std::printf("A 1 MiB received text shown, %d repetitions per side (%s form, %s)\n", rounds, full ? "full" : "short",
              qPrintable(QGuiApplication::platformName()));
  std::printf("%-8s %-8s %10s %10s %8s\n", "shown as", "side", "median ms", "worst ms", "samples");
  printRow("bubble", "program", bubble.program);
  printRow("bubble", "bare", bubble.bare);
  printRow("preview", "program", preview.program);
  printRow("preview", "bare", preview.bare);
  const auto ratio = [](const Times& t) { return median(t.bare) > 0 ? median(t.program) / median(t.bare) : 0.0; };
  std::printf("program/bare: bubble median %.2f, preview median %.2f\n", ratio(bubble), ratio(preview));
  const bool shapesBounded = receivedshapes::run(full ? 10 : 3, full);
  if (!sound || !shapesBounded) {
    std::fprintf(stderr, "a bubble was not cut, or the preview kept more than its limit\n");
    return 1;
  }
  return 0;
}
