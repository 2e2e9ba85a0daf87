#pragma once
// The group conversation of the message list benchmark: one joined group of many members in the
// benchmark's account, its row in GroupInfo with the member list as the service sends it
// ("userName", "userId", "displayName"), a contact per member, and its messages in GroupMessage
// from those members (the account's own among them): the one-to-one conversation's texts, with a
// photo, GIF or sticker of the media conversation's pictures every eighth message.
#include <QByteArray>
#include <QString>
#include <vector>

#include "MediaConversation.h"

namespace bench {

struct GroupConversation {
  qint64 groupId = 0;
  QString name;
  int members = 0;
  int messages = 0;
};

// Member m's account and display name; member 0 is the account itself.
QString groupMemberAccount(int m, const QString& account);
QString groupMemberDisplayName(int m);

// Message i: who sent it, its stored kind (0 text, else the asset's), the asset it shows (-1: a
// text) and its text (empty for a picture).
int groupSenderOf(int i, int members);
int groupAssetOf(int i, const std::vector<MediaAsset>& assets);
int groupMessageType(int i, const std::vector<MediaAsset>& assets);
QString groupMessageText(int i, const std::vector<MediaAsset>& assets);
// The unique id message i is stored with, and the message index back from one (-1: none of ours).
QString groupUniqueId(int i);
int groupIndexOfUniqueId(const QString& uniqueId);

// Writes the group, its members' contacts and `messages` messages (ids above every id in use) in
// the keyed account file at `path`; false with the reason in `error`.
bool writeGroupConversation(const QString& path, const QByteArray& passPhrase, const QString& account, int members,
                            int messages, const std::vector<MediaAsset>& assets, GroupConversation& group,
                            QString& error);

}  // namespace bench
