#pragma once
// The capture editor's enumerations and its record of one done edit.
#include <QPointer>
#include <QWidget>
#include <memory>

// What a PaintableView does with the mouse.
enum class PaintableViewMode { Line, RectAngle, Text, Erase };

// Size of new text boxes: the system font at 20, 28 and 36 points.
enum class PaintableViewTextFontSize { Small, Medium, Big };

// The editor's current tool.
enum class ScreenCaptureEditMode { None, Line, RectAngle, Text, Erace };

// One done edit: the item concerned, and whether it was erased (true) or added (false).
struct EditAction {
  QPointer<QWidget> view;
  bool isDelete = false;
};
using EditActionPtr = std::shared_ptr<EditAction>;
