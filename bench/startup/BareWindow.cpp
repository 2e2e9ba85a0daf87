// The floor of the start-up benchmark: a bare Qt program that shows one empty window and reports,
// exactly as the program does with DNMR_STARTUP_TRACE=1, once that window is on screen and drawn.
#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>

namespace {

// The same filter as the program's: the first expose of a visible window, reported after it has
// been handled (drawn).
class StartupTrace : public QObject {
 public:
  StartupTrace() { sinceMain_.start(); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* window = qobject_cast<QWindow*>(watched);
    if (event->type() != QEvent::Expose || !window || !window->isVisible() || !window->isExposed()) return false;
    qApp->removeEventFilter(this);
    QByteArray name = "window";
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (widget->windowHandle() == window) name = widget->metaObject()->className();
    QMetaObject::invokeMethod(
        this,
        [this, name] {
          std::fprintf(stderr, "DNMR_STARTUP_TRACE first window shown: %s after %lld ms in main\n", name.constData(),
                       static_cast<long long>(sinceMain_.elapsed()));
          std::fflush(stderr);
        },
        Qt::QueuedConnection);
    return false;
  }

 private:
  QElapsedTimer sinceMain_;
};

}  // namespace

int main(int argc, char** argv) {
  StartupTrace trace;
  QApplication application(argc, argv);
  if (qEnvironmentVariable("DNMR_STARTUP_TRACE") == QLatin1String("1")) application.installEventFilter(&trace);
  QWidget window;
  window.setWindowTitle(QStringLiteral("bare"));
  window.resize(952, 743);
  window.show();
  return application.exec();
}
