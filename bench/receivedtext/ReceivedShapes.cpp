/*
 * Builds very large texts lazily, one shape at a time, and passes each through a fresh text item
 * whose construction, measuring and painting are timed in turn. A plain QTextDocument then lays
 * out and paints the text that item shows, giving the time to compare with. Shapes differ in where
 * the big text enters: the message itself, a quoted message that the delegate hands over, or a
 * button label in the payload. Times only shape the printed table, while the returned answer rests
 * on the length of the shown text alone. A QApplication must exist before the run, since both
 * sides use fonts and painters.
 */
#include "ReceivedShapes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTextDocument>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "core/database/records/Chat.h"
#include "ui/cells/IMMessageTextItem.h"
#include "ui/cells/IMMessageUIModel.h"
#include "ui/cells/TextLayoutCache.h"
#include "ui/foundation/TextLimit.h"

namespace receivedshapes {
namespace {

// Sizes handed to `filled` count UTF-16 units of two bytes, so a 50 MiB shape takes about 100 MiB
// of memory.
constexpr qsizetype kMiB = 1 << 20;
constexpr double kListWidth = 430;  // a bubble's text at 400 points
// Held against the slowest round's total, not the median; exactly 100 ms still passes.
constexpr double kLimitMs = 100;

// Plays the message list for the item: it fixes the width and answers a quote lookup without any
// database.
class ListStandIn : public QObject, public IMMessageTextItemDelegate, public IMMessageItemDelegate {
 public:
  // Set by the quote shapes before their item is made, and returned whatever id is asked for.
  std::shared_ptr<MessageProtocol> quoted;
  QObject* delegateObject() override { return this; }
  std::shared_ptr<MessageProtocol> getCacheChatByDelegate(qint64) override { return quoted; }
  double imMessageItemGetMaxWidth(IMMessageItem*) override { return kListWidth; }
};

// A letter telling the round apart, `head`, then `piece` repeated to at least `units` UTF-16
// units, built in place (the largest is 2 GiB).
QString filled(int round, const QString& head, const QString& piece, qsizetype units) {
  // Rounds up, so the text is never shorter than asked: 50 MiB (52428800 units) of a 12-unit piece
  // gives 4369067 pieces, 52428804 units plus the leading letter. `piece` must not be empty, as
  // its size is the divisor; a head longer than `units` still gets one piece.
  const qsizetype count = std::max<qsizetype>(1, (units - head.size() + piece.size() - 1) / piece.size());
  QString text;
  // The exact final length, so the appends below never reallocate and copy a text of this size.
  text.reserve(1 + head.size() + count * piece.size());
  // Letters repeat after 26 rounds: round 26 would produce the same text as round 0.
  text += QChar(u'a' + round % 26);
  text += head;
  if (piece.size() == 1) {
    text.resize(text.size() + count, piece.front());
  } else {
    for (qsizetype i = 0; i < count; ++i) text += piece;
  }
  return text;
}

const QString kFamily = QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7");
// Put between two families it joins them, so a chain of any length remains one grapheme.
const QString kZwj = QString(QChar(0x200D));

double ms(qint64 ns) {
  return double(ns) / 1e6;
}

// Milliseconds, one entry per round in each list. Medians are taken list by list, so the printed
// steps need not add up to the printed total.
struct Times {
  std::vector<double> make, measure, paint, total, bare;
};

// Sorts its own copy, leaving the caller's order alone. With an even count it takes the upper of
// the middle two: the sixth smallest of 10.
double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}
double worst(const std::vector<double>& v) {
  return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

}  // namespace

QList<Shape> shapes(bool full) {
  // The unclosed link is 1 GiB in the full form (2 GiB of UTF-16), 64 MiB in the short one.
  const qsizetype huge = full ? 1024 * kMiB : 64 * kMiB;
  // Each entry holds a recipe, not a text, so the list itself stays small. Two HTML patterns
  // appear in a small and a large size, 128 and 512 times apart, which lets the table show how
  // cost grows with length.
  return {
      {"html 50 MiB of styled words", Shape::Place::Html,
       [](int round) { return filled(round, {}, QStringLiteral("<b>word</b> "), 50 * kMiB); }},
      {"html 50 MiB of empty tags", Shape::Place::Html,
       [](int round) { return filled(round, {}, QStringLiteral("<b></b>"), 50 * kMiB); }},
      {"html unclosed link", Shape::Place::Html,
       [huge](int round) { return filled(round, QStringLiteral("<a href=\""), QStringLiteral("x"), huge); }},
      {"html <b>a</b><i>b</i> 64 KiB", Shape::Place::Html,
       [](int round) { return filled(round, {}, QStringLiteral("<b>a</b><i>b</i>"), 64 * 1024); }},
      {"html <b>a</b><i>b</i> 8 MiB", Shape::Place::Html,
       [](int round) { return filled(round, {}, QStringLiteral("<b>a</b><i>b</i>"), 8 * kMiB); }},
      {"html <<i> 16 KiB", Shape::Place::Html,
       [](int round) { return filled(round, {}, QStringLiteral("<<i>"), 16 * 1024); }},
      {"html <<i> 8 MiB", Shape::Place::Html,
       [](int round) { return filled(round, {}, QStringLiteral("<<i>"), 8 * kMiB); }},
      {"html ZWJ family chain 2 MiB", Shape::Place::Html,
       [](int round) { return filled(round, kFamily, kZwj + kFamily, 2 * kMiB); }},
      {"plain ZWJ family chain 2 MiB", Shape::Place::Text,
       [](int round) { return filled(round, kFamily, kZwj + kFamily, 2 * kMiB); }},
      {"plain 50 MiB newlines", Shape::Place::Text,
       [](int round) { return filled(round, {}, QStringLiteral("a\n"), 50 * kMiB); }},
      {"plain 50 MiB bare newlines", Shape::Place::Text,
       [](int round) { return filled(round, {}, QStringLiteral("\n"), 50 * kMiB); }},
      {"plain 50 MiB zero-width", Shape::Place::Text,
       [](int round) { return filled(round, {}, QStringLiteral("a") + QChar(0x200B), 50 * kMiB); }},
      {"plain 50 MiB bidi", Shape::Place::Text,
       [](int round) {
         // The literal is split because a hex escape takes in every hex digit after it: the
         // letters "abc" or the digits "12" would otherwise become part of the byte before them.
         return filled(round, {},
                       QString::fromUtf8("\xE2\x80\xAE"
                                         "abc \xD7\x90\xD7\x91\xD7\x92 \xE2\x80\xAD"
                                         "12 "),
                       50 * kMiB);
       }},
      {"plain 50 MiB ZWJ", Shape::Place::Text,
       [](int round) { return filled(round, {}, kFamily + QStringLiteral(" "), 50 * kMiB); }},
      {"plain 50 MiB combining", Shape::Place::Text,
       [](int round) { return filled(round, QStringLiteral("a"), QString(QChar(0x0301)), 50 * kMiB); }},
      {"plain 50 MiB Arabic", Shape::Place::Text,
       [](int round) {
         return filled(round, {},
                       QString::fromUtf8("\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xA8\xD8\xA7\xD9\x84 "),
                       50 * kMiB);
       }},
      {"quote of 50 MiB newlines", Shape::Place::Quote,
       [](int round) { return filled(round, {}, QStringLiteral("a\n"), 50 * kMiB); }},
      {"quote of a 50 MiB word", Shape::Place::Quote,
       [](int round) { return filled(round, {}, QStringLiteral("w"), 50 * kMiB); }},
      {"button label of 1 MiB words", Shape::Place::Button,
       [](int round) { return filled(round, {}, QStringLiteral("go on "), kMiB); }},
      {"button label of a 1 MiB word", Shape::Place::Button,
       [](int round) { return filled(round, {}, QStringLiteral("w"), kMiB); }},
  };
}

// With no rounds nothing is sampled: the times print as zero and the answer is true.
bool run(int rounds, bool full) {
  ListStandIn list;
  QImage canvas(int(kListWidth), 4000, QImage::Format_ARGB32_Premultiplied);
  bool within = true;
  bool bounded = true;
  std::printf("\nReceived texts of hostile shapes, made, measured and painted as a bubble, %d repetitions each\n",
              rounds);
  std::printf("%-30s %8s %8s %8s %9s %9s %9s %8s\n", "shape", "make", "measure", "paint", "total", "worst", "bare",
              "units");
  for (const Shape& shape : shapes(full)) {
    Times t;
    qsizetype laidUnits = 0;
    for (int round = 0; round < rounds; ++round) {
      // A new text each round, so no layout is found in a cache.
      QString text = shape.make(round);
      auto record = std::make_shared<Chat>();
      record->sender = QStringLiteral("@newsbot");
      record->messageType = 0;
      record->sendStatus = 4;
      // Starts at 1000, so it never meets the quoted message's id, 77.
      record->global_id = 1000 + round;
      std::shared_ptr<Chat> quoted;
      QJsonObject payload;
      if (shape.place == Shape::Place::Quote) {
        quoted = std::make_shared<Chat>();
        quoted->sender = QStringLiteral("alice");
        quoted->messageType = 0;
        quoted->global_id = 77;
        quoted->setText(QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("msg"), text}}).toJson()));
        // The quoted message is one of the view's rows: its payload was read when its row was made.
        quoted->getMessageString();
        payload.insert(QStringLiteral("quote"), QJsonObject{{QStringLiteral("qoute_global_id"), 77}});
        list.quoted = quoted;
      }
      if (shape.place == Shape::Place::Button) {
        payload.insert(
            QStringLiteral("reply_markup"),
            QJsonObject{{QStringLiteral("actions"), QJsonArray{QJsonObject{{QStringLiteral("label"), text}}}}});
      }
      // For a quote or a button the model's own text is just "ok"; the large text reaches the item
      // through the delegate or the action sheet instead.
      const bool inText = shape.place == Shape::Place::Text || shape.place == Shape::Place::Html;
      payload.insert(QStringLiteral("msg"), inText ? text : QStringLiteral("ok"));
      if (!inText) record->setText(QString::fromUtf8(QJsonDocument(payload).toJson()));
      IMMessageUIModel model(record->sender, QStringLiteral("News"), 1.7e9, inText ? text : QStringLiteral("ok"));
      model.tag = record;
      model.isHTMLString = shape.place == Shape::Place::Html;
      text = QString();  // the model holds the only copy, as a received row's does

      // Started after the text is built and its JSON written, so neither counts. The readings
      // below share this start: 2, 5 and 9 ms mean make 2, measure 3, paint 4 and total 9.
      QElapsedTimer timer;
      timer.start();
      auto item = std::make_shared<IMMessageTextItem>(model);
      item->setDelegate(&list);
      item->setBaseDelegate(&list, &list);
      if (shape.place == Shape::Place::Button)
        item->actionSheetInfo = payload.value(QStringLiteral("reply_markup")).toObject();
      const qint64 made = timer.nsecsElapsed();
      const QSizeF size = item->mediaViewDisplaySize();
      const qint64 measured = timer.nsecsElapsed();
      {
        // The block ends the painter before the clock is read, and frees the canvas, which takes
        // one active painter at a time, for the bare side.
        QPainter painter(&canvas);
        item->mediaView()->paint(painter, QRectF(QPointF(0, 0), size));
      }
      const qint64 painted = timer.nsecsElapsed();
      t.make.push_back(ms(made));
      t.measure.push_back(ms(measured - made));
      t.paint.push_back(ms(painted - measured));
      t.total.push_back(ms(painted));
      const QString shown = item->showsStyledText() ? item->messageUIModel()->attrText->plainText() : item->shownText();
      // The table prints the last round's value, but the check below runs every round, and one
      // failure holds to the end.
      laidUnits = shown.size();
      // The limit, the ellipsis, a break and the link.
      bounded = bounded && laidUnits <= foundation::kMessageTextLimit + 40;

      // Bare: a document of the same shown text, laid out at the width, measured and painted.
      timer.restart();
      QTextDocument document;
      document.setPlainText(shown);
      // Gives 400, the text width inside a 430-point bubble.
      document.setTextWidth(kListWidth - 30);
      const QSizeF bareSize = document.size();
      {
        QPainter painter(&canvas);
        // Bounded to the canvas size, so a tall document is not drawn beyond the image.
        document.drawContents(&painter, QRectF(QPointF(0, 0), bareSize.boundedTo(QSizeF(kListWidth, 4000))));
      }
      t.bare.push_back(ms(timer.nsecsElapsed()));
      item->clearCachedMediaViews();
    }
    // One slow round is enough to mark the shape, though it leaves the returned answer untouched.
    const bool ok = worst(t.total) <= kLimitMs;
    within = within && ok;
    std::printf("%-30s %8.2f %8.2f %8.2f %9.2f %9.2f %9.2f %8lld%s\n", shape.name, median(t.make), median(t.measure),
                median(t.paint), median(t.total), worst(t.total), median(t.bare), static_cast<long long>(laidUnits),
                ok ? "" : "  over the limit");
  }
  std::printf("limit: %.0f ms for the whole bubble (make + measure + paint); %s\n", kLimitMs,
              within ? "every shape within it" : "a shape over it");
  return bounded;
}

}  // namespace receivedshapes
