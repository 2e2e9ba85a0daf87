#include "ui/contacts/ContactTableCellView.h"

#include <QTextBoundaryFinder>

#include "core/foundation/AvatarInitials.h"
#include "core/foundation/BundleEx.h"
#include "platform/Deployment.h"
#include "ui/foundation/RowAvatarLoading.h"
#include "ui/foundation/StyleUtil.h"

namespace {

constexpr char kOfficialAccountSetting[] = "officialAccountName";
constexpr char kDeletedAccountKey[] = "Deleted Account";
constexpr char kTagKey[] = "Tag";

// Made on first use and empty until setAvatarImageProvider() fills it.
ContactTableCellView::AvatarImageProvider& avatarProvider() {
  static ContactTableCellView::AvatarImageProvider provider;
  return provider;
}

// Counts characters as a reader sees them, not UTF-16 units: a flag emoji takes four units but
// counts as 1. The finder starts at 0 and returns -1 at the end, so "ab" stops at 1 and 2 and
// gives 2, and an empty text gives 0.
int graphemeCount(const QString& text) {
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  int count = 0;
  while (finder.toNextBoundary() >= 0) ++count;
  return count;
}

QString lineBreaksAsSpaces(QString text) {
  // The pair goes first, so that a Windows line break becomes one space and not two.
  text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  text.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
  return text;
}

QImage named(const QString& name) {
  return StyleUtil::getImageByName(name);
}

}  // namespace

// self_ is a shared handle to this cell. Avatar requests hold it weakly, so once the cell is
// destroyed the handle expires and a late answer can tell.
ContactTableCellView::ContactTableCellView()
    : RowAvatarState(false), self_(std::make_shared<ContactTableCellView*>(this)) {
  // As from the interface file: the badge hidden (constants 8), the note icon hidden.
  showOfficialIconImageView(false, false);
}

ContactTableCellView::~ContactTableCellView() = default;

void ContactTableCellView::setAvatarImageProvider(AvatarImageProvider provider) {
  avatarProvider() = std::move(provider);
}

bool ContactTableCellView::isProductOfficialAccount(const Contact& contact) {
  const QString official = platform::Deployment::stringForKey(QString::fromLatin1(kOfficialAccountSetting));
  // With no account configured nothing matches, not even a contact with an empty account name. The
  // comparison ignores case.
  return !official.isEmpty() && contact.accountName.compare(official, Qt::CaseInsensitive) == 0;
}

void ContactTableCellView::prepareForReuse() {
  nameText_.clear();
  // Left up, this flag would make the next contact or group without a picture at hand keep the
  // former record's avatar.
  avatarImageSetup_ = false;
  showPicture(QImage(), QString());
  topNameText_.clear();
  statusLine_ = StyledLine();
  topNameHidden_ = true;
  statusHidden_ = true;
  initialsText_.clear();
  // With the key gone, a late picture for the former record no longer matches this cell.
  key_.clear();
  // Null, not merely empty: matchingTags() takes a null text as no search.
  searchText_ = QString();
  statusMessageLeading_ = kStatusLeadingAfterReuse;
  remarkHidden_ = true;
  showOfficialIconImageView(false, false);
  toolTip_.clear();
  avatarSize_ = kAvatarSize;
}

// Sets the badge and moves all three text positions with it. It also resets statusMessageLeading_,
// so the extra room for a remark's icon has to be added after this call.
void ContactTableCellView::showOfficialIconImageView(bool show, bool isBrisvaneOfficial) {
  officialImageName_ = isBrisvaneOfficial ? kOfficialProductImage : kOfficialImage;
  officialHidden_ = !show;
  const int leading = show ? kLeadingWithBadge : kLeadingWithoutBadge;
  nameLabelConstraint_ = leading;
  topLabelLeading_ = leading;
  statusMessageLeading_ = leading;
}

// Builds the second line shown when a search matches tags. With the prefix "Tag: " and the names
// "work", the text is "Tag: work" and the coloured runs are 5 characters from 0 and 4 characters
// from 5.
ContactTableCellView::StyledLine ContactTableCellView::createTagNameAttrString(const QString& tagNames) {
  StyledLine line;
  const QString prefix = BundleEx::localizedStringForKey(QString::fromLatin1(kTagKey)) + QStringLiteral(": ");
  line.text = prefix + tagNames;
  line.fontSize = 12;
  // Each part is coloured where its text first occurs in the whole line.
  const auto colourAt = [&line](const QString& part, const QString& hex) {
    if (part.isEmpty()) return;
    const qsizetype at = line.text.indexOf(part);
    if (at < 0) return;
    line.runs.append({static_cast<int>(at), static_cast<int>(part.size()), StyleUtil::colorWithHex(hex)});
  };
  colourAt(prefix, kTagPrefixColor);
  colourAt(tagNames, kTagNameColor);
  return line;
}

// --- Dispatch ---

void ContactTableCellView::setData(const Record& record) {
  // The pointer is tested as well as the type, so a record holding a null pointer leaves the cell
  // unchanged.
  if (const auto* contact = std::get_if<ContactPtr>(&record); contact && *contact) {
    setContactData(*contact);
  } else if (const auto* group = std::get_if<GroupInfoPtr>(&record); group && *group) {
    setGroupData(*group);
  } else if (const auto* tag = std::get_if<TagPtr>(&record); tag && *tag) {
    setTagData(*tag);
  }
}

// The flag is ignored; both forms fill the cell alike.
void ContactTableCellView::setData(const Record& record, bool) {
  setData(record);
}

// Returns the tags that contain the search text, ignoring case: "wo" against work, home and Two
// gives "work, Two". An empty result means the caller shows no tag line.
QString ContactTableCellView::matchingTags(const QStringList& tagNames) const {
  if (searchText_.isNull() || tagNames.isEmpty()) return QString();
  QStringList matches;
  for (const QString& name : tagNames)
    if (name.contains(searchText_, Qt::CaseInsensitive)) matches.append(name);
  return matches.join(QStringLiteral(", "));
}

void ContactTableCellView::setSecondLine(const StyledLine& line) {
  statusLine_ = line;
  nameHidden_ = true;
  topNameHidden_ = false;
  statusHidden_ = false;
}

void ContactTableCellView::setPlainSecondLine(const QString& text) {
  StyledLine line;
  line.text = text;
  line.fontSize = 13;
  setSecondLine(line);
}

void ContactTableCellView::noSecondLine() {
  nameHidden_ = false;
  topNameHidden_ = true;
  statusHidden_ = true;
}

// --- Contact ---

void ContactTableCellView::setContactData(const ContactPtr& contact) {
  const QString name = contact->searchKey();
  QString shown = name;
  if (contact->isDelete) {
    shown =
        QStringLiteral("%1 (%2)").arg(name, BundleEx::localizedStringForKey(QString::fromLatin1(kDeletedAccountKey)));
  }
  nameText_ = shown;
  // Both name fields are filled because the choice between one line and two is made further down.
  topNameText_ = shown;

  const QString tags = matchingTags(contact->tagNames);
  // The service's flag, a bot, or the configured official account: never the display name,
  // which anyone can choose.
  const bool product = isProductOfficialAccount(*contact);
  showOfficialIconImageView(contact->official.value_or(0) == 1 || contact->isBotAccount() || product, product);

  remarkHidden_ = true;
  // One second line at most, in this order: matching tags, then the remark, then the status
  // message. A contact with both a remark and a matching tag shows the tag and no remark icon.
  if (!tags.isEmpty()) {
    setSecondLine(createTagNameAttrString(tags));
  } else if (!contact->remark.isEmpty()) {
    remarkHidden_ = false;
    // Starts from the position just set for the badge, so this must stay below
    // showOfficialIconImageView().
    statusMessageLeading_ = topLabelLeading_ + kRemarkIconRoom;
    setPlainSecondLine(lineBreaksAsSpaces(contact->remark));
  } else if (!contact->status_message.isEmpty()) {
    setPlainSecondLine(lineBreaksAsSpaces(contact->status_message));
  } else {
    noSecondLine();
  }

  toolTip_ = name;
  // Must be set before requestAvatar(), which sends it along as the key a late picture is checked
  // against.
  key_ = contact->contactId() ? QString::number(*contact->contactId()) : QString();

  // The entry for all members and deleted contacts have fixed pictures, so they return before any
  // avatar is requested.
  if (contact->isAll) {
    initialsHidden_ = true;
    showPicture(named(kMentionAllImage), kMentionAllImage);
    return;
  }
  if (contact->isDelete) {
    initialsHidden_ = true;
    showPicture(contact->avatarImage(), QString::fromLatin1(Contact::kDeletedAvatarImageName));
    return;
  }
  const QImage atHand = requestAvatar(contact->photoKey, key_);
  if (!atHand.isNull()) {
    showLoadedPicture(atHand);
    return;
  }
  if (avatarImageSetup_) return;
  if (contact->isBotAccount() || contact->isTempCsdAccount()) {
    initialsHidden_ = true;
    showPicture(named(kBotImage), kBotImage);
    avatarImageSetup_ = true;
  } else if (contact->isSBAccount()) {
    initialsHidden_ = true;
    showPicture(named(kHideoutImage), kHideoutImage);
    avatarImageSetup_ = true;
  } else {
    showPicture(QImage(), QString());
    showInitials(foundation::personInitials(name), StyleUtil::getAvatarBGColorByAccountName(contact->accountName));
  }
}

// Writes to the contact record itself, not to a copy: its status message is emptied and its search
// key replaced, which other holders of the record will see. With no status left, a second line can
// come only from matching tags or the remark.
void ContactTableCellView::setDataUseMentionMode(const ContactPtr& contact) {
  contact->status_message = QStringLiteral("");
  // An empty text counts as set: only a null one passes to the next.
  QString name = contact->editDisplayName;
  if (name.isNull()) name = contact->displayName;
  if (name.isNull()) name = contact->accountName;
  contact->setSearchKey(name.isNull() ? QStringLiteral("") : name);
  setData(Record(contact));
  // Set after the fill; prepareForReuse() puts the usual size back.
  avatarSize_ = kMentionAvatarSize;
}

// --- Group ---

void ContactTableCellView::setGroupData(const GroupInfoPtr& group) {
  const QString name = group->searchKey();
  const QString shown = QStringLiteral("%1 (%2)").arg(name).arg(group->getMemberCount());
  nameText_ = shown;
  topNameText_ = shown;
  const QString tags = matchingTags(group->tagNames);
  showOfficialIconImageView(group->official_group.value_or(0) == 1, false);
  remarkHidden_ = true;
  if (!tags.isEmpty()) {
    setSecondLine(createTagNameAttrString(tags));
  } else {
    noSecondLine();
  }
  toolTip_ = name;
  // The prefix keeps the kinds apart: contact 7 has the key "7", group 7 "chatroom#7" and tag 7
  // "tag#7", so a late picture cannot land on a record of another kind with the same number.
  key_ = QStringLiteral("chatroom#%1").arg(group->groupId.value_or(0));

  const QImage atHand = requestAvatar(group->photoKey, key_);
  if (!atHand.isNull()) {
    showLoadedPicture(atHand);
    return;
  }
  if (avatarImageSetup_) return;
  showPicture(QImage(), QString());
  // Two letters when the name has at least two visible characters, otherwise one; an empty name
  // also asks for one.
  const int letters = graphemeCount(name) >= 2 ? 2 : 1;
  // The colour follows the group's id, not its name, so renaming a group keeps it. A group without
  // an id uses 0.
  showInitials(foundation::avatarInitials(name, letters, QStringLiteral("U")),
               StyleUtil::getAvatarBGColor(static_cast<qint32>(group->groupId.value_or(0))));
}

// --- Tag ---

void ContactTableCellView::setTagData(const TagPtr& tag) {
  const QString shown = QStringLiteral("%1 (%2)").arg(tag->tag_name).arg(tag->member_count.value_or(0));
  nameText_ = shown;
  topNameText_ = shown;
  noSecondLine();
  toolTip_ = tag->tag_name;
  key_ = QStringLiteral("tag#%1").arg(tag->tag_id.value_or(0));
}

// --- Avatar ---

QImage ContactTableCellView::requestAvatar(const QString& photoKey, const QString& expectedKey) {
  // An empty key and the two marker values count as no photo.
  const bool usable = !photoKey.isEmpty() && photoKey != QLatin1String(Contact::kNeedCheckPhoto) &&
                      photoKey != QLatin1String(GroupInfo::kNoPhoto);
  // Returns the picture if it is at hand and a null image otherwise. The cell is passed as a weak
  // handle, so a pending request does not keep it alive.
  return rowavatar::request(avatarProvider(), usable, photoKey, std::weak_ptr(self_), expectedKey,
                            &ContactTableCellView::lateAvatarArrived);
}

// For example, a picture requested for contact 7 arrives with the expected key "7"; if the cell
// has moved on to contact 9, key_ is "9" and the two differ.
void ContactTableCellView::lateAvatarArrived(const QString& expectedKey, const QImage& image) {
  // The cell may show another record by now: its picture is dropped.
  rowavatar::arrive(image, key_, expectedKey, avatarArrived, [&] { showLoadedPicture(image); });
}
