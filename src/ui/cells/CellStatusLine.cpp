/*
 * Works out what a message row shows beside its bubble: spinner, fail icon or read label.
 * setupSendStatusLabel settles the spinner and fail icon first, then takes the label from
 * getReadLabelString unless the spinner is visible. That function tries the cases in a fixed
 * order: read-to-delete mark, schedule mark, then the read mark of a one-to-one or group message.
 * An empty optional means there is no label at all, while emptyText is a label without content
 * that still carries colour and font.
 */
#include "ui/cells/CellStatusLine.h"

#include <QString>
#include <cmath>
#include <memory>

#include "core/database/records/Chat.h"
#include "core/engine/GroupRead.h"
#include "core/foundation/MessageKinds.h"
#include "core/groups/GroupChat.h"
#include "core/session/LoginManager.h"
#include "platform/NetworkClock.h"
#include "ui/cells/BubbleColors.h"
#include "ui/cells/IMMessageUIModel.h"
#include "ui/cells/IMTableCellView.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/PixelFont.h"
#include "ui/foundation/StyleUtil.h"

namespace cells {
namespace {

constexpr int kMarkIconSize = 11;   // read mark
constexpr int kOtherIconSize = 12;  // fire and schedule marks
constexpr int kEmptyTextSize = 12;
constexpr int kScheduledFromDevice = 3;
constexpr double kSpinnerDelaySeconds = 2;
constexpr int kReadCountLimit = 100;

// The label of nothing to show: empty, but carrying the read colour and the 12-point font.
RichText emptyText() {
  RichText text;
  text.color = outgoingReadColor();
  text.font = pixelFont(kEmptyTextSize);
  return text;
}

RichText iconAlone(const QImage& image, int size) {
  RichText text;
  text.runs.append(inlineIcon(image, size));
  return text;
}

// An own video of this device whose upload failed: its status keeps it among the sending ones,
// but nothing is on its way any more, so it shows as failed at once.
bool videoUploadFailed(const IMMessageUIModel& model, const MessageProtocol& record) {
  return model.msgType == Chat::kTypeVideo && record.sendStatus == MessageProtocol::kStatusUploadCancelled &&
         record.checkIsSending();
}

bool showsSpinnerAtOnce(int kind) {
  return kind == Chat::kTypeImage || kind == Chat::kTypeVoice || kind == Chat::kTypeVideo || kind == Chat::kTypeFile;
}

// Record fields that Chat and GroupChat both have but MessageProtocol does not carry.
struct BurnState {
  // Engaged once the countdown runs; burnLabel picks the red or the gray look by its presence, not
  // its value.
  std::optional<double> burnTime;
  QString countdown;
};

std::optional<BurnState> burnState(const MessageProtocol& record) {
  if (const auto* chat = dynamic_cast<const Chat*>(&record))
    return BurnState{chat->burnTime, chat->getReadToDeleteCountString()};
  if (const auto* group = dynamic_cast<const GroupChat*>(&record))
    return BurnState{group->burnTime, group->getReadToDeleteCountString()};
  return std::nullopt;
}

RichText burnLabel(const BurnState& state) {
  const bool running = state.burnTime.has_value();
  RichText text;
  text.runs.append(inlineIcon(
      StyleUtil::getImageByName(running ? QStringLiteral("icon _ fire_red") : QStringLiteral("icon _ fire_gray_small")),
      kOtherIconSize));
  RichTextRun countdown;
  countdown.text = state.countdown;
  countdown.color = running ? palette::countdown() : palette::secondaryText();
  text.runs.append(countdown);
  return text;
}

// Builds the icon and reader count for an own group message. Without a cell, a delegate or a read
// table the result is emptyText, so the row stays blank rather than showing a zero.
RichText groupReadLabel(const GroupChat& record, const IMMessageUIModel& model, IMTableCellView* cell) {
  IMTableCellViewDelegate* delegate = cell ? cell->delegate() : nullptr;
  QString ownId = LoginManager::instance().loginAccountName();
  if (delegate) {
    // The delegate's answer replaces the login account both in the sender check and in the count
    // below.
    if (const std::optional<QString> answered = delegate->getIMVCSenderIdByCell(cell)) ownId = *answered;
  }
  const int kind = model.msgType;
  // The status number is ignored here; a group row needs to know just whether the kind has a read
  // state.
  if (model.sender != ownId || !readSendStatusForKind(kind)) return emptyText();
  const std::shared_ptr<GroupRead> table = delegate ? delegate->getGroupReadByCell(cell) : nullptr;
  if (!table) return emptyText();
  // The server's time wins over the record's own time; with neither, counting starts from 0.
  const double since = record.server_time ? *record.server_time : record.time.value_or(0);
  const int count = table->getReadCountByThisTime(since, ownId);
  if (count < 1) return emptyText();
  const QColor readColor = outgoingReadColor();
  RichText text = iconAlone(StyleUtil::getImageByName(QStringLiteral("icon_sign_read"), readColor), kMarkIconSize);
  RichTextRun number;
  // A count of 99 gives " 99", 100 gives " 99+"; the leading space separates the number from the
  // icon.
  number.text = QStringLiteral(" %1").arg(count < kReadCountLimit ? QString::number(count) : QStringLiteral("99+"));
  number.color = readColor;
  text.runs.append(number);
  return text;
}

}  // namespace

// Gives the sendStatus value at which a one-to-one message of this kind counts as read, or nothing
// for kinds without a read mark. The value differs by kind: 4 means read for a text but not for an
// image, which needs 5.
std::optional<int> readSendStatusForKind(int msgType) {
  switch (msgType) {
    case foundation::kTypeText:
    case foundation::kTypeVoice:
    case foundation::kTypeFile:
    case foundation::kTypePostAdded:
    case foundation::kTypePostShared:
    case foundation::kTypePostCommented:
    case foundation::kTypeAlbumPosted:
    case foundation::kTypeAlbumItemsAdded:
    case foundation::kTypeKanbanCardAdded:
    case foundation::kTypeKanbanCardMoved:
    case foundation::kTypeKanbanCardEvent:
    case foundation::kTypeKanbanCardShared:
    case foundation::kTypeKanbanAllCardsMoved:
      return 4;
    case foundation::kTypeImage:
    case foundation::kTypeAlbum:
      return 5;
    case foundation::kTypeVideo:
      return 6;
    case foundation::kTypeGif:
      return 2;
    case foundation::kTypeSticker:
    case foundation::kTypeContactCard:
      return 3;
    default:
      return std::nullopt;
  }
}

RichTextRun inlineIcon(const QImage& image, int pointSize) {
  const QFont font = pixelFont(pointSize);
  const double p = pointSize;
  const double l = StyleUtil::fontLineHeight(font);
  // A null or zero-height image is treated as square, which avoids dividing by zero.
  const double aspect = image.isNull() || image.height() == 0 ? 1.0 : double(image.width()) / image.height();
  RichTextRun run;
  run.attachment = image;
  // The text system's bounds (0, -(L - P) / 2, P * aspect, P) grow upwards from the base line;
  // here y grows downwards, so the top edge sits P - (L - P) / 2 above the base line.
  const double bottomBelowBaseLine = (l - p) / 2;
  // With size 12 and a line height of 16 the bottom is 2 below the base line and the top at -10,
  // so the icon is centred in the line.
  run.attachmentBounds = QRectF(0, bottomBelowBaseLine - p, p * aspect, p);
  return run;
}

std::optional<RichText> getReadLabelString(const IMMessageUIModel& model, IMTableCellView* cell) {
  const MessageProtocol* record = model.tag.get();
  const auto* chat = dynamic_cast<const Chat*>(record);
  const auto* group = dynamic_cast<const GroupChat*>(record);
  // Also covers a model without a record, since a dynamic_cast of null gives null.
  if (!chat && !group) return std::nullopt;

  const bool sending = record->checkIsSending();
  if (record->isReadToDeleteMsg()) {
    if (sending) return std::nullopt;
    // Dereferencing is sound because the record was found above to be a Chat or a GroupChat, the
    // two types burnState answers for.
    return burnLabel(*burnState(*record));
  }
  const QString login = LoginManager::instance().loginAccountName();
  // Tested before the sending check below, so an own scheduled message gets its mark even while it
  // counts as sending.
  if (model.sender == login && record->fromDevice == kScheduledFromDevice) {
    return iconAlone(StyleUtil::getImageByName(QStringLiteral("icon_sign_schedule"), outgoingReadColor()),
                     kOtherIconSize);
  }
  if (sending) return std::nullopt;
  if (chat) {
    if (model.sender != login) return emptyText();
    const std::optional<int> readAt = readSendStatusForKind(model.msgType);
    if (readAt && chat->sendStatus == *readAt)
      return iconAlone(StyleUtil::getImageByName(QStringLiteral("icon_sign_read"), outgoingReadColor()), kMarkIconSize);
    return emptyText();
  }
  return groupReadLabel(*group, model, cell);
}

// failHidden is input as well as output. It is never set back to true here, so a row that should
// lose its fail icon needs that done before the call; while the icon is visible the spinner stays
// hidden.
void setupSendStatusLabel(StatusLine& line, const IMMessageUIModel& model, IMTableCellView* cell, bool hasSpinnerView) {
  const MessageProtocol* record = model.tag.get();
  const bool sending = record && record->checkIsSending();
  const bool expired = record && (record->checkChatIsExpired() || videoUploadFailed(model, *record));
  line.burnTipHidden = true;

  bool spinnerHidden = true;
  if (line.failHidden) {
    // Must come before the sending case: a video whose upload failed still reports itself as
    // sending and would otherwise get a spinner.
    if (expired) {
      line.failHidden = false;
    } else if (sending) {
      if (showsSpinnerAtOnce(model.msgType)) {
        spinnerHidden = false;
      } else {
        // A text that goes out quickly never flickers a spinner. Times of the client are network
        // times, so the record's time is compared with the network clock.
        const std::optional<double> sentAt = record->time ? record->time : model.date;
        const double now = platform::NetworkClock::sharedNetworkClock().networkDate();
        // Both times are cut to whole seconds first: sent at 10.9, the spinner appears at 12.0,
        // but sent at 10.0 it is still absent at 11.9. With no time known, no spinner appears.
        if (sentAt && std::floor(now) - std::floor(*sentAt) >= kSpinnerDelaySeconds) spinnerHidden = false;
      }
    }
  }
  line.inprogressHidden = !hasSpinnerView || spinnerHidden;
  if (hasSpinnerView && !spinnerHidden) return;  // the read label keeps its text
  // A missing label becomes a default RichText, which clears text left from an earlier state.
  line.readStatus = getReadLabelString(model, cell).value_or(RichText());
}

}  // namespace cells
