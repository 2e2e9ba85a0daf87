// The one-to-one chat view's input: its views (the compose bar takes their reports), the later
// work it calls, and editing the last own message.
#include <QDateTime>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>
#include <QVBoxLayout>

#include "core/engine/BVSocketServicer.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "core/settings/InAppSettingManager.h"
#include "platform/DispatchQueue.h"
#include "platform/NetworkClock.h"
#include "ui/cells/IMMessageTextItem.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/ShortcutKeyUtil.h"
#include "ui/im/IMViewController.h"
#include "ui/im/IMViewMessageMenu.h"
#include "ui/im/IMViewQuoteEdit.h"

namespace {

// The text's place inside the input area: 13 above and below make the area's 26 (the text view's
// own document margin is part of them).
constexpr int kTextInsetVertical = 13;
constexpr int kTextInsetSide = 12;
// The text view scrolls by whole lines and would offer a scroll for a fraction of a point: it
// takes that much of the bottom inset.
constexpr int kScrollSlack = 2;

// Calls back when the watched widget's width changes: the input's wrapping follows its width.
class WidthWatcher : public QObject {
 public:
  WidthWatcher(QWidget* watched, std::function<void()> changed) : QObject(watched), changed_(std::move(changed)) {
    watched->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize) {
      const auto* resize = static_cast<QResizeEvent*>(event);
      if (resize->oldSize().width() != resize->size().width()) changed_();
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> changed_;
};

iminput::Services& services() {
  static iminput::Services s;
  return s;
}

}  // namespace

void IMViewController::setInputServices(iminput::Services s) {
  services() = std::move(s);
}

const iminput::Services& IMViewController::inputServices() {
  return services();
}

void IMViewController::buildInputViews() {
  // Colours and font come with the message table's set-up (configTableView); the view's layout
  // places the area and gives it its height.
  textContentView = new QWidget(this);
  textContentView->setObjectName(QStringLiteral("textContentView"));
  textView = new IMTextView(textContentView);
  // The scroller stays invisible; the text still scrolls with the caret and the wheel.
  textView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

  auto* layout = new QVBoxLayout(textContentView);
  const int documentMargin = qRound(textView->document()->documentMargin());
  // The placeholder stands where the first typed character will.
  textView->setCustomPlaceHolderPoint(QPointF(documentMargin, documentMargin));
  const int vertical = std::max(0, kTextInsetVertical - documentMargin);
  layout->setContentsMargins(kTextInsetSide, vertical, kTextInsetSide, std::max(0, vertical - kScrollSlack));
  layout->addWidget(textView);

  connect(textView, &QPlainTextEdit::textChanged, this, [this] {
    // The plain-text view aligns every line one way: the text's first strong character decides,
    // so Arabic or Hebrew starts at the right edge.
    const Qt::Alignment alignment = inputText().isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft;
    QTextOption option = textView->document()->defaultTextOption();
    if (option.alignment() != alignment) {
      option.setAlignment(alignment);
      textView->document()->setDefaultTextOption(option);
    }
  });
  // The compose bar takes the text view's reports; its changes follow the alignment.
  composeBar_.install();
  new WidthWatcher(textView, [this] { remeasureInput(); });
}

// ---- editing the last message ----

void IMViewController::editLastMessage() {
  if (messages.isEmpty()) return;
  const IMMessageUIModelPtr last = messages.last();
  if (!last || !last->tag || !last->date) return;
  if (!messageMenu().checkModelCanEdit(immenu::MenuModel{last, nullptr})) return;
  if (MiscUtil::daysBetweenDate(*last->date, platform::NetworkClock::sharedNetworkClock().now()) != 0) return;

  quoteEdit().editMessageByObject(last);
}
