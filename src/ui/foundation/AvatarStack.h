#pragma once
// The avatar of a profile or creation form: a square host holding the picture label over its
// whole area and, above it, the initials view shown until there is a picture.
#include <QLabel>
#include <QWidget>

#include "ui/foundation/NameAvatarView.h"

namespace avatarstack {

struct Parts {
  QWidget* host = nullptr;
  QLabel* image = nullptr;
  NameAvatarView* initials = nullptr;
};

inline Parts make(QWidget* parent, int side) {
  Parts parts;
  parts.host = new QWidget(parent);
  parts.host->setFixedSize(side, side);
  parts.image = new QLabel(parts.host);
  parts.image->setGeometry(0, 0, side, side);
  parts.initials = new NameAvatarView(QRect(0, 0, side, side), parts.host);
  return parts;
}

}  // namespace avatarstack
