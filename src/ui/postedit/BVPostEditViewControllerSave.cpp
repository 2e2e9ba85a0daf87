// The editor's saving, its drafts and the draft question on closing.
#include <QCoreApplication>
#include <QDate>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "core/filetransfer/DataTransferHandler.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "platform/NotificationCenter.h"
#include "ui/postedit/BVPostEditViewController.h"
#include "ui/shell/PopupAlertViewController.h"

namespace {
// The audience a feed post was published with, from its room id.
qint32 audienceOfRoom(const QString& roomID) {
  // The numbers cross over: room "1" gives 2 and room "2" gives 1. onDoneButton applies the
  // reverse when it turns a changed setting back into a room id.
  if (roomID == QLatin1String("1")) return 2;
  if (roomID == QLatin1String("2")) return 1;
  return 0;
}
}  // namespace

// Sorts the save into four paths: edited post, new post, edited album, new album. Each ends in
// finishSave if the window still exists when the model answers.
void BVPostEditViewController::onDoneButton() {
  // Set before the model starts, so that askDraftBeforeClosing and keepDraftAsTyped both stand
  // aside while the save runs.
  skipAskDraft = true;
  const QString text = payloadText();
  QList<posts::PostFilePtr> newItems;
  // While editing, only local files count as new: three photos of which one is local give one new
  // item.
  if (isEditMode()) {
    for (const auto& f : tempPostPhotos)
      if (f->isLocalFile()) newItems << f;
    for (const auto& f : tempPostFiles)
      if (f->isLocalFile()) newItems << f;
  } else {
    newItems = tempPostPhotos + tempPostFiles;
  }
  QPointer<BVPostEditViewController> self(this);

  if (isPostMode && isEditMode()) {
    QString roomId;
    QList<qint64> receivers;
    if (editPost->isPublicPost()) {
      // Room "2" reads as 1, so with publicSetting still 1 and no receiver change, roomId and
      // receivers reach the model empty.
      const bool unchanged = publicSetting == audienceOfRoom(editPost->roomID) && !receiverChange;
      if (!unchanged) {
        roomId =
            publicSetting == 1 ? QStringLiteral("2") : (publicSetting == 2 ? QStringLiteral("1") : QStringLiteral("0"));
        if (publicSetting == 2 && receiverChange)
          for (const ContactPtr& c : specificContacts)
            if (c && c->userId) receivers << *c->userId;
      }
    }
    model_->editPost(text, newItems, tempDeletePostFile, editPost, roomId, receivers, [self](bool ok) {
      if (!self) return;
      if (ok) Q_EMIT self->postDidEdit(self->editPost);
      self->finishSave(ok);
    });
    return;
  }
  if (isPostMode) {
    QList<qint64> receivers;
    // Unlike the edit path, this needs no receiverChange: setting 2 is enough to collect the
    // receivers.
    if (publicSetting == 2)
      for (const ContactPtr& c : specificContacts)
        if (c && c->userId) receivers << *c->userId;
    model_->createPost(text, newItems, receivers, keepTime, publicSetting == 1, [self](bool ok) {
      if (!self) return;
      // Only a post that went up takes its draft away.
      if (ok) self->model_->clearPostDraftCompletion([](bool) {});
      self->finishSave(ok);
    });
    return;
  }
  if (isEditMode()) {
    saveEditedAlbum(newItems);
  } else {
    saveNewAlbum(newItems);
  }
}

void BVPostEditViewController::finishSave(bool ok) {
  Q_EMIT saveFinished(ok);
  // A failed save keeps everything entered, and closing still asks about the draft.
  if (!ok) {
    // After a failure a new post or album may ask again, while an edit still does not. This has to
    // precede keepDraftAsTyped, which returns at once while skipAskDraft is set.
    skipAskDraft = isEditMode();
    keepDraftAsTyped();
    return;
  }
  backView();
}

void BVPostEditViewController::saveEditedAlbum(const QList<posts::PostFilePtr>& newItems) {
  const QString name = albumTitleTextView_->text();
  // The started operations, waited for together; all must succeed for the window to close.
  struct Group {
    int pending = 0;
    bool ok = true;
    // Holds back the finish while operations are still being started, in case an answer arrives
    // inside the starting call.
    bool started = false;
  };
  auto group = std::make_shared<Group>();
  QPointer<BVPostEditViewController> self(this);
  // The callback holds its own copy, so the album's id can still be announced after the window has
  // gone.
  const posts::PostPtr album = editPost;
  auto done = [self, group, album](bool ok) {
    // One failure sticks, since later successes are and-ed with it.
    group->ok = group->ok && ok;
    if (--group->pending > 0 || !group->started) return;
    if (group->ok) {
      platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
      center.post(foundation::kPostCreateOrUpdateNotification);
      center.post(foundation::kUpdateAlbumNotification, QVariant::fromValue(album->noteID.value_or(0)));
    }
    if (self) self->finishSave(group->ok);
  };
  const bool rename = name != album->getMsg();
  const bool remove = !tempDeletePostFile.isEmpty();
  const bool add = !newItems.isEmpty();
  // The full count is set before the first start. With a rename and an add it is 2: the first
  // answer lowers it to 1 and returns, the second reaches 0 and finishes.
  group->pending = int(rename) + int(remove) + int(add);
  if (rename) model_->editNotePayload(kAlbumType, album, name, done);
  if (remove) model_->deleteNoteFiles(kAlbumType, album, tempDeletePostFile, done);
  if (add) {
    if (!dataHandler_) dataHandler_ = filetransfer::DataTransferHandler::create();
    const auto hub = dataHandler_;
    model_->addNoteFileBackground(kAlbumType, album, newItems, [hub, done](bool ok) {
      if (ok) hub->uploadNoteFiles();
      done(ok);
    });
  }
  group->started = true;
  // Reached when nothing had to be done or when every answer came before started was set. Raising
  // the count to 1 lets done lower it to 0 and finish; an earlier failure still stands.
  if (group->pending == 0) {
    ++group->pending;
    done(true);
  }
}

void BVPostEditViewController::saveNewAlbum(const QList<posts::PostFilePtr>& newItems) {
  QString name = albumTitleTextView_->text();
  if (name.isEmpty()) name = QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"));
  dataHandler_ = filetransfer::DataTransferHandler::create();
  const auto hub = dataHandler_;
  QPointer<BVPostEditViewController> self(this);
  model_->createNoteBackground(kAlbumType, name, newItems, 0, false, QJsonObject(), [self, hub](bool ok) {
    // The hub keeps itself alive while it uploads, after the window has gone.
    if (ok) hub->uploadNoteFiles();
    if (self) self->finishSave(ok);
  });
}

// Returns true while the question is up and false when there is nothing to ask. The answer arrives
// later, through the callbacks below.
bool BVPostEditViewController::askDraftBeforeClosing() {
  if (skipAskDraft || closingAfterAnswer_) return false;
  // The text is not trimmed, so a single space is enough to raise the question.
  if (payloadTextView_->toPlainText().isEmpty() && tempPostPhotos.isEmpty() && tempPostFiles.isEmpty()) return false;
  if (alertWindowController()) return true;  // the question is up already
  QPointer<BVPostEditViewController> self(this);
  auto closeNow = [self] {
    if (!self) return;
    // Both flags are set before close(), so a check made during that close returns false instead
    // of asking again.
    self->closingAfterAnswer_ = true;
    self->skipAskDraft = true;
    // Read before close(), so the quit below does not depend on the window still being there.
    const bool quit = self->quitAfterAnswer_;
    if (QWidget* w = self->window(); w && w != self) w->close();
    // The quit that waited for the answer goes on.
    if (quit) QCoreApplication::quit();
  };
  showConfirm(foundation::localized(kDraftQuestionKey), foundation::localized(kOkKey),
              foundation::localized(kDiscardKey), [self, closeNow](PopupAlertViewController*, qint32 index) {
                if (!self) return;
                // Index 0 keeps the draft; any other index discards it.
                if (index == 0) {
                  self->model_->createPostDraft(self->payloadTextView_->toPlainText(),
                                                self->tempPostPhotos + self->tempPostFiles, [self, closeNow](bool ok) {
                                                  if (!self) return;
                                                  Q_EMIT self->draftFinished(true, ok);
                                                  // A draft that was not written is told; the window stays.
                                                  if (!ok) {
                                                    self->showAlert(foundation::localized(kDraftFailedKey));
                                                    return;
                                                  }
                                                  closeNow();
                                                });
                } else {
                  // Here the window closes whether or not the clearing succeeded, unlike the
                  // branch that writes a draft.
                  self->model_->clearPostDraftCompletion([self, closeNow](bool ok) {
                    if (!self) return;
                    Q_EMIT self->draftFinished(false, ok);
                    closeNow();
                  });
                }
              });
  return true;
}

// Runs one write at a time and folds changes made meanwhile into a single later one. Three calls
// during a write only set draftChanged_, and one more write then stores the latest content.
void BVPostEditViewController::keepDraftAsTyped() {
  // Only a new post has a draft; an answered question or a save under way decides it instead.
  if (isEditMode() || !isPostMode || !draftChecked_ || skipAskDraft || closingAfterAnswer_ || !model_) return;
  if (draftWriting_) {
    draftChanged_ = true;
    return;
  }
  draftWriting_ = true;
  // Cleared as this write takes its content, so only a later change causes another round.
  draftChanged_ = false;
  QPointer<BVPostEditViewController> self(this);
  const auto written = [self](bool) {
    if (!self) return;
    self->draftWriting_ = false;
    // Going through the whole method again repeats its checks, so a save begun in the meantime
    // stops the follow-up write.
    if (self->draftChanged_) self->keepDraftAsTyped();
  };
  // The model's one work queue also runs the question's answers, so they come after these writes.
  if (payloadTextView_->toPlainText().isEmpty() && tempPostPhotos.isEmpty() && tempPostFiles.isEmpty()) {
    model_->clearPostDraftCompletion(written);
  } else {
    model_->createPostDraft(payloadTextView_->toPlainText(), tempPostPhotos + tempPostFiles, written);
  }
}
