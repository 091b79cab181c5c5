#pragma once

#include <QString>

class QLineEdit;
class QComboBox;
class QPlainTextEdit;

// A text field that feeds a database column: it takes at most the column's
// length, and a character the database's character set (ISO-8859-2) cannot
// hold is refused where it is typed or pasted, with a warning that names the
// field by its label. Nothing is cut or replaced silently: a paste that does
// not fit is refused whole, with the reason.
void LimitToColumn(QLineEdit *edit, int columnLength, const QString &label);
void LimitToColumn(QComboBox *editableCombo, int columnLength, const QString &label);
// A multi-line text: an edit (typing, pasting, a line break) that would make
// the text too long or bring in such a character is undone whole, the cursor
// stays where the edit began, and the warning names the field.
void LimitToColumn(QPlainTextEdit *memo, int columnLength, const QString &label);

// The field keeps its text in capitals: its length is counted in capitals
// ("ß" counts as "SS"), so the warning names the length that was refused.
void MeasureInCapitals(QLineEdit *edit);

// The text in capitals, the cursor moved to stay after the same characters:
// capitals can be longer than the letters ("ß" gives "SS"), and what is typed
// next goes after them.
QString ToCapitals(const QString &text, int &cursor);

// The same rule for a text that reaches a column by another way (a grid cell,
// a text built by the window): the Hungarian reason, or an empty string when
// the text can be stored.
QString ColumnTextProblem(const QString &text, int columnLength, const QString &label);
