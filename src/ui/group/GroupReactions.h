#pragma once
// Reactions in the group chat view: the shared picker, sending and emoji window
// (ui/chat/ChatReactions.h), and the album photos' own clicks (the album item's delegate).
// Owned by the view; GUI thread only. The user's own reaction is read off the GUI thread before
// the picker opens; only the newest opening shows.
//
// GroupReactions.cpp       the picker's state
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
  // Quick buttons report this to withdraw the reaction.
  static constexpr int kWithdrawValue = 4;

  explicit GroupReactions(GroupIMViewController& view);
  ~GroupReactions() override;

  // Whether the picker shows (ui/chat/ChatReactions.h has the picker, the sending and the emoji
  // window; GroupSourceReactions.cpp the group's part).
  bool feedbackSelectViewShown() const;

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
  GroupIMViewController& view_;
  QPointer<QMenu> menu_;
};
