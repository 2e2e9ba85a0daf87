#pragma once
// Work of the broadcast chat view built elsewhere (stickers, GIFs, the tag editor): the view calls
// each hook at its moment; an unset hook is logged and does nothing. Registered once at start on
// the GUI thread.
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "ui/chat/ChatRowItems.h"

class BroadcastIMViewController;
class Tag;

namespace broadcastlater {

struct Later {
  // ---- Sending and input tools ----

  // ---- Message actions and list editing ----
};

}  // namespace broadcastlater
