#pragma once

class QWidget;

// These act on every object below the form (not the form itself).
// The "text" of the editors only: a writable string property named "text" (ignoring case)
// that is the object's user property, as on QLineEdit. Captions of labels and buttons are not
// edited values and stay; so do the inner edits of spin boxes and date edits.
void TrimFormTexts(QWidget* form);
void ClearFormTexts(QWidget* form);
// Every writable Boolean property named "readOnly" (ignoring case) becomes true.
void SetFormReadOnly(QWidget* form);
