#pragma once
// The lists that hold one widget per row: the rows stacked from the top without gaps in a
// frameless scroll area whose content follows its width.
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace stackedrows {

// Makes `content` the area's rows: answers their layout, which ends in a stretch (rows go in
// before it).
QVBoxLayout* install(QScrollArea* area, QWidget* content);

}  // namespace stackedrows
