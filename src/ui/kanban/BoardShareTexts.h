#pragma once
// The text keys of the sharing page and the activity panel.

namespace kanbansharetexts {

inline constexpr char kShareTitle[] = "Share this kanban";
inline constexpr char kShareDescription[] = "Share this kanban with contacts not in this chatroom";
inline constexpr char kViewerSection[] = "Non chatroom kanban member";
// Two blanks before "kanban", as the key is written.
inline constexpr char kRemoveViewer[] = "Remove from this  kanban";
inline constexpr char kEditor[] = "Editor";
inline constexpr char kInvite[] = "btn_invite";
inline constexpr char kActivityTitle[] = "Activity";

}  // namespace kanbansharetexts
