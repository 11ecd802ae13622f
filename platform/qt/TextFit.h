#pragma once
// Fits captions into controls placed by fixed geometry. The placed rectangles come from tables
// drawn for one font; under another font a caption can be wider than its control. Fitting first
// widens the control into free room beside it (room no sibling uses, including the unused end of
// a caption to its left), and only then shrinks the control's font, never below a readable floor.
class QWidget;

namespace qv32::platform {

// The smallest share of its own font size a caption is shrunk to.
inline constexpr double kSmallestFontShare = 0.7;

// Every label, button, check and radio box, combo box, list and tab row below `root`, and the
// rows of the pages of every page control placed by hand (PageRows.h). A font shrunk by an
// earlier fit is restored first, so fitting again after new geometry or a new base font starts
// afresh.
void fitTexts(QWidget* root);

// One control; does nothing for a control that shows no caption. A page control fits its tab row,
// then the rows of its pages: a page control on one of them comes later in `fitTexts`' walk.
void fitText(QWidget* control);

// Marks a group whose captions read as one set, such as the buttons of a radio group: fitting
// any of them fits them all and gives them one font, the smallest any of them needs.
void markFitsAlike(QWidget* group);

// Marks a control that lists data of any length, such as file names, rather than captions: no
// font size makes those fit, so fitting leaves it alone.
void markShowsData(QWidget* control);

}  // namespace qv32::platform
