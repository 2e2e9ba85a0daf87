#pragma once
// What a group adds to the chat wallpaper every kind shares (ui/chat/ChatWallpaper.h): its own key
// ("0" names none), and the photo its administrators set for everyone, shown when the group has
// no key of its own. The photo comes from the media manager's memory cache, the profile-folder
// file or the file store; a download replaces both copies. Read and decoded off the GUI thread.
#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "ui/chat/ChatWallpaper.h"

class GroupInfo;

namespace groupwallpaper {

// "groupbackground#%lu" with the group id: the group photo's key in the image cache.
QString groupBackgroundCacheKey(qint64 groupId);
// nil, "" and "0" name no wallpaper and no photo.
bool isSetName(const QString& name);

// Downloads a group photo by its key: `done` gets the data and the store's status (1: success),
// on any thread. The file store unless a test says otherwise.
using Download = std::function<void(const QString& key,
                                    std::function<void(const std::optional<QByteArray>& data, qint64 status)> done)>;
void setDownloadForTesting(Download download);

// A downloaded group photo: it replaces the group's cached image and the profile-folder file.
void updateGroupBackgroundPhoto(const std::shared_ptr<GroupInfo>& group, const QByteArray& data,
                                const QString& photoKey);

}  // namespace groupwallpaper
