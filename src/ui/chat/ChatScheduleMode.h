#pragma once
// Schedule mode of the one-to-one and group chat views: the clock button opens the date and
// repeat picker, a confirmed picker switches the mode on, and while it is on everything the input
// sends (text, pictures, videos, files, stickers, GIFs) goes to the scheduling model with the
// chosen setting instead of being published. The model's answer is shown in an alert; a success
// leaves the mode, empties the input and reloads the room's scheduled count in the header; a
// failure keeps the mode and the text, so the user can send again or pick another time.
//
// The compose bar of each view that has the clock button keeps one ChatScheduleMode (made by `of`,
// a child of the view); the view gives only what its kind decides (`Parts`). The model's operations reach it through
// `ModelCalls`, registered once at start on the GUI thread by the application. GUI thread.
#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

#include "core/schedule/BVScheduleSetting.h"
#include "ui/dialogs/DNMRDatePickViewController.h"
#include "ui/shell/CustomTittleWindowController.h"

class BaseMessageViewController;
class BoardCursorButton;
class ChatRoom;
class GroupInfo;
class IMHeadView;
class QTimer;

namespace chatschedule {

// The conversation a scheduled message goes to: a one-to-one room or a group.
struct Room {
  std::shared_ptr<ChatRoom> chat;
  std::shared_ptr<GroupInfo> group;
  bool isEmpty() const { return !chat && !group; }
};

// The model's result code (1 accepted; 22, 23 time refused; 500 time-out; 501 no network;
// anything else unknown). May be called on any thread.
using Done = std::function<void(int code)>;
using Setting = BVScheduleSetting::Ptr;

// The scheduling model's operations as a chat view uses them (the view's own model,
// BaseMessageViewController::scheduleModel). Unset: the send is logged and answered 30.
struct ModelCalls {
  std::function<void(BaseMessageViewController&, const Room&, const QString& text,
                     const std::optional<QJsonObject>& style, const Setting&, Done)>
      sendText;
  std::function<void(BaseMessageViewController&, const Room&, const QImage& image, const QByteArray& gifData,
                     const Setting&, Done)>
      sendPhoto;
  std::function<void(BaseMessageViewController&, const Room&, const QUrl& video, const Setting&, Done)> sendVideo;
  std::function<void(BaseMessageViewController&, const Room&, const QUrl& file, const QString& oriFileName,
                     const Setting&, Done)>
      sendFile;
  std::function<void(BaseMessageViewController&, const Room&, const QJsonObject& sticker, const Setting&, Done)>
      sendSticker;
  std::function<void(BaseMessageViewController&, const Room&, const QString& gifKey, const Setting&, Done)> sendGIF;
  // The room's scheduled messages counted; none when the model skipped the load (within its
  // one-minute throttle) or it failed. Any thread.
  std::function<void(BaseMessageViewController&, const Room&, std::function<void(std::optional<int> count)>)> loadList;
  // The next list load goes to the server.
  std::function<void(BaseMessageViewController&)> resetListTime;
  // The confirmation text of an accepted schedule (unset: the shared sentence of scheduletexts).
  std::function<QString(const BVScheduleSetting&, bool isGroup, const QString& roomName)> resultText;
};
void setModelCalls(ModelCalls calls);
const ModelCalls& modelCalls();

// What a view's kind decides; every member is called only while the view lives.
struct Parts {
  std::function<Room()> room;
  // The name in the confirmation text (the peer's search key, the group's name).
  std::function<QString()> roomName;
  // The clock button may open the picker now (a group's speaking limit tells the user itself).
  std::function<bool()> mayOpenPicker;
  // The header never shows the scheduled count (a bot peer).
  std::function<bool()> hidesCount;
  // Schedule mode going on: the burn mode goes off and the quote or edit bar closes.
  std::function<void()> enteringMode;
  // The frame's parts (withFrame fills them): the clock button, the header, the placeholder.
  std::function<BoardCursorButton*()> scheduleButton;
  std::function<IMHeadView*()> headView;
  std::function<void()> updateInputPlaceHolder;
};

// A view's frame parts by their shared names (chatframe::FrameMembers).
template <class View>
Parts withFrame(View& view, Parts parts) {
  QPointer<View> weak(&view);
  parts.scheduleButton = [weak]() -> BoardCursorButton* { return weak ? weak->scheduleButton : nullptr; };
  parts.headView = [weak]() -> IMHeadView* { return weak ? weak->headView : nullptr; };
  parts.updateInputPlaceHolder = [weak] {
    if (weak) weak->updateInputPlaceHolder();
  };
  return parts;
}

class ChatScheduleMode;
// The view's one schedule flag, its compose bar's mode: on only while a made mode is on.
bool isOn(BaseMessageViewController& view);
// The mode goes off (its look renewed), when one was made; the views' other modes and bars call
// it as they open.
void leave(BaseMessageViewController& view);

// The limits of the picker as the chat views open it: the earliest moment 600 s ahead, the
// latest 365 days after that.
inline constexpr qint64 kEarliestLeadSeconds = 600;
inline constexpr qint64 kLatestAfterEarliestSeconds = 31536000;

class ChatScheduleMode : public QObject {
  Q_OBJECT

 public:
  // The view's mode, made on the first call with `parts` (later calls ignore them).
  static ChatScheduleMode& of(BaseMessageViewController& view, const std::function<Parts()>& parts);
  // The view's mode (its compose bar's) when one was made.
  static ChatScheduleMode* existing(BaseMessageViewController& view);
  // The picker's window goes with the view.
  ~ChatScheduleMode() override;

  bool isOn() const { return on_; }
  // On: the kind's entering steps, the clock button selected; off: deselected. Both renew the
  // input's placeholder.
  void setScheduleMode(bool on);
  // The clock button: off when on, else the picker (the mode goes on only by confirming it).
  void onScheduleButton();
  void showDatePickVC();
  void closeDatePickVC();
  DNMRDatePickViewController* datePickViewController() const { return picker_; }
  CustomTittleWindowController* datePickWindowController() const { return pickerWindow_; }
  // Tests: the clock the picker's limits read (the machine's local clock otherwise).
  void setClockForTesting(std::function<QDateTime()> clock) { clock_ = std::move(clock); }

  // One scheduled message each, with the current setting; the answer goes to
  // handleScheduleResponse. An empty text, a null picture or an empty URL or key does nothing.
  void sendScheduleTextMessage(const QString& text);
  void sendSchedulePhotoMessage(const QImage& image, const QByteArray& gifData);
  void sendScheduleVideoMessage(const QUrl& url);
  void sendScheduleFileMessage(const QUrl& url, const QString& oriFileName);
  void sendScheduleSticker(const QJsonObject& sticker);
  void sendScheduleGIF(const QString& gifKey);
  void handleScheduleResponse(int code);

  // Reloads the room's scheduled count into the header (none answered: the header stays). The
  // count is read again by itself once one of its messages has no sending left, so that a sent
  // message leaves it.
  void loadScheduleMessageSourceAndUpdateUI();
  void checkScheduleMessageToShowHeadView();
  std::optional<int> scheduleMessageCount() const { return count_; }

 private:
  ChatScheduleMode(BaseMessageViewController& view, Parts parts);
  // The answer comes back on the GUI thread while this mode lives.
  Done answer();
  bool ready(const char* operation) const;
  void updateLook();
  // Arms the reload at the moment the count may change (the model's next pending change).
  void armCountRefresh();

  BaseMessageViewController& view_;
  Parts parts_;
  bool on_ = false;
  std::optional<int> count_;
  std::function<QDateTime()> clock_;
  QPointer<DNMRDatePickViewController> picker_;
  QPointer<CustomTittleWindowController> pickerWindow_;
  QTimer* countRefresh_ = nullptr;
};

}  // namespace chatschedule
