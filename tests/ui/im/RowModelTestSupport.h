#pragma once
// Fixture of the row-model tests: item factories that keep the values they were handed and make a
// plain item, so a test reads both what the row holds and what its item was given.
#include <QFile>
#include <QTemporaryDir>

#include "RowsTestSupport.h"
#include "ui/cells/IMMessageItem.h"
#include "ui/chat/ChatRowItems.h"

namespace imtest {

// An item that shows nothing; `kind` names the factory that made it.
class RecordedItem : public IMMessageItem {
 public:
  explicit RecordedItem(QString k) : kind(std::move(k)) {}
  MessageItemView* mediaView() override { return nullptr; }
  QSizeF mediaViewDisplaySize() override { return {120, 80}; }
  QString kind;
};

struct RecordingItems {
  QStringList made;
  std::optional<imrowitems::VoiceRecordItemValues> voice;
  std::optional<imrowitems::ContactItemValues> contact;
  std::optional<imrowitems::StickerItemValues> sticker;
  std::optional<imrowitems::PhotoItemValues> photo;
  std::optional<imrowitems::VideoItemValues> video;
  std::optional<imrowitems::ConferenceCallItemValues> call;

  imrowitems::Services services() {
    imrowitems::Services s;
    s.voiceRecordItem = [this](const auto& v) { return keep(voice, v, "voice"); };
    s.contactItem = [this](const auto& v) { return keep(contact, v, "contact"); };
    s.stickerItem = [this](const auto& v) { return keep(sticker, v, "sticker"); };
    s.photoItem = [this](const auto& v) { return keep(photo, v, "photo"); };
    s.videoItem = [this](const auto& v) { return keep(video, v, "video"); };
    s.conferenceCallItem = [this](const auto& v) { return keep(call, v, "call"); };
    return s;
  }

 private:
  template <typename T>
  std::shared_ptr<IMMessageItem> keep(std::optional<T>& slot, const T& values, const char* kind) {
    slot = values;
    made << QString::fromLatin1(kind);
    return std::make_shared<RecordedItem>(QString::fromLatin1(kind));
  }
};

class RowModelTest : public IMRowsTest {
 protected:
  void SetUp() override {
    IMRowsTest::SetUp();
    if (HasFatalFailure()) return;
    IMViewController::setRowItemServices(items.services());
    vc = &loadedView();
  }
  // A file of a few bytes at the path; the path.
  static QString touch(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("data");
    return path;
  }
  // A file in the signed-in account's media folder; its stored name.
  static QString storedMedia(const QString& name) {
    touch(DNMRMediaFileManager::getFilePathByFileName(name));
    return name;
  }
  RecordingItems items;
  IMViewController* vc = nullptr;
  QTemporaryDir dir;
};

}  // namespace imtest
