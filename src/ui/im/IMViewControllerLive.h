#pragma once
// What the live updates of the one-to-one chat view share between their files: reading the
// notifications' values, finding a record's row, and the changes made to a list of rows (the
// batches change a working copy of the view's rows that replaces them in one step).
#include <QList>
#include <QVariant>
#include <memory>

#include "core/database/records/Chat.h"
#include "core/rooms/AlbumMedia.h"
#include "core/rooms/ChatRoom.h"
#include "ui/cells/IMMessageUIModel.h"
#include "ui/chat/ChatLiveBatch.h"

class IMViewController;

namespace imlive {

using Rows = QList<IMMessageUIModelPtr>;

// The record or room a notification carries (the engine posts records as MessageProtocol).
std::shared_ptr<MessageProtocol> recordOf(const QVariant& value);
ChatPtr chatOf(const QVariant& value);
ChatRoomPtr roomOf(const QVariant& value);

// The room is the view's own (a view without a room or room id takes nothing).
bool isViewRoom(const IMViewController& vc, const std::optional<qint64>& roomId);

// The new row of an expired, undecrypted, edited or removed record (the batch's rebuild); null
// when the record makes none (an edit without text).
IMMessageUIModelPtr rebuiltRow(IMViewController& vc, conversation::Change change, const ChatPtr& chat);
// A refreshed file, video or call row takes its record's fields.
void patchRefreshedRow(IMMessageUIModel& row, const ChatPtr& chat);
// An album's photo changed: the album row is re-sorted and its photo list follows.
void albumPhotoChanged(Rows& rows, const AlbumMediaPtr& photo, chatlive::BatchFlags& flags);

// The parts of a changed media row that need no thumbnail.
void patchVideoRowFields(IMMessageUIModel& row, const ChatPtr& chat);
// The immediate changes of a media row, thumbnail included (read off the GUI thread).
void patchImageRow(IMViewController& vc, const ChatPtr& chat);
void patchVideoRow(IMViewController& vc, const ChatPtr& chat);
void patchFileRow(IMViewController& vc, const ChatPtr& chat);

}  // namespace imlive
