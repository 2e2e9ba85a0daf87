/*
 * Keeps what one message row shows, copies it, compares it by its record and works out its GIF
 * size and bubble colour. Both file locations pass through fileExistsAt() before they are stored,
 * and copy() goes through the same setters. A copy thus ends up with the files that exist when it
 * is made, which need not be those of its source.
 */
#include "ui/cells/IMMessageUIModel.h"

#include <QFileInfo>
#include <algorithm>

#include "core/database/records/Chat.h"
#include "core/groups/GroupChat.h"
#include "core/settings/InAppSettingManager.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

namespace {

bool fileExistsAt(const QUrl& url) {
  if (url.isEmpty()) return false;
  // A URL without the file scheme is tested by its path part, so a plain path held in a QUrl is
  // still found on the local disk.
  const QString path = url.isLocalFile() ? url.toLocalFile() : url.path();
  return !path.isEmpty() && QFileInfo::exists(path);
}

// The record's own copy operation (a group copy keeps its class: broadcast rows stay broadcast).
std::shared_ptr<MessageProtocol> copyRecord(const std::shared_ptr<MessageProtocol>& record) {
  if (auto chat = std::dynamic_pointer_cast<Chat>(record)) return chat->copy();
  if (auto group = std::dynamic_pointer_cast<GroupChat>(record)) return group->copy();
  // A record of neither class is handed back itself, so the copied model then shares it with the
  // source.
  return record;
}

QFont defaultTextFont() {
  QFont font;
  // Three pixels below the app's setting: 16 gives 13. Qt needs a pixel size above zero, so the
  // setting has to stay above 3.
  font.setPixelSize(InAppSettingManager::getAppFontSize() - 3);
  font.setWeight(QFont::Normal);
  return font;
}

}  // namespace

IMMessageUIModel::IMMessageUIModel(const QString& senderId, const QString& displayName, std::optional<double> d)
    : sender(senderId), senderDisplayName(displayName), date(d), textViewFont(defaultTextFont()) {}

IMMessageUIModel::IMMessageUIModel(const QString& senderId, const QString& displayName, std::optional<double> d,
                                   const QString& t)
    : IMMessageUIModel(senderId, displayName, d) {
  text = t;
}

std::shared_ptr<IMMessageUIModel> IMMessageUIModel::copy() const {
  // Starts from an empty model and fills it field by field, so a new field is lost in copies until
  // it is added here. measuredTextHeight is left out, and the copy starts without a measurement.
  auto m = std::make_shared<IMMessageUIModel>(QString(), QString(), std::nullopt);
  m->sender = sender;
  m->text = text;
  m->date = date;
  m->senderDisplayName = senderDisplayName;
  m->showDateLabel = showDateLabel;
  m->showUnreadLabel = showUnreadLabel;
  m->msgType = msgType;
  if (tag) m->tag = copyRecord(tag);
  m->isOutgoing = isOutgoing;
  m->thumbImage = thumbImage;
  m->maskType = maskType;
  m->setFileURL(fileURL_);
  m->setSaveAsFileURL(saveAsFileURL());
  m->fileSize = fileSize;
  m->videoDuration = videoDuration;
  m->textViewFont = textViewFont;
  m->bubbleHidden = bubbleHidden;
  m->gifUrl = gifUrl;
  m->gifSize = gifSize;
  m->stickerUrl = stickerUrl;
  m->stickerFileUrl = stickerFileUrl;
  m->item = item;
  m->maskColor = maskColor;
  m->imageSize = imageSize;
  m->attrText = attrText;
  m->isHTMLString = isHTMLString;
  m->textColor = textColor;
  return m;
}

bool IMMessageUIModel::isEqual(const IMMessageUIModel* other) const {
  if (other == this) return true;
  if (!other || !tag || !other->tag) return false;
  return tag->isEqual(*other->tag);
}

QSizeF IMMessageUIModel::getGIFDisplaySize() const {
  if (gifUrl.isEmpty()) return {100, 100};
  double w = gifSize.width();
  double h = gifSize.height();
  // A size that cannot be scaled (zero or negative sides) has no aspect to keep.
  if (!(w > 0) || !(h > 0)) return {100, 100};
  if (w > 300 || h > 300) {
    // The larger ratio wins, so both sides fit: 600 x 300 gives 2 and becomes 300 x 150. This
    // branch returns at once, so 400 x 20 becomes 300 x 15 and is not enlarged again.
    const double f = std::max(w / 300, h / 300);
    return {w / f, h / f};
  }
  if (w < 50 && h < 50) {
    // The smaller ratio wins, so neither side passes 50: 20 x 40 gives 1.25 and becomes 25 x 50.
    const double f = std::min(50 / w, 50 / h);
    return {w * f, h * f};
  }
  return {w, h};
}

QColor IMMessageUIModel::getBubbleColor() const {
  if (maskColor.isValid()) return maskColor;
  return isOutgoing ? palette::outgoingMediaMask() : palette::incomingMediaMask();
}

bool IMMessageUIModel::notDecoded() const {
  return tag && tag->notDecoded();
}

void IMMessageUIModel::setFileURL(const QUrl& url) {
  if (fileExistsAt(url)) fileURL_ = url;
}

void IMMessageUIModel::setSaveAsFileURL(const QUrl& url) {
  if (fileExistsAt(url)) saveAsFileURL_ = url;
}

QUrl IMMessageUIModel::saveAsFileURL() const {
  // Tested again on each read because the file can be deleted after it was stored; fileURL()
  // returns its value without this test.
  return fileExistsAt(saveAsFileURL_) ? saveAsFileURL_ : QUrl();
}
