#pragma once
// What a click on a part of a message row does in the one-to-one chat view: per part of the row
// and per message kind it opens a file, the photo gallery, a map page, a post, a kanban board or
// card, a profile or the read panel; starts, cancels or repeats a download; jumps to a quoted
// message; plays a voice message; offers to call the peer back; opens the reaction picker; and
// ticks rows in select mode. The view's cell-delegate operations hand the clicks here.
//
// GUI thread only. Database reads run off the GUI thread and report back while the view lives;
// transfer completions come back on the GUI thread the same way.
//
// IMViewCellClicks.cpp       quote jumps (the bubble: ui/chat/ChatRowClicks.h)
// IMViewCellClicksBody.cpp   the cell body (files, pictures, stickers), links under a file row,
//                            reactions, ticking in select mode, album photo clicks
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>

#include "core/conversation/FileLabelClicks.h"
#include "core/database/records/Chat.h"
#include "core/rooms/AlbumMedia.h"
#include "ui/cells/IMMessageAlbumItem.h"
#include "ui/cells/IMMessageUIModel.h"
#include "ui/im/IMViewCellClicksServices.h"

class IMTableCellView;
class IMViewController;

class IMViewCellClicks : public QObject, public IMMessageAlbumItemDelegate {
  Q_OBJECT

 public:
  explicit IMViewCellClicks(IMViewController& vc);
  ~IMViewCellClicks() override;

  // The cell's delegate operations the view forwards (the others are the chat base's).
  void tableViewDidClickImageByCell(IMTableCellView* cell);
  void tableViewDidClickAvatarImageByCell(IMTableCellView* cell);
  void tableViewDidClickFeedbackInfoView(IMTableCellView* cell);
  // A link under a file row (the step is the chat base's): resend, delete, or open or save.
  void clickFileLabel(conversation::FileLabelStep step, const IMMessageUIModelPtr& row, int index);
  // The user's own reaction on the row's message is read off the GUI thread, then the picker opens.
  void openReactionPicker(const IMMessageUIModelPtr& row);
  void tableViewDidClickSelectButton(IMTableCellView* cell);

  // A left click on a photo of an album row. Out of select mode: a failed photo offers resend or
  // delete, a photo still uploading offers cancelling the upload or deleting it (never deleted
  // at once), any other opens the gallery at it. In select mode a sent photo is ticked or
  // unticked.
  void mediaViewLeftClickMedia(const AlbumMediaPtr& media);
  // The album row's photos report here: a left click as above, a right click opens the photo's
  // message menu, the reaction button and summary go to the view's reactions. No tooltip.
  void mediaViewLeftClickMedia(const AlbumMediaPtr& media, IMMessageAlbumItem* item) override;
  void mediaViewRightClickMedia(const AlbumMediaPtr& media, IMMessageAlbumItem* item, int mediaIndex) override;
  void mediaViewFeedbackButtonClickMedia(const AlbumMediaPtr& media, IMMessageAlbumItem* item) override;
  void mediaViewFeedbackResultClickMedia(const AlbumMediaPtr& media, IMMessageAlbumItem* item) override;

  // Jumps to the shown message with the global id; `fromText` also looks for an album photo.
  void jumpToQuotedMessage(const ChatPtr& from, qint64 globalId, bool fromText);

  // The expired-file alert: bold title and subtitle on two centred lines.
  static RichText expiredFileAlertText();

  // The message the reaction picker is about (set by the reaction button).
  std::shared_ptr<MessageProtocol> feedbackTempMessage;

  // Later work and system services; process-wide, registered once at start on the GUI thread.
  static void setServices(imcellclicks::Services services);
  static const imcellclicks::Services& services();

  // The menu shown last (null once it closed).
  QMenu* menuForTesting() const { return menu_; }

  // What the row's bubble item holds for its clicks: the later-work reader's values, else what
  // the row itself says.
  imcellclicks::ItemValues itemValues(const IMMessageUIModel& row) const;

 private:
  // The row of the cell in the message table and its model; null when not one of its rows.
  IMMessageUIModelPtr rowOf(IMTableCellView* cell, int* rowIndex = nullptr) const;
  bool ownFromThisDevice(const IMMessageUIModel& row) const;
  void clickFileBody(IMTableCellView* cell, const IMMessageUIModelPtr& row);
  void openOrSaveFile(const IMMessageUIModelPtr& row);
  void postNormalAlert(const QVariant& message);
  void reloadMessageTable();
  void toggleAlbumPhoto(const AlbumMediaPtr& media);

  IMViewController& vc_;
  QPointer<QMenu> menu_;
};
