#pragma once
// What an edit field tells its owner. Every member is optional: a field calls only those set.
#include <QString>
#include <functional>

class SettingInputView;

struct SettingInputViewDelegate {
  // After every change the user makes, with the text after it.
  std::function<void(const QString& text, SettingInputView* inputView)> inputViewTextChange;
  // Editing begins; may come twice for one start (focus, then the first change): harmless.
  std::function<void(SettingInputView* inputView)> inputViewStartEditing;
  std::function<void(SettingInputView* inputView)> inputViewEndEditing;
  // Enter; a one-line field with this set swallows the key.
  std::function<void(SettingInputView* inputView)> inputViewDidPressEnter;
  // One-line only: an edit was refused because the text would pass the limit.
  std::function<void()> exceedTextLimitation;
};
