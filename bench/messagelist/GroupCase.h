#pragma once
// The group case of the message list benchmark: the group conversation (GroupConversation.h)
// opened in a real group chat view several times, each open followed by the bare side's first
// screen on a fresh bare reader, then the last view and the last bare reader scrolled towards
// older messages a screen a frame (GroupScroll.h, BareGroupList.h). Prints the figures; false
// with `problem` when a side failed or the sides disagree.
#include <QByteArray>
#include <QString>
#include <vector>

#include "GroupConversation.h"

namespace bench {

struct GroupCaseSizes {
  int opens = 0;
  int rowsToScroll = 0;
  int memoryMark = 0;
};

bool runGroupCase(const QString& path, const QByteArray& passPhrase, const QString& account,
                  const GroupConversation& group, const std::vector<MediaAsset>& assets, const GroupCaseSizes& sizes,
                  bool withUndecrypted, int width, int height, QString& problem);

}  // namespace bench
