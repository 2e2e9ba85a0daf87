// What a broadcast list decides for the compose bar: its send path (a record per text, the input
// emptied at once), a release of the send button's drag sending only a typed text, Return's line
// break going in as typed (the input has no length limit), the input area's own height rule and
// the sticker suggestions, which the list's input tools keep.
#include <QKeyEvent>
#include <QTextCursor>

#include "core/settings/InAppSettingManager.h"
#include "ui/broadcast/BroadcastIMViewController.h"
#include "ui/broadcast/BroadcastInputTools.h"
#include "ui/broadcast/BroadcastSend.h"
#include "ui/broadcast/BroadcastSource.h"
#include "ui/foundation/LayerView.h"
#include "ui/foundation/ShortcutKeyUtil.h"

void BroadcastSource::composeSend() {
  view_.sending().didPressSendButton();
}

std::optional<bool> BroadcastSource::composeOwnCommand(ComposeCommand command, const QKeyEvent& event) {
  if (command != ComposeCommand::InsertNewline || InAppSettingManager::getEnterToSend()) return std::nullopt;
  if (ShortcutKeyUtil::isPressingShift(&event) || ShortcutKeyUtil::isPressingCommand(&event)) return std::nullopt;
  if (view_.stickerRecommendSelectMode && view_.stickerRecommendCollectionHeight > 0) return std::nullopt;
  if (!view_.textView) return std::nullopt;
  QTextCursor cursor = view_.textView->textCursor();
  cursor.insertText(QStringLiteral("\n"));
  view_.textView->setTextCursor(cursor);
  return true;
}

void BroadcastSource::composeSelectionChanged() {
  // Typing moves the caret too: every move hands the whole text to the suggestions.
  view_.composeBar()->suggestStickers();
}

std::optional<double> BroadcastSource::composeInputAreaHeight(double textHeight) const {
  return BroadcastInputTools::inputAreaHeight(textHeight);
}

void BroadcastSource::composeRelayout() {
  view_.layoutViews();
}

QWidget* BroadcastSource::composeSuggestionToolbar() {
  return view_.toolbarContentView;
}
