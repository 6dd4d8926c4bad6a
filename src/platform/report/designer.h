#pragma once

#include <QDialog>
#include <QHash>
#include <QList>
#include <QString>
#include <vector>

#include "platform/report/designerscene.h"
#include "platform/report/document.h"
#include "platform/report/functionregistry.h"
#include "platform/report/reporttemplate.h"

class QAction;
class QComboBox;
class QUndoStack;

namespace zn::data {
class MemDataSet;
}

namespace zn::report {

class DesignerFieldTree;
class DesignerFunctionList;
class DesignerProperties;

// A dataset as the print window hands it over: read in place, it must outlive the designer.
struct DesignerDataSet {
    QString name;
    const zn::data::MemDataSet* data = nullptr;
    QHash<QString, QString> aliases;  // caption (单据编号) -> field name (DJBH)
};

// The template designer: edits one template file in place and saves it back. It shows the
// page with its bands and objects, edits them with the mouse, the keyboard and the property
// panel, every edit undoable, and previews the template with the data of the window that
// opened it. Pages and reports are neither added nor deleted here: the designer works on the
// template it was given.
class ReportDesigner : public QDialog {
    Q_OBJECT
public:
    enum class Edge { Left, Right, Top, Bottom };
    enum class Size { Width, Height, Both };

    // Reads the file; isLoaded() tells whether that worked (the caller says so, not the
    // designer).
    ReportDesigner(const QString& file, std::vector<DesignerDataSet> dataSets,
                   const FunctionRegistry& functions, QWidget* parent = nullptr);
    ~ReportDesigner() override;

    bool isLoaded() const { return m_loaded; }
    const QString& loadError() const { return m_loadError; }
    const QString& fileName() const { return m_file; }
    const ReportTemplate& report() const { return m_report; }
    // Whether a save has written the file since the designer opened.
    bool hasSaved() const { return m_saved; }

    QUndoStack* undoStack() const { return m_undo; }
    DesignerScene* scene() const { return m_scene; }
    DesignerView* view() const { return m_view; }
    DesignerProperties* properties() const { return m_properties; }
    DesignerFieldTree* fieldTree() const { return m_fieldTree; }
    DesignerFunctionList* functionList() const { return m_functionList; }

    // The datasets of the field tree: the window's, each field under its caption, with what
    // the template lists besides.
    std::vector<DataSetInfo> fieldSets() const;

    QList<ObjectRef> selection() const;
    void select(const QList<ObjectRef>& refs);
    void selectBand(int band);
    // The selected band, else the band of the first selected object; -1 for none.
    int currentBand() const;

    // Edits; each is one step on the undo stack. Steps of the snapping grid (0.1 mm without),
    // Shift resizing instead of moving; nudges in a row merge into one step.
    void nudge(int dx, int dy, bool resize = false);
    // To the first selected object (in template order).
    void align(Edge edge);
    void sameSize(Size what);
    void deleteSelection();
    // Named uniquely within the template, added to the band and selected.
    ObjectRef addObject(int band, ReportObject object);
    // A text showing the field, at a point of the band (0.01 mm).
    ObjectRef addField(int band, const QString& dataSet, const QString& field, QPoint at);
    void setObject(ObjectRef ref, const ReportObject& object);
    // The band's settings; its objects stay as they are.
    void setBand(int band, const Band& settings);
    // The expression editor on the selected text.
    void editText();

    bool save(QString* error = nullptr);
    // The template laid out with the window's data, as the preview shows it.
    Document layOut(QString* error = nullptr) const;
    void preview();

public slots:
    void reject() override;

private:
    class Edit;

    void buildUi();
    void applyState(const ReportTemplate& report, const QList<ObjectRef>& selection);
    void commit(const QString& text, const ReportTemplate& after, const QList<ObjectRef>& selection,
                int mergeId = -1);
    void selectionChanged();
    void updateTitle();
    QString uniqueName(const QString& prefix) const;
    void addOfKind(int kind);
    bool askToSave();

    QString m_file;
    bool m_loaded = false;
    QString m_loadError;
    bool m_saved = false;
    ReportTemplate m_report;
    std::vector<DesignerDataSet> m_dataSets;
    FunctionRegistry m_functions;

    QUndoStack* m_undo;
    DesignerScene* m_scene;
    DesignerView* m_view;
    DesignerProperties* m_properties;
    DesignerFieldTree* m_fieldTree;
    DesignerFunctionList* m_functionList;
    QComboBox* m_snapBox = nullptr;
    QComboBox* m_zoomBox = nullptr;
    QList<QAction*> m_multiActions;  // need two selected objects
};

}  // namespace zn::report
