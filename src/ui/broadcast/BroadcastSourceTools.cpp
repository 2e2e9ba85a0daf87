// What the broadcast list decides for the input bar's tools: a kept capture goes to every member.
#include <QImage>

#include "ui/broadcast/BroadcastIMViewController.h"
#include "ui/broadcast/BroadcastSend.h"
#include "ui/broadcast/BroadcastSource.h"

void BroadcastSource::composeSendPicture(const QImage& image) {
  view_.sending().sendImageMessageWithImage(image);
}
