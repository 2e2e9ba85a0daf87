#pragma once
// What the one-to-one chat view calls, at its moments, of work built later: each hook gets the
// view; a notification hook also gets the notification. Process-wide, registered once at start on
// the GUI thread (`IMViewController::setLater`); until a hook is set, its moment does nothing.
#include <QList>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/database/records/Chat.h"
#include "platform/NotificationCenter.h"
#include "ui/cells/IMFeedbackEmoji.h"
#include "ui/cells/IMMessageUIModel.h"
#include "ui/chat/ChatEmojiRequest.h"

class IMViewController;
class QWidget;

namespace imlater {

using EmojiCollectionRequest = chatemoji::EmojiCollectionRequest;

using Step = std::function<void(IMViewController&)>;
using Handler = std::function<void(IMViewController&, const platform::Notification&)>;

struct Later {
  // Loading: the header's schedule entry, the scheduled messages (not shown yet) and whether
  // the header shows them.
  Step loadSchedules;
  // Showing: the badge of the kanban entry.
  Step onBadgeUpdate;
  // Layout: the quote or edit bar follows the view's size.
  Step layoutLaterViews;
  // Observed while the view lives.
  Handler onBadgeUpdateNotification;
  // Observed while the view is shown (it may call updateBGImageView()).
  Handler reloadAppearanceSetting;
  // Hot-key operation of later work: the in-chat search (showMember true: on members).
  std::function<void(IMViewController&, bool showMember)> showSearchView;
  // Esc: each closes its layer when it shows and answers true when it did. The base's layers
  // (message information, selection bar, in-chat search) are asked first.
  std::function<bool(IMViewController&)> closeBaseLayersByESC;
  // The chosen burn time switches burn mode on (a time other than 0) or off.
  std::function<void(IMViewController&, bool on)> setBurnMode;
  // Text rows: a cached link preview is attached or one is fetched.
  std::function<void(IMViewController&, const IMMessageUIModelPtr&)> checkMessageLinkPreview;
  // Told when the view closes its go-back-to-reply bar (the go-down button, the quote bar, the way back).
  Step hideGoBackReplyView;
  // The emoji window of the reaction picker: the catalogue, its download, the recent emoji and
  // the window's content, registered by the application.
  // The cached emoji catalogue: the completion gets the list, or nullopt when none is cached.
  std::function<void(IMViewController&, std::function<void(const std::optional<cells::CatalogueEmojiList>&)>)>
      getEmojiJsonInfoWithCompletion;
  // Downloads the catalogue; the completion (any thread) tells whether it succeeded.
  std::function<void(IMViewController&, std::function<void(bool)>)> downloadEmojiJsonInfoWithCompletion;
  // The recently used emoji, newest first; nullopt when none.
  std::function<std::optional<cells::CatalogueEmojiList>(IMViewController&)> getRecentUsedEmoji;
  // The emoji window's content, made for the request (the view puts it into its window); null
  // when none can be made.
  std::function<QWidget*(IMViewController&, const EmojiCollectionRequest&)> makeEmojiCollectionViewController;
  // Reloads the content's recent emoji, just before the window shows.
  std::function<void(IMViewController&, QWidget* emojiCollectionViewController)> reloadRecentViewController;
};

}  // namespace imlater
