// Creating a card with its attachments, and editing the changed fields of one.
#include "core/foundation/TextKeys.h"
#include "core/kanban/BoardCardModel.h"

#include <QPointer>
#include <QSet>

#include "core/api/calls/BoardCalls.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/TextCut.h"
#include "core/kanban/CardContentCipher.h"
#include "core/session/LoginManager.h"
#include "platform/Format.h"

namespace {

// Sent as the cover when the marker is empty or longer than a colour number, unless an uploaded
// picture takes its place.
const QString kNoCover = QStringLiteral("0");
// A cover marker this long or shorter is a colour number.
constexpr qsizetype kColorMarkerLength = 2;

QVariantList userIds(const QList<qint64>& ids) {
  QVariantList list;
  for (qint64 id : ids) list.append(id);
  return list;
}

}  // namespace

// QImage's cache key is shared by unmodified copies of one image and changes when the pixels are
// altered. The text therefore matches a picked cover to its attachment only while both are the
// same in-memory image; decoding the same file twice gives two different texts. It has no meaning
// after the process ends.
QString BoardCardModel::imageIdentityText(const QImage& image) {
  if (image.isNull()) return QString();
  return QStringLiteral("local-image-%1").arg(image.cacheKey());
}

// The cut comes before the encryption, so the limit applies to the plain text and the encrypted
// result is never shortened, which would make it unreadable. A null result means nothing could be
// encoded, for example without a room id, and callers must tell it apart from an empty string.
QString BoardCardModel::encodePayload(const QString& text) const {
  const QString roomId = kanban ? kanban->roomId : QString();
  if (roomId.isEmpty()) return QString();
  return CardContentCipher::encodePayload(foundation::cutAtCharacterBoundary(text, kCardDescriptionLimit),
                                          LoginManager::instance().loginAccountName(), roomId);
}

// Works in three stages: prepare the attachments, upload them, then send the create request. The
// upload has to come first because the request lists the storage keys of the files. The fields are
// filled from the arguments at the start and travel through the stages by copy. completion is only
// called with true; failures are shown as messages.
void BoardCardModel::createCardToServer(const QString& title, std::optional<int> colorNumber, const QString& payload,
                                        std::optional<qint64> expire, qint64 boardId,
                                        const std::optional<QList<ContactPtr>>& delegates,
                                        const QList<AttachItemPtr>& attaches, const QList<qint64>& tagIds,
                                        const QString& coverObject, const std::optional<QStringList>& checklist,
                                        const QVariant& needCalendarMessage, CreateCompletion completion) {
  // Leaves before the loading and creating states are switched on, so there is nothing for
  // endCreating to undo.
  if (!kanban || kanban->roomId.isEmpty()) return;
  notifyDataLoading(true);
  // From here on, each way out with a living model has to reach endCreating, either after a failed
  // upload or when the create reply comes in.
  if (creatingCard) creatingCard(true);

  LoginManager& login = LoginManager::instance();
  api::BoardCalls::CardCreateFields fields;
  fields.userId = QVariant(login.user_id());
  fields.userName = login.loginAccountName();
  fields.token = login.token();
  fields.kanbanId = kanban->kanbanId.value_or(0);
  fields.boardId = boardId;
  fields.title = foundation::cutAtCharacterBoundary(title, kCardTitleLimit);
  // Creating sends 0 for an absent colour or expiry, whereas editCardToServer leaves an absent
  // value out of its fields.
  fields.colorNumber = colorNumber.value_or(0);
  // An absent description goes as an empty one.
  fields.payload = encodePayload(payload.isNull() ? QStringLiteral("") : payload);
  if (fields.payload.isNull()) fields.payload = QStringLiteral("");
  fields.position = 0;
  fields.expire = static_cast<double>(expire.value_or(0));
  // Without a delegates argument the field keeps its default; a given but empty list sets it to an
  // empty list.
  if (delegates) fields.delegates = userIds(getUserIDArrayFromDelegatesContact(delegates).value_or(QList<qint64>()));
  for (qint64 id : tagIds) fields.tagIds.append(id);
  if (checklist) {
    QStringList titles;
    // Each item is cut to the same limit that createNewTodoWithTitle uses, so items made with the
    // card and items added later follow one rule.
    for (const QString& item : *checklist) titles.append(foundation::cutAtCharacterBoundary(item, kChecklistItemLimit));
    fields.checklist = titles;
  }
  fields.needCalendarMessage = needCalendarMessage;
  // A colour number goes as given; a picture's marker only once its upload is stored.
  fields.coverObject = coverObject.size() >= 1 && coverObject.size() <= kColorMarkerLength ? coverObject : kNoCover;

  QPointer<BoardCardModel> self(this);
  // The true flag lets an attachment's own name win over the name on disk. Without attachments the
  // callback runs at once, and the create request is sent before this method returns.
  prepareFilesAsync(attaches, true, coverObject, [self, fields, completion](PreparedFiles prepared) mutable {
    if (!self) return;
    if (prepared.files.isEmpty()) {
      self->sendCreateRequest(fields, completion);
      return;
    }
    const QString coverFileName = prepared.coverFileName;
    kanban::uploadToStorage(prepared.files, self.data(),
                            [self, fields, completion, coverFileName](const kanban::UploadOutcome& outcome) mutable {
                              if (!self) return;
                              if (!outcome.stored) {
                                // The creation ends here: Create must not stay waiting for an answer that never comes.
                                self->showError(outcome.errorText);
                                self->endCreating();
                                return;
                              }
                              QString coverId;
                              // The cover is found again by its file name, since its key exists
                              // only after the upload. If the cover was "a.jpg" and that file got
                              // key K, coverObject becomes K. If no name matches, it keeps the
                              // colour number or "0" chosen earlier.
                              for (const kanban::UploadFile& file : outcome.files) {
                                fields.files.append(createFileDict(file.key, file.fileName, file.size));
                                if (!coverFileName.isEmpty() && file.fileName == coverFileName) coverId = file.key;
                              }
                              if (!coverId.isEmpty()) fields.coverObject = coverId;
                              self->sendCreateRequest(fields, completion);
                            });
  });
}

// The last stage of createCardToServer, entered directly when there are no files and otherwise
// after the upload. It relies on the creating state being on already and ends it once the reply is
// handled.
void BoardCardModel::sendCreateRequest(const api::BoardCalls::CardCreateFields& fields, CreateCompletion completion) {
  QPointer<BoardCardModel> self(this);
  api::BoardCalls::instance().board_createCardWithUserID(
      fields, [self, completion](const api::ReplyData& data, const api::HttpResponse&,
                                 const std::optional<platform::Error>& error) {
        if (!self) return;
        onModelThread(self, [self, data, error, completion] {
          // Done before the outcome is looked at, so the error returns below cannot leave the
          // creating state on.
          self->endCreating();
          if (error) {
            self->showError(getErrorMsgWithObj(*error));
            return;
          }
          const qint64 status = api::replyStatus(data.json);
          if (status != 1) {
            // Status 7, for example, shows the unknown-error text followed by "(7)". The cast
            // matches the int that %d expects.
            self->showError(platform::stringWithFormat(
                "%@ (%d)", foundation::localized(foundation::textkey::kUnknownError), static_cast<int>(status)));
            return;
          }
          if (completion) completion(true);
        });
      });
}

void BoardCardModel::endCreating() {
  notifyDataLoading(false);
  if (creatingCard) creatingCard(false);
}

// Null strings and empty optionals mean "unchanged", so a caller passes only what was edited.
// Unlike creation, this method shows no message and does not check the reply's status: completion
// receives the reply and the error as they are and has to judge both.
void BoardCardModel::editCardToServer(const QString& title, std::optional<int> colorNumber, const QString& payload,
                                      std::optional<qint64> expire,
                                      const std::optional<QList<ContactPtr>>& selectedDelegates,
                                      const std::optional<QList<qint64>>& tagIds, const QString& coverObject,
                                      const QVariant& needCalendarMessage, api::DataCompletion completion) {
  QPointer<BoardCardModel> self(this);
  // Holds on to the card as it is now, so the card id and the delegate comparison below come from
  // the same object.
  const CardDataPtr current = card;
  LoginManager& login = LoginManager::instance();
  api::BoardCalls::CardEditFields fields;
  fields.userId = QVariant(login.user_id());
  fields.userName = login.loginAccountName();
  fields.token = login.token();
  fields.kanbanId = kanban ? kanban->kanbanId.value_or(0) : 0;
  fields.cardId = current ? current->cardId.value_or(0) : 0;
  if (!title.isNull()) fields.title = foundation::cutAtCharacterBoundary(title, kCardTitleLimit);
  fields.colorNumber = colorNumber;
  // A null payload leaves the description out of the request, while an empty one still goes
  // through encodePayload as a change.
  if (!payload.isNull()) {
    fields.payload = encodePayload(payload);
    if (fields.payload.isNull()) {
      // Without the room there is no key: a description must not go out unreadable or in the clear.
      DLogWarn("kanban card edit: no room id to encrypt the description");
      const platform::Error refused(QStringLiteral("BoardCardModel"), -1, QStringLiteral("no room id"));
      // The refusal is queued rather than called directly, so completion arrives on the model's
      // thread as it does for a real reply. Loading has not been switched on yet, so there is
      // nothing to end.
      onModelThread(self, [completion, refused] {
        if (completion) completion(api::ReplyData{}, api::HttpResponse{}, refused);
      });
      return;
    }
  }
  if (expire) fields.expire = static_cast<double>(*expire);
  if (selectedDelegates) {
    // The service is sent differences, not the full list. With delegates 1, 2, 3 now and 2, 3, 4
    // wanted, 4 is added and 1 is removed. An empty wanted list removes all of them; an absent one
    // skips this block and changes none.
    const QList<qint64> now = current ? getUserIDArrayFromDelegates(current->delegates) : QList<qint64>();
    const QList<qint64> wanted = getUserIDArrayFromDelegatesContact(selectedDelegates).value_or(QList<qint64>());
    const QSet<qint64> nowSet(now.begin(), now.end());
    const QSet<qint64> wantedSet(wanted.begin(), wanted.end());
    for (qint64 id : wanted)
      if (!nowSet.contains(id)) fields.addDelegates.append(id);
    for (qint64 id : now)
      if (!wantedSet.contains(id)) fields.removeDelegates.append(id);
  }
  // Tags go as the whole new list, unlike the delegates, so a given but empty list is different
  // from an absent one.
  if (tagIds) fields.tagIds = userIds(*tagIds);
  // Passed on as given: the colour-length test and the "0" fallback of createCardToServer do not
  // apply here, and no picture is uploaded on this path.
  fields.coverObject = coverObject;
  fields.needCalendarMessage = needCalendarMessage;

  notifyDataLoading(true);
  api::BoardCalls::instance().board_editCardWithUserID(
      fields, [self, completion](const api::ReplyData& data, const api::HttpResponse& response,
                                 const std::optional<platform::Error>& error) {
        if (!self) return;
        onModelThread(self, [self, completion, data, response, error] {
          if (completion) completion(data, response, error);
          self->notifyDataLoading(false);
        });
      });
}
