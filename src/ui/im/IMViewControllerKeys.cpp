// Esc closing one layer of the conversation at a time, and the input and bubbles following the
// window's size (what the hot keys open is the source's: OneToOneSourceTools.cpp).
#include "ui/im/IMViewController.h"
#include "ui/im/IMViewFiles.h"
#include "ui/im/IMViewQuoteEdit.h"

bool IMViewController::checkShouldCloseChatRoomByESC() {
  // The base's layers (message information, selection bar, in-chat search) first, all in one
  // press; a NO there is final.
  const bool baseLayer = later().closeBaseLayersByESC && later().closeBaseLayersByESC(*this);
  const bool selectBar = closeSelectConfirmViewByESC();
  if (baseLayer || selectBar) return false;
  bool close = true;
  if (composeBar_.hideStickerSuggestions()) close = false;
  if (quoteEdit().closeSelectMessageViewIfShown()) close = false;
  return close;
}

void IMViewController::onWindowResize() {
  remeasureInput();
  resizeMessage();
}
