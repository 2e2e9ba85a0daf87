/*
 * Decides which kind of cell shows a message and which kind's rule measures its row, then builds
 * cells and answers heights for those kinds. chooseRowKind answers both as a pair, since they can
 * differ for broadcast rows and for rows not yet decoded. makeCell turns the first into a cell,
 * and rowHeight sends the second to that kind's static rule, so measuring needs no cell.
 */
#include "ui/cells/IMTableCellViewRowKind.h"

#include <algorithm>
#include <initializer_list>

#include "core/foundation/MessageKinds.h"
#include "core/groups/ConferenceAttendance.h"
#include "ui/cells/IMTableCellViewKinds.h"

namespace cells {
namespace {

bool oneOf(int kind, std::initializer_list<int> kinds) {
  return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

CellKind directed(bool outgoing, CellKind incoming, CellKind out) {
  return outgoing ? out : incoming;
}

// The kind by message kind alone, without the not-decoded rule.
CellKind byKind(ChatViewKind view, const IMMessageUIModel& model, bool outgoing) {
  const int k = model.msgType;
  // The first match wins, so the specific kinds have to come before the long lists.
  if (k == foundation::kTypeGif) return directed(outgoing, CellKind::ImageIncoming, CellKind::ImageOutgoing);
  // The tag is tested before it is dereferenced. A conference message without a tag, or one that
  // is no leave notice, falls through to the rules below.
  if (view == ChatViewKind::Group && k == foundation::kTypeConference && model.tag &&
      conferenceattendance::isLeave(*model.tag))
    return CellKind::GroupAnnounce;
  if (k == foundation::kTypeFile) return directed(outgoing, CellKind::FileIncoming, CellKind::FileOutgoing);
  // An expired one-to-one row (401) says so in a text bubble, which only the custom kinds host.
  const bool custom = view == ChatViewKind::OneToOne
                          ? oneOf(k, {0,   1,   2,   3,   4,   6,   9,   33,  34,  302, 400, 401, 700,
                                      701, 702, 710, 711, 900, 901, 902, 903, 904, 906, 907, 909})
                          : oneOf(k, {0,   2,   3,   4,   6,   9,   33,  34,  102, 130, 400, 700, 701, 702,
                                      710, 711, 712, 713, 714, 715, 900, 901, 902, 903, 904, 906, 907, 909});
  if (custom) return directed(outgoing, CellKind::CustomIncoming, CellKind::CustomOutgoing);
  // A message kind named nowhere above still gets a cell: the plain text bubble.
  return directed(outgoing, CellKind::Incoming, CellKind::Outgoing);
}

}  // namespace

RowKind chooseRowKind(ChatViewKind view, const IMMessageUIModel& model, const QString& ownSenderId) {
  // Broadcast rows are outgoing whoever the sender is, and they return before the not-decoded rule
  // is reached.
  if (view == ChatViewKind::Broadcast) {
    const int k = model.msgType;
    auto pick = [k](std::initializer_list<int> image, std::initializer_list<int> custom) {
      if (oneOf(k, image)) return CellKind::ImageOutgoing;
      if (k == foundation::kTypeFile) return CellKind::FileOutgoing;
      if (oneOf(k, custom)) return CellKind::CustomOutgoing;
      return CellKind::Outgoing;
    };
    // The two lists differ only in 33, which is shown in the custom cell but measured by the
    // picture rule. Kind 7 is a picture in both.
    return RowKind{pick({7}, {0, 2, 3, 6, 33, 34}), pick({7, 33}, {0, 2, 3, 6, 34})};
  }
  const bool outgoing = model.sender == ownSenderId;
  const CellKind kind = byKind(view, model, outgoing);
  // Rows not yet decoded show in the custom kinds; the group view keeps the height of their message
  // kind, the one-to-one view measures them as the custom cell that shows them.
  if (model.notDecoded()) {
    const CellKind custom = directed(outgoing, CellKind::CustomIncoming, CellKind::CustomOutgoing);
    // A file row not yet decoded in a group is thus shown as a custom cell with the height of a
    // file row; in a one-to-one chat it is custom for both.
    return RowKind{custom, view == ChatViewKind::OneToOne ? custom : kind};
  }
  return RowKind{kind, kind};
}

QString reuseIdentifier(CellKind kind) {
  // Has no default, so compilers that check enum switches can point out a kind added without a
  // name. The names keep cells of different layouts apart when they are reused.
  switch (kind) {
    case CellKind::Incoming:
      return QStringLiteral("IMTableCellViewIncoming");
    case CellKind::Outgoing:
      return QStringLiteral("IMTableCellViewOutgoing");
    case CellKind::ImageIncoming:
      return QStringLiteral("IMTableCellViewImageIncoming");
    case CellKind::ImageOutgoing:
      return QStringLiteral("IMTableCellViewImageOutgoing");
    case CellKind::FileIncoming:
      return QStringLiteral("IMTableCellViewFileIncoming");
    case CellKind::FileOutgoing:
      return QStringLiteral("IMTableCellViewFileOutgoing");
    case CellKind::CustomIncoming:
      return QStringLiteral("IMTableCellViewCustomIncoming");
    case CellKind::CustomOutgoing:
      return QStringLiteral("IMTableCellViewCustomOutgoing");
    case CellKind::GroupAnnounce:
      return QStringLiteral("IMTableCellViewGroupAnnounce");
  }
  return {};
}

std::unique_ptr<IMTableCellView> makeCell(CellKind kind) {
  std::unique_ptr<IMTableCellView> cell;
  if (kind == CellKind::GroupAnnounce) {
    cell = std::make_unique<IMTableCellViewGroupAnnounce>();
  } else {
    // The directed class is built with the kind as a runtime value; the per-kind template aliases
    // are not needed here.
    cell = std::make_unique<IMTableCellViewDirected>(kind);
  }
  // Called once the constructor has finished, when the cell already has its final type.
  cell->awakeFromNib();
  return cell;
}

double rowHeight(CellKind kind, const IMMessageUIModel& model, qint64 row, const CellRoomInfo& roomInfo) {
  // Only the notice's rule takes the room's data; the directed kinds are measured from the model
  // alone.
  if (kind == CellKind::GroupAnnounce) return IMTableCellViewGroupAnnounce::needRowHeight(model, row, roomInfo);
  return directedRowHeight(kind, model, row);
}

std::optional<double> estimatedRowHeight(const IMMessageUIModel& model) {
  constexpr double kShortTextRow = 64;
  // Only text rows have an estimate, 64 whatever their length, so it must not stand in for the
  // measured height. An empty answer tells the caller there is no estimate.
  if (model.msgType != MessageProtocol::kTypeText) return std::nullopt;
  return kShortTextRow;
}

}  // namespace cells
