/*
 * Builds the bar once per view and keeps its widgets in the view's own fields, which tell every
 * function here whether it exists. Showing hands the placing function and the widgets to watch to
 * a Follower, a child of the bar that is found again by searching the bar's children and
 * recomputes the geometry on their events. Hiding drops the callback but keeps the widgets.
 * Showing and hiding both end by placing the go-down button again, and a click reaches the stored
 * callback through onGoBackReplyButton.
 */
#include "ui/chat/ChatGoBackReplyBar.h"

#include <QEvent>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <algorithm>

#include "core/foundation/BundleEx.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

namespace chatgoback {

namespace {

const QString kGoBackKey = QStringLiteral("Go back to reply");
constexpr int kArrowSize = 16;
constexpr int kArrowLeft = 16;
constexpr int kLabelGap = 8;
constexpr int kLabelRight = 16;

// Re-places the bar whenever the chat view changes size.
class Follower : public QObject {
 public:
  Follower(BaseMessageViewController& view, QObject* parent) : QObject(parent), view_(view) {
    view.installEventFilter(this);
  }
  Place place;
  void follow(const QList<QWidget*>& widgets) {
    for (const QPointer<QWidget>& widget : followed_)
      if (widget && !widgets.contains(widget.data())) widget->removeEventFilter(this);
    QList<QPointer<QWidget>> kept;
    // A widget already watched keeps its filter, a new one gets it, and null entries are skipped.
    // The kept list holds QPointers, so a widget destroyed later turns into a null entry.
    for (QWidget* widget : widgets) {
      if (!widget) continue;
      bool known = false;
      for (const QPointer<QWidget>& old : followed_) known = known || old == widget;
      if (!known) widget->installEventFilter(this);
      kept.append(widget);
    }
    followed_ = kept;
  }
  // The bar's rectangle is in the view's coordinates, its parts' in the bar's own. For a bar 400
  // wide and 34 high the arrow sits at y (34 - 16) / 2 = 9, and the label starts at 16 + 16 + 8 =
  // 40 with a width of 400 - 40 - 16 = 344. Until a place is set this does nothing.
  void apply() {
    QWidget* bar = view_.goBackReplyContentView;
    if (!bar || !place) return;
    const QRect rect = place(view_);
    bar->setGeometry(rect);
    const int labelX = kArrowLeft + kArrowSize + kLabelGap;
    if (view_.goBackReplyArrowImageView)
      view_.goBackReplyArrowImageView->setGeometry(kArrowLeft, (rect.height() - kArrowSize) / 2, kArrowSize,
                                                   kArrowSize);
    if (view_.goBackReplyLabel)
      view_.goBackReplyLabel->setGeometry(labelX, 0, std::max(0, rect.width() - labelX - kLabelRight), rect.height());
    if (view_.goBackReplyButton) view_.goBackReplyButton->setGeometry(0, 0, rect.width(), rect.height());
    bar->raise();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (watched == &view_ && (type == QEvent::Resize || type == QEvent::LayoutRequest)) apply();
    if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show || type == QEvent::Hide)
      for (const QPointer<QWidget>& widget : followed_)
        if (watched == widget) apply();
    // False lets the watched widget handle the event as usual; the filter only looks on.
    return false;
  }

 private:
  BaseMessageViewController& view_;
  QList<QPointer<QWidget>> followed_;
};

QWidget* bar(BaseMessageViewController& view) {
  if (view.goBackReplyContentView) return view.goBackReplyContentView;
  auto* content = new QWidget(&view);
  content->setObjectName(QStringLiteral("goBackReplyContentView"));
  content->setAttribute(Qt::WA_StyledBackground, true);
  QColor background = palette::mainText();
  background.setAlphaF(0.7F);
  // The colour carries its alpha as #AARRGGBB, and the id selector keeps the background off the
  // child widgets.
  content->setStyleSheet(
      QStringLiteral("#goBackReplyContentView { background-color: %1; }").arg(background.name(QColor::HexArgb)));
  auto* arrow = new QLabel(content);
  arrow->setPixmap(
      QPixmap::fromImage(StyleUtil::getImageByName(QStringLiteral("icon_sign_view"), Qt::white)
                             .scaled(kArrowSize, kArrowSize, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
  auto* label = new QLabel(foundation::localized(kGoBackKey), content);
  QFont font = label->font();
  font.setPixelSize(15);
  label->setFont(font);
  label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // Created after the arrow and the label, the button lies above them, and apply() gives it the
  // bar's full size, so a click anywhere on the bar reaches it.
  auto* button = new CursorButton(content);
  button->setFlat(true);
  button->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
  QPointer<BaseMessageViewController> weak(&view);
  QObject::connect(button, &QAbstractButton::clicked, &view, [weak] {
    if (weak) onGoBackReplyButton(*weak);
  });
  // Owned by the content widget, so it goes away with the bar, and Qt then drops its event
  // filters.
  new Follower(view, content);
  view.goBackReplyContentView = content;
  view.goBackReplyArrowImageView = arrow;
  view.goBackReplyLabel = label;
  view.goBackReplyButton = button;
  content->hide();
  return content;
}

// The go-down button stands above the bar while it shows, and back above the input without it.
void placeGoDownButton(BaseMessageViewController& view) {
  view.updateGoDownButtonPosition();
  if (CursorButton* button = view.goDownButton()) button->raise();
}

// The class has no Q_OBJECT macro, which findChild and qobject_cast rely on, hence the search with
// dynamic_cast.
Follower* follower(BaseMessageViewController& view) {
  if (!view.goBackReplyContentView) return nullptr;
  for (QObject* child : view.goBackReplyContentView->children())
    if (auto* f = dynamic_cast<Follower*>(child)) return f;
  return nullptr;
}

}  // namespace

// mapTo needs `above` to be a descendant of the view. With its top at y 500 the bar takes y 466 to
// 500; with a null `above` it ends at the view's lower edge.
QRect placeAbove(const BaseMessageViewController& view, const QWidget* above, int rightEdge) {
  const int bottom = above ? above->mapTo(&view, QPoint(0, 0)).y() : view.height();
  return QRect(0, bottom - kBarHeight, std::max(0, rightEdge), kBarHeight);
}

int standOn(const BaseMessageViewController& view, const QWidget* quoteBar, int bottom) {
  // isHidden looks at the quote bar's own state, so the answer holds even while the whole chat
  // view is off screen. The ancestor check guards mapTo below. With `bottom` 500 and a quote bar
  // starting at 460, the result is 460.
  if (!quoteBar || quoteBar->isHidden() || !view.isAncestorOf(quoteBar)) return bottom;
  return std::min(bottom, quoteBar->mapTo(&view, QPoint(0, 0)).y());
}

void showGoBackReplyView(BaseMessageViewController& view, Place place, std::function<void()> callback,
                         const QList<QWidget*>& follow) {
  QWidget* content = bar(view);
  if (Follower* f = follower(view)) {
    // The place has to be set before apply() reads it, and the geometry is set before show(), so
    // the bar does not appear first at an old position.
    f->place = std::move(place);
    f->follow(follow);
    f->apply();
  }
  view.goBackReplyBlock = std::move(callback);
  content->show();
  content->raise();
  // Comes after the bar is raised; the other way round the bar could cover the go-down button.
  placeGoDownButton(view);
}

// Works without a bar too: the go-down button is placed all the same. The Follower keeps its place
// and filters, so a hidden bar is still moved along.
void hideGoBackReplyView(BaseMessageViewController& view) {
  view.goBackReplyBlock = nullptr;
  if (view.goBackReplyContentView) view.goBackReplyContentView->hide();
  placeGoDownButton(view);
}

bool goBackReplyViewShown(const BaseMessageViewController& view) {
  return view.goBackReplyContentView && !view.goBackReplyContentView->isHidden();
}

void onGoBackReplyButton(BaseMessageViewController& view) {
  // The callback may hide the bar (dropping itself): it runs from a copy.
  if (const std::function<void()> callback = view.goBackReplyBlock) callback();
}

}  // namespace chatgoback
