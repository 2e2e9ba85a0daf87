#pragma once
// What the contact-card and post-share bubbles share: a contact's avatar picture through the
// cells' avatar seam, the round avatar with its initials placeholder, and wrapped texts laid out
// the same way for measuring and for painting.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>
#include <functional>
#include <limits>
#include <optional>

#include "ui/cells/IMTableCellViewParts.h"

class Contact;
class QPainter;

namespace cardparts {

// The avatar a contact shows at once: the deleted-contact picture, or the picture the avatar
// seam has in memory for its photo key; null when neither is known. Without a picture at hand it
// asks the seam to load it; `arrived` then runs later on the GUI thread, only with a picture.
QImage contactAvatarImage(Contact& contact, std::function<void(const QImage&)> arrived);

// The initials of a name: its first user-perceived character, "U" for an empty name.
QString initialsOf(const QString& searchKey);

// A round picture with the initials disc inside it (shown while `initials.hidden` is false),
// optionally ringed by a border.
void paintRoundAvatar(QPainter& painter, const cells::CellImage& avatar, const cells::CellInitials& initials,
                      double borderWidth = 0, const QColor& borderColor = QColor());

// A text wrapped at word boundaries (inside a word only where it must) at `width`. Lines are at
// most `maxLineHeight` high when it is above 0; only the lines that fit in `maxHeight` count (the
// last may lose up to half its descent to the bound), and the measured height never exceeds it.
struct WrapOptions {
  double maxLineHeight = 0;
  double maxHeight = std::numeric_limits<double>::infinity();
  Qt::Alignment alignment = Qt::AlignLeft;  // Left (natural: mirrored for right-to-left) or HCenter
};
// The used rectangle (origin 0, 0): widest line and height of the kept lines.
QRectF measureWrapped(const QString& text, const QFont& font, double width, const WrapOptions& options = {});
// Paints the text as measured, its lines from the frame's top-left corner at the frame's width;
// the last kept line ends in an ellipsis when the text goes on.
void paintWrapped(QPainter& painter, const QString& text, const QFont& font, const QColor& color, const QRectF& frame,
                  const WrapOptions& options = {});

// A one-line text cut at its tail to the frame's width, its line centred in the frame's height;
// its direction the given one, else that of its first strong character.
void paintLine(QPainter& painter, const QString& text, const QFont& font, const QColor& color, const QRectF& frame,
               Qt::Alignment alignment = Qt::AlignLeft, std::optional<Qt::LayoutDirection> direction = std::nullopt);

}  // namespace cardparts
