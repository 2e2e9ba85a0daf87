#pragma once
// Interface-text keys of the text bubble item (resources/i18n/<code>/textitem.json; the
// decode-failure text is the message list's shared one).

namespace textitem {

inline constexpr char kMessageUnavailable[] = "Message Unavailable";
inline constexpr char kMsgMessageDecodeFail[] = "msg_message_decode_fail";
inline constexpr char kForwarded[] = "forwarded";
inline constexpr char kCommentedOnPost[] = "Commented on %@\u2019s post";
inline constexpr char kKanbanLog19[] = "kanban_log_19";
inline constexpr char kShowMore[] = "Show more";

}  // namespace textitem
