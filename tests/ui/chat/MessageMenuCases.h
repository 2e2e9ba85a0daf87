#pragma once
// One table of message-menu cases over the kinds of conversation: each case is a message (kind,
// direction, send status, age, payload) and, for every kind that asks it, the menu that kind
// shows, as entry keys. The one-to-one and the group menu tests each run the cases of their kind
// on their real view; a group case also names the group's type, suspension and the user's role.
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <optional>
#include <vector>

namespace menucases {

inline QString json(const QJsonObject& o) {
  return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

struct Message {
  int kind = 0;
  bool own = false;
  double age = 120;
  int status = 2;
  // Null: the fixture's plain text.
  QString payload = QString();
  std::optional<int> fromDevice = std::nullopt;
  // Whether the server has it (a global id and a server time); unset: when its status is sent.
  std::optional<bool> delivered = std::nullopt;
  // From now back to the start of the current minute, added to the age: whole minutes to now
  // then do not depend on the seconds of the clock.
  bool fromMinuteStart = false;
};

inline bool delivered(const Message& m) {
  return m.delivered.value_or(m.status == 2 || m.status == 3);
}

// The group the case runs in (a group case only).
struct Group {
  int type = 0;  // 1 anonymous
  bool suspended = false;
  std::optional<int> role = std::nullopt;  // the user's position: 9 administrator, 11 owner
};

struct Case {
  const char* name;
  Message message;
  // The menu of the one-to-one chat and of the group; unset where the kind does not ask the case.
  std::optional<QStringList> oneToOne;
  std::optional<QStringList> group;
  Group setting = {};
};

inline const QString kReminder = QStringLiteral("reminder[Remind others,Remind me]");

inline std::vector<Case> cases() {
  using Keys = QStringList;
  constexpr double minute = 60;
  const QString video = json({{"video_path", "clip-present.mp4"}, {"thumb_path", "clip-thumb.jpg"}});
  const QString missingImage = json({{"image_path", "not-downloaded.jpg"}});
  const QString failedFile = json({{"file_name", "report.pdf"}, {"file_key", "k1"}, {"file_path", "gone.txt"}});
  const Keys ownText = {"btn_reply", "btn_edit",  "forward_btn", "item_msg_copy", "Multi options copying",
                        "Pin",       kReminder,   "|",           "Add to post",   "Add to Kanban",
                        "|",         "Read info", "Delete"};
  Keys ownTextNoEdit = ownText;
  ownTextNoEdit.removeAll("btn_edit");
  const Keys othersText = ownTextNoEdit;
  const Keys othersTextBan = Keys(othersText) << "Banned";
  const Keys suspendedText = {"forward_btn", "item_msg_copy", "Multi options copying", kReminder, "|", "|",
                              "Read info",   "Delete"};
  const Keys anonymousText = {"btn_reply", "forward_btn", "item_msg_copy", "Multi options copying", "Pin", "|",
                              "|",         "Read info",   "Delete"};
  const Keys undecoded = {"btn_reply", "|", "|", "Delete"};
  // Unfinished: neither quoted nor forwarded, and no copy to save.
  const Keys failed = {"Multi options copying", "|", "|", "item_msg_resend", "Read info", "Delete"};

  return {
      // Every kind.
      {"another's text", {.age = minute}, othersText, othersText},
      {"own text, 1,439 whole minutes old",
       {.own = true, .age = 1439 * minute - 1, .fromMinuteStart = true},
       ownText,
       ownText},
      {"own text, 1,440 whole minutes old",
       {.own = true, .age = 1440 * minute - 1, .fromMinuteStart = true},
       ownTextNoEdit,
       ownTextNoEdit},
      {"another's text not decrypted", {.age = minute, .status = -2, .delivered = true}, undecoded, undecoded},
      {"own file whose upload failed",
       {.kind = 8, .own = true, .age = minute, .status = 404, .payload = failedFile},
       failed,
       failed},
      // The one-to-one chat.
      {"own text still sending",
       {.own = true, .age = 10, .status = 1},
       Keys{"item_msg_copy", "Multi options copying", "|", "Add to post", "Add to Kanban", "|", "Read info", "Delete"},
       std::nullopt},
      {"own text whose sending expired",
       {.own = true, .age = 400, .status = 1},
       Keys{"item_msg_copy", "Multi options copying", "|", "Add to post", "Add to Kanban", "|", "item_msg_resend",
            "Read info", "Delete"},
       std::nullopt},
      {"own call record", {.kind = 1, .own = true, .age = minute}, Keys{"|", "|", "Delete"}, std::nullopt},
      {"another's image not downloaded, 40 days old",
       {.kind = 2, .age = 40 * 86400, .payload = missingImage},
       Keys{"btn_reply", "forward_btn", "Copy Picture", "Multi options copying", kReminder, "|", "item_msg_download",
            "|", "Read info", "Delete"},
       std::nullopt},
      {"another's image not downloaded, today",
       {.kind = 2, .age = minute, .payload = missingImage},
       Keys{"btn_reply", "forward_btn", "Copy Picture", "Multi options copying", kReminder, "|", "Add to post",
            "Add to album", "Add to Kanban", "item_msg_download", "|", "Read info", "Delete"},
       std::nullopt},
      // The group: the user's role, the group's setting and type.
      {"member, own text of 10 minutes", {.own = true, .age = 600}, std::nullopt, ownText},
      {"admin, own text: no ban item for oneself", {.own = true, .age = 600}, std::nullopt, ownText, {.role = 9}},
      {"owner, own text", {.own = true, .age = 600}, std::nullopt, ownText, {.role = 11}},
      {"own text sent by the scheduler", {.own = true, .age = 600, .fromDevice = 3}, std::nullopt, ownTextNoEdit},
      {"own forwarded text",
       {.own = true, .age = 600, .payload = json({{"msg", "fw"}, {"forward_from", "carol"}})},
       std::nullopt,
       ownTextNoEdit},
      {"own location",
       {.own = true,
        .age = 600,
        .payload = json({{"msg", "here"}, {"location_info", QJsonObject{{"lat", 1}, {"lng", 2}}}})},
       std::nullopt,
       ownTextNoEdit},
      {"admin, others' text", {}, std::nullopt, othersTextBan, {.role = 9}},
      {"owner, others' text", {}, std::nullopt, othersTextBan, {.role = 11}},
      {"member, suspended, others' text", {}, std::nullopt, suspendedText, {.suspended = true}},
      {"member, suspended, own text", {.own = true, .age = 600}, std::nullopt, suspendedText, {.suspended = true}},
      {"admin, suspended, others' text",
       {},
       std::nullopt,
       Keys(suspendedText) << "Banned",
       {.suspended = true, .role = 9}},
      {"member, suspended, undecoded", {.status = -2, .delivered = true}, std::nullopt, undecoded, {.suspended = true}},
      {"member, anonymous, others' text", {}, std::nullopt, anonymousText, {.type = 1}},
      {"admin, anonymous, others' text", {}, std::nullopt, Keys(anonymousText) << "Banned", {.type = 1, .role = 9}},
      {"member, anonymous, own text",
       {.own = true, .age = 600},
       std::nullopt,
       Keys{"btn_reply", "btn_edit", "forward_btn", "item_msg_copy", "Multi options copying", "Pin", "|", "|",
            "Read info", "Delete"},
       {.type = 1}},
      {"member, others' stored video",
       {.kind = 6, .payload = video},
       std::nullopt,
       Keys{"btn_reply", "forward_btn", "Multi options copying", kReminder, "|", "Add to post", "Add to Kanban",
            "item_msg_download", "|", "Read info", "Delete"}},
      // Not stored here: nothing to post, pin to a card or save.
      {"member, others' video not downloaded",
       {.kind = 6, .payload = json({{"video_path", "clip-absent.mp4"}, {"thumb_path", "clip-thumb.jpg"}})},
       std::nullopt,
       Keys{"btn_reply", "forward_btn", "Multi options copying", kReminder, "|", "|", "Read info", "Delete"}},
      {"own file still sending after 303 s",
       {.kind = 8, .own = true, .age = 303, .status = 1, .payload = failedFile},
       std::nullopt,
       failed},
  };
}

}  // namespace menucases
