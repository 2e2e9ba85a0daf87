/*
 * Chooses which uploaders' avatars the album header shows and paints them overlapping in one
 * widget. setUploaders() works out the avatars, the "+n" text and the width together, and
 * paintEvent() only draws that stored result. The fixed width has to agree with the positions used
 * in painting, so the width constants and kStep belong together.
 */
#include "ui/album/AlbumUploaderStrip.h"

#include <QPainter>

#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

namespace {

constexpr int kMaxAvatars = 3;
constexpr int kWidthOne = 40;
constexpr int kWidthStep = 20;
// Room for three avatars and the text: the third avatar ends at 2 + 2 * 20 + 30 = 72, the text
// starts 4 further at 76, and 32 remain for it.
constexpr int kWidthWithMore = 108;

}  // namespace

AlbumUploaderStrip::AlbumUploaderStrip(QWidget* parent) : QWidget(parent) {
  avatars_.changed = [this] { update(); };
  // The extra 4 is the white ring, 2 above and 2 below the avatar.
  setFixedHeight(kAvatarSide + 4);
}

AlbumUploaderStrip::~AlbumUploaderStrip() = default;

void AlbumUploaderStrip::setUploaders(const QList<ContactPtr>& users, qint64 filterUserId) {
  shown_.clear();
  moreText_.clear();
  stripWidth_ = kWidthOne;
  setVisible(!users.isEmpty());
  if (users.isEmpty()) return;
  // A filter id of 0 or less means no filter, matching the 0 that the uploader list reports for
  // all items.
  if (filterUserId > 0) {
    // The filtered uploader alone; an uploader no longer in the album leaves the first one.
    ContactPtr chosen = users.first();
    for (const ContactPtr& user : users)
      if (user && user->userId == filterUserId) chosen = user;
    shown_ << chosen;
  } else {
    for (int i = 0; i < users.size() && i < kMaxAvatars; ++i) shown_ << users.at(i);
    // One avatar gives 40, two 60, three 80. With five uploaders three are shown, the text is "+2"
    // and the width becomes 108.
    stripWidth_ = kWidthOne + kWidthStep * (static_cast<int>(shown_.size()) - 1);
    if (users.size() > kMaxAvatars) {
      moreText_ = QStringLiteral("+%1").arg(users.size() - kMaxAvatars);
      stripWidth_ = kWidthWithMore;
    }
  }
  setFixedWidth(stripWidth_);
  updateGeometry();
  update();
}

void AlbumUploaderStrip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The first avatar on top: painted last.
  for (int i = static_cast<int>(shown_.size()) - 1; i >= 0; --i) {
    // Avatars are 30 wide but start 20 apart, so neighbours overlap by 10.
    const QRect rect(2 + i * kStep, 2, kAvatarSide, kAvatarSide);
    // A white ring keeps overlapping avatars of the same colour apart.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(rect).adjusted(-2, -2, 2, 2));
    avatars_.paint(&painter, rect, shown_.at(i), 14, true);
  }
  if (!moreText_.isEmpty()) {
    QFont font = painter.font();
    font.setPixelSize(13);
    painter.setFont(font);
    painter.setPen(palette::secondaryText());
    const int left = 2 + (static_cast<int>(shown_.size()) - 1) * kStep + kAvatarSide + 4;
    painter.drawText(QRect(left, 0, width() - left, height()), Qt::AlignVCenter | Qt::AlignLeft, moreText_);
  }
}
