/*
 * Holds in one place the texts and numbers that the servicer's source files share, so that the
 * keep list, the upload queue and the retry store agree on them. The QString constants are only
 * declared here and get their values in the matching source file, while numbers and log formats
 * are inline constants that need no definition elsewhere. Log formats are filled at the call, so
 * the arguments there must follow the placeholders in order and kind: %@ is given a QString, with
 * numbers converted first, %d an int, and %s a C string.
 */
#pragma once
// Fixed texts of the safe-box sync servicer: the wire keys it reads, the user-defaults key of the
// unfinished keep ids and its log lines.
#include <QString>

#include "core/safebox/SafeBoxTexts.h"

namespace safeboxservicer {

// Keys of the service's replies and keep objects ("status" and "hash_id" as the key backup reads them).
using safeboxtexts::kHashId;
using safeboxtexts::kStatus;
extern const QString kKeep;
extern const QString kKeepId;
extern const QString kObjectId;
extern const QString kType;
extern const QString kServerTime;
// The one status that counts as success: the keep list goes on to its objects, an upload is taken
// as done, and a file asked about can be moved on the server.
inline constexpr int kStatusStored = 1;
// Told apart only by the upload reply, which then gives up the local key instead of counting a
// failure. The keep list starts its key check on every status other than kStatusStored.
inline constexpr int kStatusKeyRefused = 31;
// Keep objects that announce deletions: one item by its object id, or all up to a server time.
inline constexpr int kMarkDeleted = 70;
// Needs a server time in the object; without one the marker is consumed and deletes nothing.
inline constexpr int kMarkDeletedBefore = 73;

// A dictionary of account name -> array of keep ids.
extern const QString kUnfinishKeepIdKey;

extern const QString kQueueLabel;
extern const QString kUploadArchive;
// This and the next two are handed to uploadFailed as the reason for a failure on this computer,
// before any keep object was sent; they end up in its log line.
extern const QString kKeepInfoErrorDomain;
extern const QString kMissingFileDomain;
extern const QString kUploadKeyDomain;

// Log lines (through printLog: "[<account>] SafeboxServicer - <text>").
inline constexpr char kLogLine[] = "[%@] SafeboxServicer - %@";
inline constexpr char kDeallocLog[] = "dealloc";
// The flag is printed as a number, 1 or 0.
inline constexpr char kSetAvailableLog[] = "setAvailable %d";
inline constexpr char kLaunchBothSkipLog[] = "launchUploadAndDownloadSchedule skip because not available";
inline constexpr char kLaunchBothLog[] = "launchUploadAndDownloadSchedule";
inline constexpr char kHaveKeyLog[] = "checkAvailable haveKey: %d";
inline constexpr char kTerminateLog[] = "terminateSchedule";
inline constexpr char kAddUploadNotifLog[] = "onNotification_AddUpload id:%@ type:%@";
inline constexpr char kRemoveUploadNotifLog[] = "onNotification_RemoveUpload id:%@ type:%@";
inline constexpr char kSyncNotifLog[] = "onNotification_Sync enable:%@";
inline constexpr char kConnectedLog[] = "connection back: schedules start again";
inline constexpr char kLaunchUploadLog[] = "launchUploadSchedule";
inline constexpr char kUnUploadCountLog[] = "launchUploadSchedule unUpload count:%@";
inline constexpr char kTerminateUploadLog[] = "terminateUploadSchedule";
inline constexpr char kTerminateUploadCancelLog[] = "terminateUploadSchedule cancel first job";
inline constexpr char kTerminateUploadRemoveLog[] = "terminateUploadSchedule remove all upload job";
// The 3 is plain text; the limit that is applied is kMaxUploadFailures, so a change there does not
// show here.
inline constexpr char kFailedOverLog[] = "upload failed over 3 times - id:%@ failCount:%@";
inline constexpr char kAddUploadLog[] = "addUploadJobWithMessage id:%@ type:%@";
inline constexpr char kRemoveUploadSkipLog[] = "removeUploadJobWithMessage skip because not in uploadJobMap";
inline constexpr char kRemoveUploadCancelLog[] = "removeUploadJobWithMessage cancel first job";
inline constexpr char kRemoveUploadLog[] = "removeUploadJobWithMessage id:%@ type:%@";
// Both flags are passed as 1 or 0. This line also appears in normal running, whenever an item is
// added while another is being sent.
inline constexpr char kCheckUploadSkipLog[] = "checkAndUpload skip because available:%d isUploading:%d";
inline constexpr char kCheckUploadLog[] = "checkAndUpload";
inline constexpr char kNothingToUploadLog[] = "nothing to upload";
inline constexpr char kStartUploadLog[] = "start upload - msgType:%@ ID:%@";
// Filled with message type, item UID, reply status and error text, in that order; the last
// brackets stay empty when the request had no error.
inline constexpr char kFileExpireLog[] = "#SBU - (%@)%@ - fileExpire:%@(%@)";
// Takes the row's identifier, or 0 when the message has none.
inline constexpr char kZipFailedLog[] = "uploadKeep zip failed: %@";
inline constexpr char kZipWithPasswordLog[] = "zip keep with password";
inline constexpr char kZipWithoutPasswordLog[] = "zip keep without password";
// %s is filled with the name of the calling function as a C string.
inline constexpr char kFileNotExistLog[] = "%s file not exist";
inline constexpr char kZipFileFailLog[] = "Zip file fail";
inline constexpr char kDeleteZipFailLog[] = "uploadCallback deleteZipFile fail: %@";
inline constexpr char kPermissionDeniedLog[] = "upload permission denied do wrongKey";
// The status is 0 when the request itself failed, as the reply is then not read; the error text
// tells the cause.
inline constexpr char kUploadFailedLog[] = "upload failed %d error:%@";
inline constexpr char kAddDownloadLog[] = "addDownloadJobWithMessage keep_key:%@ type:%@";
inline constexpr char kCheckDownloadLog[] = "checkAndExecuteNextDownloadJob";
inline constexpr char kCheckDownloadSkipLog[] =
    "checkAndExecuteNextDownloadJob skip because available:%d isExecutingDownloadJob:%d";
inline constexpr char kExecuteDownloadSkipLog[] =
    "checkAndExecuteNextDownloadJob skip because isExecutingDownloadJob:%d";
inline constexpr char kNothingToDownloadLog[] = "nothing to download";
inline constexpr char kStartDownloadLog[] = "start download - %@";
inline constexpr char kSaveMessageLog[] = "saveMessage type:%@ id:%@";
inline constexpr char kSaveFileLog[] = "getKeepCallback saveFile success:%@, errorMsg:%@";
inline constexpr char kZipDataNilLog[] = "%s -- zipData is nil";
inline constexpr char kUnzipFailedLog[] = "unzipData failed";
inline constexpr char kCreateThumbLog[] = "createThumb %@ error:%@";
inline constexpr char kUncompleteCountLog[] = "uncomplete download count %@";
inline constexpr char kTerminateDownloadLog[] = "terminateDownloadSchedule";
inline constexpr char kTerminateDownloadCancelLog[] = "terminateDownloadSchedule cancel first job";
inline constexpr char kTerminateDownloadRemoveLog[] = "terminateDownloadSchedule remove all jobs";
inline constexpr char kKeepListHttpLog[] = "getKeepList failed http status code not 200";
inline constexpr char kHashIdNotNumberLog[] = "getKeepList hashID not number";
inline constexpr char kLocalNoKeyLog[] = "getKeepList local no key";
// The service's hash id comes first, the local key's second, with 0 standing for a local key that
// has no hash id.
inline constexpr char kFoundNewKeyLog[] = "getKeepList found new key hash_id:%@, safeboxKey.hashId:%@";
inline constexpr char kNoSafeboxKeyLog[] = "getKeepList no safeboxKey, not create SafeBoxMessage";
// Takes the keep id of the skipped object, or 0 when it carried none.
inline constexpr char kMissingServerDataLog[] = "getKeepList missing server data:%@";
inline constexpr char kDeleteKeepLog[] = "checkDeleteSafeBoxMessage delete keep_key:%@ type:%@";
inline constexpr char kDeleteBeforeLog[] = "checkDeleteSafeBoxMessage delete all keep before serverTime:%@";
inline constexpr char kSaveErrorText[] = "save error";

}  // namespace safeboxservicer
