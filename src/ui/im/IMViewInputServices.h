#pragma once
// What the one-to-one chat view's input asks of later work: the message menu's edit rule, the
// quote and edit bar, scheduled sending, scheduling dropped files and sending a sticker (the
// sticker suggestions are the compose bar's, ui/chat/ChatComposeBar.h). Registered once at start on the GUI thread
// with IMViewController::setInputServices; every service left unset does nothing (and logs where
// the user asked for something), answering "no".
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

#include "ui/chat/ChatRowItems.h"

class IMMessageUIModel;
class IMViewController;
class MessageProtocol;

namespace iminput {

struct Services {
  // Scheduled messages: the typed text (untrimmed) goes out at the chosen time (the mode itself
  // is the compose bar's, ui/chat/ChatScheduleMode.h).
  std::function<void(IMViewController&, const QString& text)> sendScheduleTextMessage;
  // Dropped, picked and pasted items in schedule mode, one scheduled message each: a video by its
  // file, a picture (a GIF with its data, others with none), a file with its original name.
  std::function<void(IMViewController&, const QUrl& url)> sendScheduleVideoMessage;
  std::function<void(IMViewController&, const QImage& image, const QByteArray& gifData)> sendSchedulePhotoMessage;
  std::function<void(IMViewController&, const QUrl& url, const QString& oriFileName)> sendScheduleFileMessage;
  // A GIF picked on the GIF page in schedule mode, by its key.
  std::function<void(IMViewController&, const QString& gifKey)> sendScheduleGIF;
  // A sticker is sent to the peer (clearText: the input is finished as after a send).
  std::function<void(IMViewController&, const imrowitems::RowSticker& sticker, bool clearText)> sendSticker;
};

}  // namespace iminput
