// The broadcast chat view's input: its set-up (the compose bar takes the text view's and send
// button's reports), the input area's height rule, Esc, and the GIF and contact-card sends.
#include "ui/broadcast/BroadcastInputTools.h"

#include <QKeyEvent>
#include <QTextCursor>

#include "core/foundation/Log.h"
#include "core/rooms/Contact.h"
#include "core/settings/InAppSettingManager.h"
#include "platform/NotificationCenter.h"
#include "ui/broadcast/BroadcastIMViewController.h"
#include "ui/broadcast/BroadcastSend.h"
#include "ui/foundation/BoardCursorButton.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/ShortcutKeyUtil.h"

namespace {

// Clicks on the view behind the open sticker picker.
class ReleaseFilter : public QObject {
 public:
  // The watched widget becomes the filter's parent and deletes it, so install() can create one
  // without keeping a pointer.
  ReleaseFilter(QWidget* watched, std::function<void()> released) : QObject(watched), released_(std::move(released)) {
    watched->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Only the release is used up: returning true keeps it from the widget, while presses and
    // other events pass through as usual.
    if (event->type() == QEvent::MouseButtonRelease) {
      released_();
      return true;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> released_;
};

}  // namespace

BroadcastInputTools::BroadcastInputTools(BroadcastIMViewController& view) : view_(view) {}

BroadcastInputTools::~BroadcastInputTools() = default;

void BroadcastInputTools::install() {
  // A second run would connect the card button again, opening the chooser twice per click, and add
  // a second filter to the backdrop.
  if (installed_) return;
  installed_ = true;
  view_.composeBar()->install();
  // A button or backdrop that doesn't exist yet is passed over for good, since installed_ is
  // already set; the toolbar therefore has to be built before this runs.
  if (view_.contactInfoButton)
    QObject::connect(view_.contactInfoButton, &CursorButton::clicked, &view_, [this] { onContactInfoButton(); });
  if (view_.stickerBackView) new ReleaseFilter(view_.stickerBackView, [this] { userClickStickerBGView(); });
}

// ---- The input's height ----

double BroadcastInputTools::inputAreaHeight(double textHeight) {
  // The cap applies after the margin is added, so it limits the whole area. If the line were 20,
  // the margin 16 and the maximum 120, text heights of 10, 50 and 200 would give 36, 66 and 120.
  return std::min(std::max(textHeight, kTextLineHeight) + kTextContentMargin, kTextContentMaxHeight);
}

// ---- Esc ----

bool BroadcastInputTools::checkShouldCloseChatRoomByESC() {
  // Asking has an effect: it hides the suggestions. If there were some to hide, the answer is
  // false and this Esc is spent on them; otherwise the room may close.
  return !view_.composeBar()->hideStickerSuggestions();
}

// ---- The sticker window ----

void BroadcastInputTools::userClickStickerBGView() {
  if (view_.stickerBackView) view_.stickerBackView->hide();
  // The backdrop is hidden directly, while the picker itself is only told through this
  // notification.
  platform::NotificationCenter::defaultCenter().post(broadcastsend::kHideStickerSelector);
}

// ---- GIFs and contact cards ----

void BroadcastInputTools::didTapGiphyKey(const QString& gifId) {
  if (gifId.isEmpty()) return;
  BroadcastSend::ShowStep step;
  view_.sending().sendRecordWithInfo(QJsonObject{{QStringLiteral("gif_key"), gifId}}, -1, GroupChat::kTypeGif, step);
}

void BroadcastInputTools::onContactInfoButton() {
  // The choice may come after the view has closed, so the callback holds the view weakly and
  // reaches the tools through it instead of capturing `this`. Each chosen contact becomes a
  // message of its own.
  QPointer<BroadcastIMViewController> weakView(&view_);
  view_.showContactChooseViewControllerAndCallback([weakView](const QList<std::shared_ptr<Contact>>& contacts) {
    if (!weakView) return;
    for (const std::shared_ptr<Contact>& contact : contacts) {
      if (contact) weakView->inputTools().sendContactMessageWithInfo(contactCardInfo(*contact));
    }
  });
}

// Writes the keys that contactOfCard reads back when the contact isn't stored. An account "ann"
// with id 7 and nothing else gives user_name "ann" and user_id 7, and the reader then uses "ann"
// as the display name too.
QJsonObject BroadcastInputTools::contactCardInfo(const Contact& contact) {
  QJsonObject info{{QStringLiteral("user_name"), contact.accountName}};
  if (!contact.displayName.isNull()) info.insert(QStringLiteral("display_name"), contact.displayName);
  // An unset, zero or negative id is left out. The id travels as a JSON double, which is exact for
  // whole numbers up to 2^53.
  if (contact.userId && *contact.userId > 0)
    info.insert(QStringLiteral("user_id"), static_cast<double>(*contact.userId));
  if (!contact.photoKey.isEmpty()) info.insert(QStringLiteral("photo_key"), contact.photoKey);
  return info;
}

void BroadcastInputTools::sendContactMessageWithInfo(const QJsonObject& info) {
  BroadcastSend::ShowStep step;
  view_.sending().sendRecordWithInfo(info, 0, GroupChat::kTypeContactCard, step);
}
