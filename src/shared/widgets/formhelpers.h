#pragma once

class QTableWidget;
class QWidget;

// These act on every object below the form (not the form itself).
// The "text" of the editors only: a writable string property named "text" (ignoring case)
// that is the object's user property, as on QLineEdit. Captions of labels and buttons are not
// edited values and stay; so do the inner edits of spin boxes and date edits.
void TrimFormTexts(QWidget* form);
void ClearFormTexts(QWidget* form);
// Every writable Boolean property named "readOnly" (ignoring case) becomes true.
void SetFormReadOnly(QWidget* form);

// Moves the selected row of a settings table delta rows up or down by swapping the items of
// columns first..last (columns outside, such as a row number, stay put) and selects it there.
// Nothing happens at either end or without a selected row.
void MoveTableRow(QTableWidget& grid, int row, int delta, int first, int last);
