#pragma once
// The key presses a list's search field takes when it filters as one types: Return and Enter
// confirm nothing, Escape cancels the search.
#include <functional>

class QEvent;

namespace searchfieldkeys {

// True for a press of Return or Enter.
bool isReturn(const QEvent* event);

// True when the event is a key press the search field takes: Return and Enter do nothing,
// Escape runs `cancel` first.
bool take(const QEvent* event, const std::function<void()>& cancel);

}  // namespace searchfieldkeys
