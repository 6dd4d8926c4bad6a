/*
 * Walks every descendant of a form through Qt's property system, so any widget type with the right
 * property is handled without a type check. changeTexts applies a string transform to each editor
 * text that editableText finds, and SetFormReadOnly writes true to each flag that readOnlyFlag
 * finds. MoveTableRow stands apart: it swaps the cells of two table rows.
 */
#include "shared/widgets/formhelpers.h"

#include <QAbstractSpinBox>
#include <QMetaProperty>
#include <QTableWidget>
#include <QWidget>

namespace {

bool named(const QMetaProperty& p, const char* name)
{
    // qstricmp makes the name match ignore case.
    return qstricmp(p.name(), name) == 0;
}

bool writableOf(const QMetaProperty& p, QMetaType type)
{
    return p.isValid() && p.isWritable() && p.metaType() == type;
}

QMetaProperty editableText(const QObject* o)
{
    // An object whose parent is a spin box is that box's inner edit, and the spin box keeps its
    // own text, so it is skipped.
    if (qobject_cast<const QAbstractSpinBox*>(o->parent()))
        return {};
    const QMetaProperty p = o->metaObject()->userProperty();
    // Labels and buttons fail here because "text" is not their user property.
    const bool ok = writableOf(p, QMetaType::fromType<QString>()) && named(p, "text");
    return ok ? p : QMetaProperty();
}

QMetaProperty readOnlyFlag(const QObject* o)
{
    const QMetaObject* mo = o->metaObject();
    for (int i = 0; i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        if (named(p, "readOnly") && writableOf(p, QMetaType::fromType<bool>()))
            return p;
    }
    return {};
}

template <typename Change>
void changeTexts(QWidget* form, Change change)
{
    if (form == nullptr)
        return;
    for (QObject* child : form->findChildren<QObject*>()) {
        const QMetaProperty p = editableText(child);
        if (!p.isValid())
            continue;
        const QString old = p.read(child).toString();
        const QString now = change(old);
        // Only a changed text is written back, so an editor whose text already matches gets no
        // write.
        if (now != old)
            p.write(child, now);
    }
}

}  // namespace

void TrimFormTexts(QWidget* form)
{
    changeTexts(form, [](const QString& s) { return s.trimmed(); });
}

void ClearFormTexts(QWidget* form)
{
    changeTexts(form, [](const QString&) { return QString(); });
}

void SetFormReadOnly(QWidget* form)
{
    if (form == nullptr)
        return;
    for (QObject* child : form->findChildren<QObject*>()) {
        if (const QMetaProperty p = readOnlyFlag(child); p.isValid())
            p.write(child, true);
    }
}

void MoveTableRow(QTableWidget& grid, int row, int delta, int first, int last)
{
    const int target = row + delta;
    // The move happens only if the target is a real row: row 0 with delta -1 gives target -1 and
    // returns, and a row of -1 means no selection.
    if (row < 0 || target < 0 || target >= grid.rowCount())
        return;
    for (int column = first; column <= last; ++column) {
        QTableWidgetItem* moving = grid.takeItem(row, column);
        // Both cells are taken out with takeItem before setItem places them, so each setItem finds
        // its cell empty.
        grid.setItem(row, column, grid.takeItem(target, column));
        grid.setItem(target, column, moving);
    }
    grid.selectRow(target);
}
