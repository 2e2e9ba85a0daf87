#pragma once
// Echoes: the texts that tie an outgoing message to its per-message send result. An echo names
// the stored row it belongs to ("p#" one-to-one, "g#" group, "album#" album photo, each with the
// row id); without an id it carries a number unique to this process instead, so that no two
// such echoes match.
#include <QString>
#include <QVariant>

namespace engine {

// The id is the row id: a number, or a text holding a decimal number; anything else (an
// invalid variant included) counts as no id.
QString createEchoWithChatId(const QVariant& id);
QString createEchoWithGroupChatId(const QVariant& id);
QString createEchoWithAlbumMedia(const QVariant& id);

}  // namespace engine
