// The entry grid on its own: fixed row and column, the cell editor's styles, the hook that runs
// before every move, Enter, focus in and out, and how a cell is drawn.

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "client/documents/tmystringgrid.h"
#include "whenmodal.h"

using zn::client::TMyStringGrid;

namespace {

// Drives TMyStringGrid inside a real dialog and checks its cell contract: column 0 and row 0 are
// fixed, data cells start at (1,1), and Cells, SetCells and FocusCell take the column first. init
// builds a fresh Window for each test. The Window's OnSelectCell hook logs every attempted move
// into moves and can refuse one target cell through refuseCol and refuseRow. Editors are opened
// with F2 and found as children of the viewport, so a QLineEdit, QToolButton or QComboBox there
// shows which edit style is live. Further tests cover Enter handling, the focus hooks, the editing
// switch and the pixels of a drawn cell.
struct Move {
    int fromCol, fromRow;  // the current cell when the hook ran
    int toCol, toRow;
    QString leftText;  // the text of the cell being left, as the hook saw it
};

// A dialog with an edit, the grid (3 data columns, 4 data rows) and a default button.
class Window : public QDialog {
public:
    // Edit, grid and default button sit in one layout, so focus can leave the grid for a sibling,
    // and the default button would take Enter if the grid let it through.
    Window()
    {
        auto* layout = new QVBoxLayout(this);
        edit = new QLineEdit(this);
        grid = new TMyStringGrid(this);
        ok = new QPushButton(QStringLiteral("确定"), this);
        ok->setDefault(true);
        layout->addWidget(edit);
        layout->addWidget(grid);
        layout->addWidget(ok);
        // 4 columns and 5 rows give 3 by 4 data cells behind fixed column 0 and row 0; the header
        // row gets 列1 to 列3.
        grid->SetColCount(4);
        grid->SetRowCount(5);
        for (int c = 1; c < 4; ++c)
            grid->SetCells(c, 0, QStringLiteral("列%1").arg(c));
        // Runs before the move, so Col() and Row() still name the cell being left; leftText is
        // that cell's stored text, which shows whether an open editor was committed before the
        // hook ran.
        grid->OnSelectCell = [this](int col, int row, bool& canSelect) {
            moves.append(
                {grid->Col(), grid->Row(), col, row, grid->Cells(grid->Col(), grid->Row())});
            // With refuseCol and refuseRow at -1 no cell matches, so every move is allowed until a
            // test sets both.
            canSelect = !(col == refuseCol && row == refuseRow);
        };
        resize(500, 300);
    }

    QLineEdit* edit;
    TMyStringGrid* grid;
    QPushButton* ok;
    QList<Move> moves;
    int refuseCol = -1;
    int refuseRow = -1;
};

// Presses F2 on the grid and returns the line edit inside the viewport, or nullptr when none
// opened.
QLineEdit* openEditor(TMyStringGrid* grid)
{
    QTest::keyClick(grid, Qt::Key_F2);
    return grid->viewport()->findChild<QLineEdit*>();
}

}  // namespace

class TstMyStringGrid : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void fixedRowAndColumn();
    void editStyles_data();
    void editStyles();
    void ellipsisReportsItsCellWithTheTextInIt();
    void buttonWidthAndDropDownRowsReachAnOpenEditor();
    void hookRunsBeforeEveryMove_data();
    void hookRunsBeforeEveryMove();
    void refusedMoveStays();
    void enterGoesToTheOwnerNotTheDialog();
    void enterWhileEditingClosesTheEditorFirst();
    void focusInAndOutOfTheGridOnly();
    void noEditingWithoutGoEditing();
    void cellsAreDrawnWhiteAndAligned_data();
    void cellsAreDrawnWhiteAndAligned();

private:
    // Created in init and destroyed in cleanup, so hooks and logged moves from one test never
    // reach the next.
    std::unique_ptr<Window> w;
};

void TstMyStringGrid::init()
{
    w = std::make_unique<Window>();
    w->show();
    w->activateWindow();
    // Key clicks go to the focus widget of the active window, so each test waits until the dialog
    // really is active.
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
}

void TstMyStringGrid::cleanup()
{
    w.reset();
}

void TstMyStringGrid::fixedRowAndColumn()
{
    TMyStringGrid grid;
    // A bare grid starts with 8 drop-down rows and a button width of 0.
    QCOMPARE(grid.DropDownRows(), 8);
    QCOMPARE(grid.ButtonWidth(), 0);
    // Counts below 2 are raised to 2, keeping one fixed and one data line: 1 column and 0 rows
    // both read back as 2.
    grid.SetColCount(1);
    grid.SetRowCount(0);
    QCOMPARE(grid.ColCount(), 2);
    QCOMPARE(grid.RowCount(), 2);

    grid.SetColCount(3);
    grid.SetRowCount(4);
    grid.SetCells(0, 0, QStringLiteral("序号"));
    grid.SetCells(2, 0, QStringLiteral("单价"));
    grid.SetCells(2, 3, QStringLiteral("1.5"));
    grid.SetCells(0, 2, QStringLiteral("x"));  // row numbers are not kept
    grid.SetCells(9, 9, QStringLiteral("y"));  // outside: ignored
    QCOMPARE(grid.Cells(0, 0), QStringLiteral("序号"));
    QCOMPARE(grid.Cells(2, 0), QStringLiteral("单价"));
    QCOMPARE(grid.Cells(2, 3), QStringLiteral("1.5"));
    // Column 0 shows its row number instead of stored text, so row 2 reads "2" though "x" was set.
    QCOMPARE(grid.Cells(0, 2), QStringLiteral("2"));
    QCOMPARE(grid.Cells(1, 1), QString());
    // Reads outside the grid give an empty string, as do data cells never set.
    QCOMPARE(grid.Cells(9, 9), QString());
    // The corner button shows the text of cell (0,0).
    QCOMPARE(grid.CornerButton()->text(), QStringLiteral("序号"));

    grid.SetColWidths(0, 30);
    grid.SetColWidths(2, 77);
    QCOMPARE(grid.ColWidths(0), 30);
    QCOMPARE(grid.ColWidths(2), 77);
    QCOMPARE(grid.horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);

    // Fewer rows keep the cells above.
    grid.SetRowCount(3);
    // Shrinking to 3 rows dropped row 3, so growing back to 4 gives an empty (2,3) where "1.5"
    // was.
    grid.SetRowCount(4);
    QCOMPARE(grid.Cells(2, 3), QString());
    grid.SetCells(2, 2, QStringLiteral("k"));
    // Adding a column keeps the data cells already set.
    grid.SetColCount(4);
    QCOMPARE(grid.Cells(2, 2), QStringLiteral("k"));
}

void TstMyStringGrid::editStyles_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<bool>("button");
    QTest::addColumn<bool>("pickList");
    QTest::newRow("simple") << 0 << false << false;
    QTest::newRow("ellipsis") << 1 << true << false;
    QTest::newRow("pick list") << 2 << false << true;
}

void TstMyStringGrid::editStyles()
{
    QFETCH(int, style);
    QFETCH(bool, button);
    QFETCH(bool, pickList);
    TMyStringGrid* g = w->grid;
    QList<QPoint> asked;
    // Called once when the editor opens, with s preset to 0, the simple style; the test then
    // overwrites it with the style under test.
    g->OnGetEditStyle = [&](int col, int row, int& s) {
        asked.append({col, row});
        QCOMPARE(s, 0);  // the default comes first
        s = style;
    };
    g->OnGetPickListitems = [](int, int, QStringList& items) {
        items = {QStringLiteral("升"), QStringLiteral("降")};
    };
    g->setFocus();
    QVERIFY(g->FocusCell(2, 3));
    QTest::keyClick(g, Qt::Key_F2);
    QVERIFY(g->IsEditing());
    // Exactly one request, for the cell being edited.
    QCOMPARE(asked, QList<QPoint>{QPoint(2, 3)});
    // Style 1 adds a tool button; style 2 adds a combo filled by OnGetPickListitems, showing as
    // many rows as DropDownRows, 8 by default.
    QCOMPARE(g->viewport()->findChild<QToolButton*>() != nullptr, button);
    auto* combo = g->viewport()->findChild<QComboBox*>();
    QCOMPARE(combo != nullptr, pickList);
    if (combo) {
        QCOMPARE(combo->count(), 2);
        QCOMPARE(combo->maxVisibleItems(), 8);
    }
}

void TstMyStringGrid::ellipsisReportsItsCellWithTheTextInIt()
{
    TMyStringGrid* g = w->grid;
    g->OnGetEditStyle = [](int, int, int& s) { s = TMyStringGrid::esEllipsis; };
    QString seen;
    QPoint cell;
    g->OnEditButtonClick = [&](int col, int row) {
        cell = {col, row};
        // The cell is read inside the hook, so seen proves the editor's text was stored before the
        // click was reported.
        seen = g->Cells(col, row);
    };
    g->setFocus();
    QVERIFY(g->FocusCell(1, 2));
    QLineEdit* editor = openEditor(g);
    QVERIFY(editor);
    editor->setText(QStringLiteral("螺栓"));
    QTest::mouseClick(g->viewport()->findChild<QToolButton*>(), Qt::LeftButton);
    QCOMPARE(cell, QPoint(1, 2));
    QCOMPARE(seen, QStringLiteral("螺栓"));
    // The button click also ends editing.
    QVERIFY(!g->IsEditing());
}

void TstMyStringGrid::buttonWidthAndDropDownRowsReachAnOpenEditor()
{
    TMyStringGrid* g = w->grid;
    int style = TMyStringGrid::esEllipsis;
    g->OnGetEditStyle = [&style](int, int, int& s) { s = style; };
    g->setFocus();
    QVERIFY(g->FocusCell(1, 1));
    QVERIFY(openEditor(g));
    // A width change reaches the button of an editor already open.
    g->SetButtonWidth(31);
    QCOMPARE(g->viewport()->findChild<QToolButton*>()->width(), 31);
    // Closes the ellipsis editor so the next F2 opens a fresh one with the pick-list style.
    g->EndEdit();

    style = TMyStringGrid::esPickList;
    g->SetDropDownRows(0);  // 0 leaves the editor's own default
    QTest::keyClick(g, Qt::Key_F2);
    auto* combo = g->viewport()->findChild<QComboBox*>();
    QVERIFY(combo);
    const int own = combo->maxVisibleItems();
    // Setting 0 again while the combo is open leaves its own default untouched.
    g->SetDropDownRows(0);
    QCOMPARE(combo->maxVisibleItems(), own);
    // A positive value reaches the open combo at once.
    g->SetDropDownRows(3);
    QCOMPARE(combo->maxVisibleItems(), 3);
}

void TstMyStringGrid::hookRunsBeforeEveryMove_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("toCol");
    QTest::addColumn<int>("toRow");
    QTest::newRow("tab") << "tab" << 3 << 2;
    QTest::newRow("down arrow") << "down" << 2 << 3;
    QTest::newRow("mouse") << "mouse" << 1 << 4;
    QTest::newRow("code") << "code" << 3 << 4;
}

// The edited text is in its cell when the hook runs, and the current cell is still the old one.
void TstMyStringGrid::hookRunsBeforeEveryMove()
{
    QFETCH(QString, how);
    QFETCH(int, toCol);
    QFETCH(int, toRow);
    TMyStringGrid* g = w->grid;
    g->setFocus();
    QVERIFY(g->FocusCell(2, 2));
    w->moves.clear();
    QLineEdit* editor = openEditor(g);
    QVERIFY(editor);
    editor->setText(QStringLiteral("12.346"));
    // Four ways to leave (2,2): Tab goes to (3,2), Down to (2,3), a click lands on (1,4), and
    // FocusCell from code jumps to (3,4).
    if (how == u"tab") {
        QTest::keyClick(editor, Qt::Key_Tab);
    } else if (how == u"down") {
        QTest::keyClick(editor, Qt::Key_Down);
    } else if (how == u"mouse") {
        // Model indexes are one less than grid coordinates in both directions, so grid cell (1,4)
        // is model row 3, column 0.
        const QRect r = g->visualRect(g->model()->index(toRow - 1, toCol - 1));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
    } else {
        QVERIFY(g->FocusCell(toCol, toRow));
    }
    // QTRY_ waits, since a click or key may complete its move only after queued events run.
    QTRY_COMPARE(g->Col(), toCol);
    QCOMPARE(g->Row(), toRow);
    // One entry shows the hook ran once for the move and not again when the editor closed.
    QCOMPARE(w->moves.size(), 1);
    const Move m = w->moves.first();
    QCOMPARE(QPoint(m.fromCol, m.fromRow), QPoint(2, 2));
    QCOMPARE(QPoint(m.toCol, m.toRow), QPoint(toCol, toRow));
    QCOMPARE(m.leftText, QStringLiteral("12.346"));
    QCOMPARE(g->Cells(2, 2), QStringLiteral("12.346"));
}

void TstMyStringGrid::refusedMoveStays()
{
    TMyStringGrid* g = w->grid;
    QVERIFY(g->FocusCell(1, 1));
    w->refuseCol = 2;
    w->refuseRow = 1;
    // A refused move returns false and leaves the current cell where it was.
    QVERIFY(!g->FocusCell(2, 1));
    QCOMPARE(QPoint(g->Col(), g->Row()), QPoint(1, 1));
    QVERIFY(!g->FocusCell(0, 1));  // the fixed column is never current
    // Row 5 is past the last row index, 4.
    QVERIFY(!g->FocusCell(1, 5));
}

void TstMyStringGrid::enterGoesToTheOwnerNotTheDialog()
{
    TMyStringGrid* g = w->grid;
    int enters = 0;
    g->OnEnterKey = [&] { ++enters; };
    bool accepted = false;
    connect(w.get(), &QDialog::accepted, this, [&] { accepted = true; });
    g->setFocus();
    QVERIFY(g->FocusCell(1, 1));
    // Return and keypad Enter both reach OnEnterKey.
    QTest::keyClick(g, Qt::Key_Return);
    QTest::keyClick(g, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(enters, 2);
    // The grid consumes Enter, so the dialog's default button never fires and the dialog stays
    // open.
    QVERIFY(!accepted);
    QVERIFY(w->isVisible());
}

void TstMyStringGrid::enterWhileEditingClosesTheEditorFirst()
{
    TMyStringGrid* g = w->grid;
    QString seen;
    bool editing = true;
    g->OnEnterKey = [&] {
        seen = g->Cells(g->Col(), g->Row());
        editing = g->IsEditing();
        g->SelectNextCell();
    };
    g->setFocus();
    QVERIFY(g->FocusCell(3, 1));
    QLineEdit* editor = openEditor(g);
    QVERIFY(editor);
    editor->setText(QStringLiteral("备注"));
    // Return goes to the open editor; the grid stores the text and closes the editor before
    // calling OnEnterKey.
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(seen, QStringLiteral("备注"));
    // editing was read inside the hook, so the editor was already closed when the hook ran.
    QVERIFY(!editing);
    // From the last column the next cell is the next row's first.
    QCOMPARE(QPoint(g->Col(), g->Row()), QPoint(1, 2));
    // After the editor closes, focus is back on the grid itself.
    QVERIFY(g->hasFocus());
}

void TstMyStringGrid::focusInAndOutOfTheGridOnly()
{
    TMyStringGrid* g = w->grid;
    QStringList events;
    g->OnEnter = [&] { events << QStringLiteral("enter"); };
    g->OnExit = [&] { events << QStringLiteral("exit"); };
    w->edit->setFocus();
    // Focus goes to the sibling edit first and only then is the log cleared, so events from the
    // starting focus don't count.
    QTRY_VERIFY(w->edit->hasFocus());
    events.clear();

    g->setFocus();
    QTRY_COMPARE(events, QStringList{"enter"});
    QVERIFY(g->FocusCell(1, 1));
    QVERIFY(openEditor(g));  // the cell editor is part of the grid
    QCOMPARE(events, QStringList{"enter"});

    // A modal dialog over the window takes the focus away and gives it back: no exit, no enter.
    QDialog dialog(w.get());
    auto* inner = new QLineEdit(&dialog);
    bool innerHadFocus = false;
    // Runs once the modal dialog is up: activates it, focuses its own edit, waits for that focus
    // and accepts, which ends exec.
    zn::test::whenModal<QDialog>([inner, &innerHadFocus](QDialog* d) {
        d->activateWindow();
        inner->setFocus();
        innerHadFocus = QTest::qWaitFor([inner] { return inner->hasFocus(); });
        d->accept();
    });
    dialog.exec();
    QVERIFY(innerHadFocus);
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    // Coming back to the window gives focus back to the grid without a second OnEnter.
    QCOMPARE(events, QStringList{"enter"});

    w->edit->setFocus();
    // Only a move to another widget of the same window reports exit.
    QTRY_COMPARE(events, (QStringList{"enter", "exit"}));
}

void TstMyStringGrid::noEditingWithoutGoEditing()
{
    TMyStringGrid* g = w->grid;
    // With editing off, F2 and typed keys open no editor and change no cell.
    g->SetEditing(false);
    g->setFocus();
    QVERIFY(g->FocusCell(1, 1));
    QTest::keyClick(g, Qt::Key_F2);
    QTest::keyClicks(g, QStringLiteral("abc"));
    QVERIFY(!g->IsEditing());
    QCOMPARE(g->Cells(1, 1), QString());
    g->SetEditing(true);
    // Once editing is on, a printable key opens the editor and its 'a' becomes the first character
    // of the text.
    QTest::keyClick(g, Qt::Key_A);
    QVERIFY(g->IsEditing());
    // The editor now has focus, so the rest of the text is typed there.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("bc"));
    // EndEdit returns true when it closed an editor, and the editor's text is then in the cell.
    QVERIFY(g->EndEdit());
    QCOMPARE(g->Cells(1, 1), QStringLiteral("abc"));
}

void TstMyStringGrid::cellsAreDrawnWhiteAndAligned_data()
{
    QTest::addColumn<int>("alignment");
    QTest::newRow("left") << int(Qt::AlignLeft);
    QTest::newRow("right") << int(Qt::AlignRight);
    QTest::newRow("centre") << int(Qt::AlignHCenter);
}

// Where the ink of a data cell's text lies: 2 pixels from the edge it is aligned to.
void TstMyStringGrid::cellsAreDrawnWhiteAndAligned()
{
    QFETCH(int, alignment);
    TMyStringGrid* g = w->grid;
    g->SetColWidths(2, 160);
    g->SetColAlignment(2, Qt::Alignment(alignment));
    g->SetCells(2, 2, QStringLiteral("WWW"));
    // Without a selection the cell is painted in its normal colours rather than as highlighted.
    g->clearSelection();
    // Model index (1,1) is grid cell (2,2), the cell that holds "WWW".
    const QRect cell = g->visualRect(g->model()->index(1, 1));
    const QImage image = g->viewport()->grab(cell).toImage();
    // Halfway across the top pixel row there is only background, which must be white.
    QCOMPARE(image.pixelColor(image.width() / 2, 1), QColor(Qt::white));
    int first = -1;
    int last = -1;
    // The last pixel row and column are the grid's lines.
    for (int x = 0; x < image.width() - 1; ++x)
        for (int y = 0; y < image.height() - 1; ++y)
            if (image.pixelColor(x, y).lightness() < 100) {
                if (first < 0)
                    first = x;
                last = x;
            }
    QVERIFY2(first >= 0, "no text drawn");
    const int width = image.width();
    // For an image 160 pixels wide: left text must start at 2 to 4, right text must end at 153 to
    // 156, and centred text with first 60 and last 98 has margins 60 and 160 - 2 - 98 = 60.
    if (alignment == Qt::AlignLeft)
        QVERIFY2(first >= 2 && first <= 4, qPrintable(QString::number(first)));
    else if (alignment == Qt::AlignRight)
        QVERIFY2(last <= width - 4 && last >= width - 7, qPrintable(QString::number(last)));
    else
        QVERIFY2(qAbs(first - (width - 2 - last)) <= 3,
                 qPrintable(QStringLiteral("%1 %2").arg(first).arg(last)));
}

QTEST_MAIN(TstMyStringGrid)
#include "tst_mystringgrid.moc"
