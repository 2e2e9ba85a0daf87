// Message payloads: one JSON text as another device wrote it, read through every accessor of a
// one-to-one, a group and a broadcast message under each kind the accessors tell apart, and as
// a reaction summary. The records stay in memory: no account, no database, no clock (a record
// without a time never asks for one).
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <iterator>

#include "FuzzSupport.h"
#include "core/database/records/Chat.h"
#include "core/database/records/MessagePayload.h"
#include "core/groups/BroadcastChat.h"
#include "core/groups/GroupChat.h"

namespace {

// Text, call, image, voice, notice, video, GIF, file, album, pin, sticker, contact card,
// conference, call record, removed, hidden, undecryptable, unsupported, post, album notice, card.
constexpr int kKinds[] = {0, 1, 2, 3, 4, 6, 7, 8, 9, 30, 33, 34, 130, 300, 301, 400, 401, 402, 507, 701, 715, 906};
// The whole-payload forms (message-box form, payload without local paths, reactions) parse the
// payload afresh on each call and differ only for these kinds: text, the media kinds, hidden.
constexpr int kWholePayloadKinds[] = {0, 2, 3, 6, 8, 400};

template <typename Record>
void fill(Record& record, int kind, const QString& payload) {
  record.messageType = kind;
  record.setText(payload);
  record.setFeedback_record(payload);
  record.sendStatus = 2;
  record.fromDevice = 1;
  record.sender = QStringLiteral("zoe_1");
  record.readToDeleteTime = 30;
}

// What both record families answer, read for every kind.
template <typename Record>
void readFields(const Record& record) {
  record.getMessageString();
  record.getQouteDisplayName();
  record.getQouteAccountName();
  record.getQuoteMessageString();
  record.getQuoteGlobalID();
  record.getActionSheetInfo();
  record.getLocationInfo();
  record.getPostbackInfo();
  record.getPinInfo();
  record.getParseMode();
  record.getCustomStyleInfo();
  record.getHTMLMessageWithoutTag();
  record.getForwardFromAccountName();
  record.getForwardFromDisplayName();
  record.checkIsSending();
  record.isReadedMsg();
  record.checkChatTypeCanForward();
  record.checkChatCanForward();
  record.checkChatCanKeep();
  record.getReadToDeleteCountString();
  record.getControlType();
  record.checkCanBackup();
}

template <typename Record>
void readWholePayload(const Record& record) {
  record.feedback_record();
  record.feedbackHaveValue();
  record.getHashContent();
  record.toMSGDictionary();
}

}  // namespace

// Payloads are a few hundred bytes; 8 KB leaves room for every field and nesting the readers
// tell apart. Each input is read some 150 times, so a larger one only slows the search down: the
// very large texts (deep tag nesting, huge messages) are plain tests of the records instead.
constexpr size_t kMaxInputBytes = 8192;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInputBytes) return 0;
  const QString payload = fuzzsupport::text(data, size);
  for (const int kind : kKinds) {
    const bool whole =
        std::find(std::begin(kWholePayloadKinds), std::end(kWholePayloadKinds), kind) != std::end(kWholePayloadKinds);
    auto chat = std::make_shared<Chat>();
    fill(*chat, kind, payload);
    readFields(*chat);
    chat->isBigDisplayImage();
    chat->getCallDescription();
    if (whole) readWholePayload(*chat);

    auto group = std::make_shared<GroupChat>();
    fill(*group, kind, payload);
    readFields(*group);
    if (whole) {
      readWholePayload(*group);
      group->isAdminDelete();
    }

    // A broadcast message reads as a group message but for what it answers itself.
    auto broadcast = std::make_shared<BroadcastChat>();
    fill(*broadcast, kind, payload);
    broadcast->getMessageString();
    broadcast->getQuoteGlobalID();
    broadcast->checkIsSending();
    broadcast->checkChatIsExpired();
    broadcast->checkChatTypeCanForward();
    broadcast->checkChatCanForward();
    broadcast->checkChatCanKeep();
  }

  const QJsonDocument document = MiscUtil::receiveJson(payload);
  if (document.isObject()) {
    // The media file names the removal step is handed (it refuses any that is not bare).
    for (const int kind : {2, 3, 6, 8, 301})
      messagepayload::mediaFileNames(document.object(), kind, QStringLiteral("ori_path"));
  }
  return 0;
}
