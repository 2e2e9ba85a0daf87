#pragma once
// Reactions in the group chat view: the picker over the view, the reaction sent to the group,
// the emoji window for more emoji, and the album photos' own clicks (the album item's delegate).
// Owned by the view; GUI thread only. The user's own reaction is read off the GUI thread before
// the picker opens; only the newest opening shows.
//
// GroupReactions.cpp       the picker, sending, the emoji window
// GroupReactionsAlbum.cpp  the album photos: clicks, right clicks, reaction button and summary,
//                          tooltip, resend and delete of a failed photo
#include <QMenu>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <memory>
#include <optional>

#include "ui/cells/IMFeedbackEmoji.h"
#include "ui/cells/IMFeedbackSelectView.h"
#include "ui/cells/IMMessageAlbumItem.h"
#include "ui/chat/ChatReactions.h"
#include "ui/shell/CustomTittleWindowController.h"

class AlbumMedia;
class GroupIMViewController;
class MessageProtocol;
class QAction;

class GroupReactions : public ChatReactions, public IMMessageAlbumItemDelegate {
  Q_OBJECT

 public:
  // Quick buttons report these; 4 withdraws the reaction.
  static constexpr int kWithdrawValue = 4;
  static constexpr int kFeedbackType = 1;

  explicit GroupReactions(GroupIMViewController& view);
  ~GroupReactions() override;

  // Whether the picker shows (ui/chat/ChatReactions.h has the picker).
  bool feedbackSelectViewShown() const;
  // More emoji: the emoji window once the catalogue is there.
  void imFeedbackSelectViewMoreEmojiTap() override;

  // Sends one reaction to the group: the global id, the owner (left out for a withdrawal or the
  // user's own message), type 1, the value and an empty comment.
  void sendInfo(qint32 value, std::optional<qint64> globalId, const QString& feedbackMsgOwner) override;

  // The album item's delegate.
  void mediaViewLeftClickMedia(const std::shared_ptr<AlbumMedia>& media, IMMessageAlbumItem* item) override;
  void mediaViewRightClickMedia(const std::shared_ptr<AlbumMedia>& media, IMMessageAlbumItem* item,
                                int mediaIndex) override;
  void mediaViewFeedbackButtonClickMedia(const std::shared_ptr<AlbumMedia>& media, IMMessageAlbumItem* item) override;
  void mediaViewFeedbackResultClickMedia(const std::shared_ptr<AlbumMedia>& media, IMMessageAlbumItem* item) override;
  std::optional<QString> mediaViewGetFeedbackTooltipMedia(const std::shared_ptr<AlbumMedia>& media,
                                                          IMMessageAlbumItem* item) override;
  // The failed photo's menu actions; the item's data is the photo.
  void resendMediaMessage(QAction* item);
  void deleteMediaMessage(QAction* item);

  // The failed photo's menu while it shows.
  QMenu* mediaMenu() const { return menu_; }

 private:
  void loadEmojiWindow();
  void emojiCatalogueArrived(const std::optional<cells::CatalogueEmojiList>& list);

  GroupIMViewController& view_;
  QPointer<QMenu> menu_;
};
