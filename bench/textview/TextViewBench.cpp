// Typing into the chat input: the time from a key press to the repainted input, in IMTextView
// holding a 5,000-character text of mixed scripts and emoji, against a bare QPlainTextEdit with
// the same text, font and size doing the same, in one run.
//
// Program: IMTextView as the chat view sets it up (placeholder, its delegate and the edit
// delegate set; the edit delegate allows every edit at once, so the view's own asking is timed,
// not the chat view's rules). Bare: QPlainTextEdit, nothing set. Both are shown in windows of
// their own with the caret steady (no blinking), on the offscreen platform unless another is
// chosen. One keystroke is a key press and release of "a" sent to the view, then the event
// loop run until the view's viewport has painted; it is typed once at the end of the text and
// once in its middle. Between keystrokes, untimed, the typed letter is removed again and the
// caret put back, so every keystroke meets the same text. The two sides take turns keystroke
// by keystroke. Printed: median and 99th percentile per side and place, and program/bare.
//
// Short form: 300 keystrokes per side and place; full form (--full or DNMR_BENCH_FULL=1):
// 3,000. It exits with status 1 when a keystroke does not land where it was typed or a view
// does not repaint, never on time.
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "../common/BenchSupport.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/IMTextView.h"

namespace {

constexpr int kTextLength = 5000;
constexpr int kWidth = 520;
constexpr int kHeight = 120;
constexpr int kWarmUp = 30;
constexpr qint64 kPaintTimeoutNs = 2'000'000'000;

// Words of the scripts the users write in, emoji among them, a line break now and then.
QString mixedText(int length) {
  const QStringList pieces = {
      QStringLiteral("Meeting moved to 10:30, see you there. "),
      QString::fromUtf8("明天下午三点开会，请准时参加。"),
      QString::fromUtf8("会議は明日の午後です。"),
      QString::fromUtf8("การประชุมพรุ่งนี้ "),
      QString::fromUtf8("Cuộc họp ngày mai lúc 3 giờ. "),
      QString::fromUtf8("مرحبا، نلتقي غدا "),
      QString::fromUtf8("\U0001F600\U0001F44D\U0001F3FD "),
      QString::fromUtf8("မင်္ဂလာပါ "),
      QString::fromUtf8("\U0001F468\u200D\U0001F469\u200D\U0001F467 ok "),
      QStringLiteral("\n"),
  };
  QString text;
  for (int i = 0; text.size() < length; ++i) text += pieces[i % pieces.size()];
  text.truncate(length);
  // Never end inside a surrogate pair.
  if (text.back().isHighSurrogate()) text.back() = u'.';
  return text;
}

struct Paints : QObject {
  bool painted = false;
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted = true;
    return false;
  }
};

struct AllowAll : QObject, IMTextViewDelegate, IMTextViewEditDelegate {
  QObject* imTextViewDelegateObject() override { return this; }
  QObject* imTextViewEditDelegateObject() override { return this; }
};

// One side: a view in its own window, and the keystrokes typed into it.
struct Side {
  Paints paints;
  std::unique_ptr<QPlainTextEdit> view;  // after the filter it reports to, so it goes first
  std::vector<double> atEnd;
  std::vector<double> inMiddle;
  bool failed = false;

  Side(std::unique_ptr<QPlainTextEdit> edit, const QString& text) : view(std::move(edit)) {
    view->setFont(DefaultStyle::withEmojiFallback(DefaultStyle::systemFont(15)));
    view->resize(kWidth, kHeight);
    view->setPlainText(text);
    view->viewport()->installEventFilter(&paints);
    view->show();
    view->activateWindow();
    view->setFocus();
    settle();
  }

  // Runs the event loop until the viewport has painted; false when it did not in time.
  bool untilPainted() {
    QElapsedTimer waited;
    waited.start();
    while (!paints.painted) {
      QCoreApplication::processEvents(QEventLoop::AllEvents);
      if (waited.nsecsElapsed() > kPaintTimeoutNs) return false;
    }
    return true;
  }

  void settle() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }

  void placeCaret(int position) {
    QTextCursor cursor = view->textCursor();
    cursor.setPosition(position);
    view->setTextCursor(cursor);
    settle();
  }

  // A timed keystroke at `position`; answers its seconds, or a negative number when it failed.
  double keystroke(int position) {
    // The typing window is the active one, its view holding the focus, as when the user types.
    if (QApplication::activeWindow() != view.get()) {
      QApplication::setActiveWindow(view.get());
      view->setFocus();
    }
    placeCaret(position);
    paints.painted = false;
    QElapsedTimer timer;
    timer.start();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QCoreApplication::sendEvent(view.get(), &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QCoreApplication::sendEvent(view.get(), &release);
    const bool painted = untilPainted();
    const double seconds = timer.nsecsElapsed() / 1e9;

    // Untimed: the letter landed where typed, then it goes again.
    const bool landed = painted && view->document()->characterCount() == kTextLength + 2 &&
                        view->document()->characterAt(position) == u'a';
    QTextCursor undo(view->document());
    undo.setPosition(position);
    undo.setPosition(position + 1, QTextCursor::KeepAnchor);
    if (landed) undo.removeSelectedText();
    paints.painted = false;
    if (!untilPainted()) return -1;
    return landed ? seconds : -1;
  }

  void record(std::vector<double>& into, double seconds) {
    if (seconds < 0) {
      failed = true;
      return;
    }
    into.push_back(seconds);
  }
};

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t index = std::min(values.size() - 1, static_cast<size_t>(p * (values.size() - 1) + 0.5));
  return values[index];
}

void printRow(const char* place, const char* side, const std::vector<double>& times) {
  std::printf("%-10s %-8s %10.3f %10.3f %8zu\n", place, side, percentile(times, 0.5) * 1e3,
              percentile(times, 0.99) * 1e3, times.size());
}

}  // namespace

int main(int argc, char** argv) {
  const bool full = benchsupport::fullFormAsked(argc, argv);
  const int keystrokes = full ? 3000 : 300;
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // A steady caret: no blink repaints in between.
  QApplication::setCursorFlashTime(0);

  const QString text = mixedText(kTextLength);
  AllowAll delegates;
  auto textView = std::make_unique<IMTextView>();
  textView->setImTextViewDelegate(&delegates);
  textView->setEditDelegate(&delegates);
  textView->updatePlaceHolderString(QStringLiteral("Write a message"));
  Side program(std::move(textView), text);
  Side bare(std::make_unique<QPlainTextEdit>(), text);

  const int end = kTextLength;
  const int middle = kTextLength / 2;
  for (int i = 0; i < kWarmUp; ++i) {
    for (Side* side : {&program, &bare}) {
      side->keystroke(end);
      side->keystroke(middle);
    }
  }
  for (int i = 0; i < keystrokes; ++i) {
    // The side that goes first changes every round.
    Side& first = i % 2 == 0 ? program : bare;
    Side& second = i % 2 == 0 ? bare : program;
    first.record(first.atEnd, first.keystroke(end));
    second.record(second.atEnd, second.keystroke(end));
    second.record(second.inMiddle, second.keystroke(middle));
    first.record(first.inMiddle, first.keystroke(middle));
  }

  std::printf("Keystroke to repaint, %d characters, %d keystrokes per side and place (%s form, %s)\n", kTextLength,
              keystrokes, full ? "full" : "short", qPrintable(QGuiApplication::platformName()));
  std::printf("%-10s %-8s %10s %10s %8s\n", "place", "side", "median ms", "p99 ms", "samples");
  printRow("end", "program", program.atEnd);
  printRow("end", "bare", bare.atEnd);
  printRow("middle", "program", program.inMiddle);
  printRow("middle", "bare", bare.inMiddle);
  const auto ratio = [](const std::vector<double>& a, const std::vector<double>& b, double p) {
    const double base = percentile(b, p);
    return base > 0 ? percentile(a, p) / base : 0.0;
  };
  std::printf("program/bare: end median %.2f, p99 %.2f; middle median %.2f, p99 %.2f\n",
              ratio(program.atEnd, bare.atEnd, 0.5), ratio(program.atEnd, bare.atEnd, 0.99),
              ratio(program.inMiddle, bare.inMiddle, 0.5), ratio(program.inMiddle, bare.inMiddle, 0.99));

  const bool intact = program.view->toPlainText() == text && bare.view->toPlainText() == text;
  if (program.failed || bare.failed || !intact) {
    std::fprintf(stderr, "a keystroke did not land where it was typed, or a view did not repaint\n");
    return 1;
  }
  return 0;
}
