#pragma once
// Inside the main view's files: the registered hooks of later subsystems and small helpers the
// three files share.
#include <functional>

#include "ui/main/MainViewController.h"

namespace mainview {

struct Hooks {
  MainViewController::ListFactory contactListFactory;
  MainViewController::ListFactory tagListFactory;
  MainViewController::ChatViews chatViews;
  MainViewController::GlobalSearch search;
  MainViewController::FeatureWindows features;
  MainViewController::ReadTimeSenders readTimes;
  MainViewController::AvatarImageLoader avatarLoader;
  MainViewController::StickerDataReset stickerReset;
  std::function<bool()> applicationActive;
};

// A copy of the hooks as registered now (any thread).
Hooks hooks();
void changeHooks(const std::function<void(Hooks&)>& change);

// The application is the active one (the user works in one of its windows).
bool applicationIsActive();
// What the window's contentViewController() answers, else the window itself.
QWidget* contentOf(QWidget* window);
// Calls `method(bool)` on the object when it has one (lists of later subsystems).
void invokeIfPresent(QObject* object, const char* method, bool argument);
// Calls `method()` on the object when it has one.
void invokeIfPresent(QObject* object, const char* method);
// The room a notification carries (a one-to-one room, a group or a broadcast list); nullopt for
// anything else.
std::optional<chatlist::ChatListRow> roomOfValue(const QVariant& value);

}  // namespace mainview
