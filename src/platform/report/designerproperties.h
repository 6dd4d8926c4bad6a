/*
 * Declares the property panel widget. Its editor widgets are public pointers, all created in the
 * constructor. Results leave through three std::function callbacks rather than signals, and any of
 * them may be left empty, in which case that edit or click does nothing. Edits are reported only
 * after showObject or showBand has stored a selection.
 */
#pragma once

#include <functional>
#include <optional>
#include <QWidget>

#include "platform/report/reporttemplate.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QToolButton;

namespace zn::report {

// The designer's property panel: the selected object's or band's settings, lengths in
// millimetres. Every change hands the edited copy to the designer, which makes it an undoable
// edit and shows the result here again.
class DesignerProperties : public QWidget {
    Q_OBJECT
public:
    explicit DesignerProperties(QWidget* parent = nullptr);

    void showNothing();
    void showObject(const ReportObject& object);
    void showBand(const Band& band, const QStringList& dataSets);

    // Receives the whole edited copy. It is not called while the form is being filled or when
    // nothing changed.
    std::function<void(const ReportObject&)> onObjectEdited;
    // Same as onObjectEdited, for the band shown by showBand.
    std::function<void(const Band&)> onBandEdited;
    std::function<void()> onEditText;  // "…" beside the text

    // The object's fields.
    QLineEdit* name;
    QDoubleSpinBox* left;
    QDoubleSpinBox* top;
    QDoubleSpinBox* width;
    QDoubleSpinBox* height;
    QLineEdit* visibleIf;
    QLineEdit* text;
    QToolButton* textButton;
    QComboBox* fontFamily;
    QDoubleSpinBox* fontSize;
    QCheckBox* bold;
    QCheckBox* italic;
    QCheckBox* underline;
    QComboBox* hAlign;
    QComboBox* vAlign;
    QCheckBox* borderLeft;
    QCheckBox* borderTop;
    QCheckBox* borderRight;
    QCheckBox* borderBottom;
    QDoubleSpinBox* borderWidth;
    QComboBox* formatKind;
    QLineEdit* formatPattern;
    QCheckBox* hideZero;
    QCheckBox* wordWrap;
    QCheckBox* canGrow;
    QCheckBox* canShrink;
    QDoubleSpinBox* penWidth;
    QLineEdit* imageFile;
    QLineEdit* imageField;

    // The band's fields.
    QLabel* bandKind;
    QLineEdit* bandName;
    QDoubleSpinBox* bandHeight;
    QCheckBox* bandCanGrow;
    QCheckBox* bandCanShrink;
    QCheckBox* keepWithPrevious;
    QCheckBox* startNewPage;
    QLineEdit* bandVisibleIf;
    QComboBox* printOn;
    QCheckBox* repeatOnEveryPage;
    QComboBox* dataSet;
    QLineEdit* filter;
    QCheckBox* newPagePerRow;
    QCheckBox* restartPageNumbers;
    QLineEdit* minRowCount;
    QLineEdit* groupBy;
    QLineEdit* child;

private:
    void buildObjectPage(QWidget* page);
    void buildBandPage(QWidget* page);
    void objectChanged();
    void bandChanged();
    void connectEdits(const QList<QWidget*>& widgets, void (DesignerProperties::*slot)());

    // Holds three pages, in order: the placeholder, the object scroll area and the band scroll
    // area.
    QStackedWidget* m_stack;
    QFormLayout* m_objectForm = nullptr;
    QFormLayout* m_bandForm = nullptr;
    // Copy of the object being shown. At most one of this and m_band is set at a time, and the
    // slots build their edits from it.
    std::optional<ReportObject> m_object;
    std::optional<Band> m_band;
    // True only while showObject or showBand fills the widgets.
    bool m_filling = false;
};

}  // namespace zn::report
