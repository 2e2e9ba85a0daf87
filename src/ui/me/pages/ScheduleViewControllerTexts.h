#pragma once
// Interface-text keys of the Me window's schedule page.
namespace scheduleviewtexts {

inline constexpr char kEmptyTitle[] = "No Schedule Message";
inline constexpr char kEmptySub[] = "The schedule message will be displayed here!";
inline constexpr char kGoToChatroom[] = "Go To Chatroom";
inline constexpr char kDelete[] = "item_msg_delete";
inline constexpr char kDeleteQuestion[] = "Deleting is permanent and cannot be restored.";
inline constexpr char kShowPreviews[] = "Show Previews";

}  // namespace scheduleviewtexts
