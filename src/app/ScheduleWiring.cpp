#include "app/ScheduleWiring.h"

#include "app/StickersWiring.h"
#include "core/foundation/Log.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/group/GroupViewSchedule.h"
#include "ui/im/IMViewController.h"
#include "ui/im/IMViewSchedule.h"

namespace app {

namespace {

void registerOneToOne() {
  iminput::Services services = IMViewController::inputServices();
  services.setScheduleMode = [](IMViewController& view, bool on) { imschedule::of(view).setScheduleMode(on); };
  services.sendScheduleTextMessage = [](IMViewController& view, const QString& text) {
    imschedule::of(view).sendScheduleTextMessage(text);
  };
  services.sendScheduleVideoMessage = [](IMViewController& view, const QUrl& url) {
    imschedule::of(view).sendScheduleVideoMessage(url);
  };
  services.sendSchedulePhotoMessage = [](IMViewController& view, const QImage& image, const QByteArray& gifData) {
    imschedule::of(view).sendSchedulePhotoMessage(image, gifData);
  };
  services.sendScheduleFileMessage = [](IMViewController& view, const QUrl& url, const QString& name) {
    imschedule::of(view).sendScheduleFileMessage(url, name);
  };
  services.sendScheduleGIF = [](IMViewController& view, const QString& gifKey) {
    imschedule::of(view).sendScheduleGIF(gifKey);
  };
  // In schedule mode a sticker (from the picker or the suggestions) is scheduled instead.
  services.sendSticker = [now = services.sendSticker](IMViewController& view, const imrowitems::RowSticker& sticker,
                                                      bool clearText) {
    if (!view.scheduleMode) {
      if (now) now(view, sticker, clearText);
      return;
    }
    if (const std::optional<QJsonObject> payload = stickerPayload(sticker))
      imschedule::of(view).sendScheduleSticker(*payload);
    else
      DLogInfo("%s sticker without set or id not scheduled", "sendSticker");
  };
  IMViewController::setInputServices(std::move(services));

  IMViewController::Later later = IMViewController::later();
  later.loadSchedules = [](IMViewController& view) {
    chatschedule::ChatScheduleMode& mode = imschedule::of(view);
    mode.loadScheduleMessageSourceAndUpdateUI();
    mode.checkScheduleMessageToShowHeadView();
  };
  IMViewController::setLater(std::move(later));
}

bool groupScheduling(GroupIMViewController& view) {
  const chatschedule::ChatScheduleMode* mode = chatschedule::ChatScheduleMode::existing(view);
  return mode && mode->isOn();
}

void registerGroup() {
  GroupIMViewController::Later later = GroupIMViewController::later();
  later.scheduleMode = [](GroupIMViewController& view) { return groupScheduling(view); };
  later.setScheduleMode = [](GroupIMViewController& view, bool on) { groupschedule::of(view).setScheduleMode(on); };
  later.sendScheduleTextMessage = [](GroupIMViewController& view, const QString& text) {
    groupschedule::of(view).sendScheduleTextMessage(text);
  };
  later.sendScheduleVideoMessage = [](GroupIMViewController& view, const QUrl& url) {
    groupschedule::of(view).sendScheduleVideoMessage(url);
  };
  later.sendSchedulePhotoMessage = [](GroupIMViewController& view, const QImage& image, const QByteArray& gifData) {
    groupschedule::of(view).sendSchedulePhotoMessage(image, gifData);
  };
  later.sendScheduleFileMessage = [](GroupIMViewController& view, const QUrl& url, const QString& name) {
    groupschedule::of(view).sendScheduleFileMessage(url, name);
  };
  later.sendScheduleGIF = [](GroupIMViewController& view, const QString& gifKey) {
    groupschedule::of(view).sendScheduleGIF(gifKey);
  };
  later.sendSticker = [now = later.sendSticker](GroupIMViewController& view, const imrowitems::RowSticker& sticker,
                                                bool clearText) {
    if (!groupScheduling(view)) {
      if (now) now(view, sticker, clearText);
      return;
    }
    if (const std::optional<QJsonObject> payload = stickerPayload(sticker))
      groupschedule::of(view).sendScheduleSticker(*payload);
    else
      DLogInfo("%s sticker without set or id not scheduled", "sendSticker");
  };
  later.loadScheduleMessages = [now = later.loadScheduleMessages](GroupIMViewController& view) {
    if (now) now(view);
    chatschedule::ChatScheduleMode& mode = groupschedule::of(view);
    mode.loadScheduleMessageSourceAndUpdateUI();
    mode.checkScheduleMessageToShowHeadView();
  };
  later.closeDatePickVC = [now = later.closeDatePickVC](GroupIMViewController& view) {
    if (now) now(view);
    if (chatschedule::ChatScheduleMode* mode = chatschedule::ChatScheduleMode::existing(view)) mode->closeDatePickVC();
  };
  GroupIMViewController::setLater(std::move(later));
}

}  // namespace

void installScheduleMode() {
  registerOneToOne();
  registerGroup();
}

}  // namespace app
