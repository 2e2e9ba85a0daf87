#pragma once
// Interface-text keys of the Me pages' room cards.
namespace merowstexts {

inline constexpr char kMore[] = "More";
inline constexpr char kRemindMeAt[] = "To remind me at %@";
inline constexpr char kRemindOthers[] = "To remind others every %@ minute(s) from %@ to %@";

}  // namespace merowstexts
