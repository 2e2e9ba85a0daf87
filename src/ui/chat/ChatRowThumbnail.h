#pragma once
// The late read of a media row's thumbnail file, shared by the chat views' live updates.
#include <QImage>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <functional>

#include "ui/cells/IMMessageUIModel.h"

namespace chatrows {

// The stored thumbnail file named by the payload's "thumb_path" (a bare name inside the media
// folder); a null text when none is stored.
QString storedThumbnail(const QJsonObject& payload);

// Reads the file (not encrypted) on the media manager's queue; `apply` runs on the GUI thread
// while `guard` lives, with the picture, or a null picture after an error, which is logged.
void readThumbnail(QObject* guard, const QString& path, std::function<void(const QImage&)> apply);

// A changed video's row picture: an expiry mask over the thumbnail it has; else the stored
// thumbnail read (the placeholder when it cannot be read), then `reload`; else the placeholder
// when the video has expired. Mask types: 1 placeholder, 2 over the thumbnail.
void refreshVideoThumbnail(QObject* guard, const IMMessageUIModelPtr& row, const QJsonObject& payload,
                           std::function<void()> reload);

}  // namespace chatrows
