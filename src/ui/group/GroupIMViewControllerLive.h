#pragma once
// What the live updates of the group chat view share between their files: reading the
// notifications' values, the room filter, and the parts of a media row's refresh that need no
// thumbnail. GUI thread.
#include <QList>
#include <QVariant>
#include <memory>

#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/AlbumMedia.h"
#include "ui/cells/IMMessageUIModel.h"
#include "ui/chat/ChatLiveBatch.h"

class GroupIMViewController;
class GroupIMViewRows;

namespace grouplive {

using Rows = QList<IMMessageUIModelPtr>;

// The group record or group a notification carries (records of other kinds give none).
GroupChatPtr groupChatOf(const QVariant& value);
GroupInfoPtr groupOf(const QVariant& value);

// The group id is the view's own (a view without a group or group id takes nothing).
bool isViewGroup(const GroupIMViewController& vc, const std::optional<qint64>& groupId);
// The records of a batch notification ("room" the view's group, "chats" not empty); empty
// otherwise.
QVariantList batchOf(const GroupIMViewController& vc, const QVariantMap& userInfo);

// A changed video record on its row and its video item: record, stored file, size, length.
void patchVideoRowFields(IMMessageUIModel& row, const GroupChatPtr& chat);

// The new row of an expired, undecoded, edited or removed record in place of `shown`; null when
// the record makes none (an edit without text).
IMMessageUIModelPtr rebuiltRow(GroupIMViewRows& builder, conversation::Change change, const GroupChatPtr& chat,
                               const IMMessageUIModel& shown);
// A refreshed file or video row takes its record's fields.
void patchRefreshedRow(IMMessageUIModel& row, const GroupChatPtr& chat);
// One photo of an album changed: its album row is re-sorted and its photo list follows; an album
// left without photos shows as removed, or goes when its last photo was hidden.
void albumPhotoChanged(Rows& rows, const AlbumMediaPtr& photo, chatlive::BatchFlags& flags);

}  // namespace grouplive
