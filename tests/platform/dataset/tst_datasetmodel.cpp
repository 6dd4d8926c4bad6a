/*
 * Qt Test suite for DataSetModel, which exposes a MemDataSet as a flat table model. Before each
 * test, init gives the fixture a fresh copy of the every-type sample, with AMT set to a
 * two-decimal display format. It then builds a new model, attaches a QAbstractItemModelTester that
 * checks model consistency throughout and reports through QtTest, and hands the data set to the
 * model. The tests cover shape, headers, display versus edit roles, alignment, check boxes,
 * editability, edits written through to the data set, row insertion and removal, and reset after
 * the data set changes outside the model.
 */
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include "packetsamples.h"
#include "platform/dataset/datasetmodel.h"

using namespace zn::data;

class TestDataSetModel : public QObject {
    Q_OBJECT

private:
    // Owned by the fixture and given to the model by pointer, so it must outlive m_model; tests
    // read it directly to see what the model wrote into it.
    MemDataSet m_ds;
    std::unique_ptr<DataSetModel> m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;

    // Looks the column up by field name, so the tests do not depend on the column order of the
    // sample.
    QModelIndex cell(int row, const char* field) const
    {
        return m_model->index(row, m_ds.fieldIndex(QString::fromUtf8(field)));
    }

private slots:
    void init()
    {
        m_ds = test::everyTypeSample();
        // With this format the display role rounds AMT to two places while the edit role keeps the
        // full Decimal, as displayAndEditRoles checks.
        m_ds.setDisplayFormat(m_ds.fieldIndex("AMT"), "0.00");
        m_model = std::make_unique<DataSetModel>();
        // Created before setDataSet so the tester is already watching when the data set is
        // attached.
        m_tester = std::make_unique<QAbstractItemModelTester>(
            m_model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        m_model->setDataSet(&m_ds);
    }

    void cleanup()
    {
        // Tester first, so it never holds a pointer to a model that is already gone.
        m_tester.reset();
        m_model.reset();
    }

    void shape()
    {
        QCOMPARE(m_model->rowCount(), m_ds.rowCount());
        QCOMPARE(m_model->columnCount(), m_ds.fieldCount());
        QCOMPARE(m_model->rowCount(m_model->index(0, 0)), 0);  // a table: no children
        // With no data set the model is empty, and data() on an index into it returns an invalid
        // QVariant.
        m_model->setDataSet(nullptr);
        QCOMPARE(m_model->rowCount(), 0);
        QCOMPARE(m_model->columnCount(), 0);
        QVERIFY(!m_model->data(m_model->index(0, 0)).isValid());
    }

    void headersUseCaptionsThenNames()
    {
        QSignalSpy spy(m_model.get(), &QAbstractItemModel::headerDataChanged);
        // An empty caption falls back to the field name, and columns past the end of the caption
        // list use their names as well; the change emits headerDataChanged once.
        m_model->setCaptions({QString::fromUtf8("名称"), QString()});
        QCOMPARE(spy.count(), 1);
        QCOMPARE(m_model->headerData(0, Qt::Horizontal).toString(), QString::fromUtf8("名称"));
        QCOMPARE(m_model->headerData(1, Qt::Horizontal).toString(), QString("NOTE"));
        QCOMPARE(m_model->headerData(2, Qt::Horizontal).toString(), QString("I2"));
        // Vertical headers are one-based row numbers, so section 0 shows 1; a section past the
        // last column gives an invalid QVariant.
        QCOMPARE(m_model->headerData(0, Qt::Vertical).toInt(), 1);
        QVERIFY(!m_model->headerData(99, Qt::Horizontal).isValid());
    }

    void displayAndEditRoles()
    {
        // The 0.00 format rounds 123456789012.3456 to 123456789012.35 for display, while EditRole
        // returns the Decimal with all four places.
        QCOMPARE(cell(0, "AMT").data().toString(), QString("123456789012.35"));
        QCOMPARE(cell(0, "AMT").data(Qt::EditRole).value<Decimal>().toString(),
                 QString("123456789012.3456"));
        QCOMPARE(cell(0, "D").data().toString(), QString("2024-02-29"));
        // NAME is null in row 1: the display role gives an empty string, but EditRole gives an
        // invalid QVariant, which keeps null distinct from empty text.
        QCOMPARE(cell(1, "NAME").data().toString(), QString());
        QVERIFY(!cell(1, "NAME").data(Qt::EditRole).isValid());
    }

    void alignment_data()
    {
        // One row per field type; alignment compares only the horizontal bits, so the vertical
        // part of TextAlignmentRole may be anything.
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("horizontal");
        QTest::newRow("string") << "NAME" << int(Qt::AlignLeft);
        QTest::newRow("int") << "I4" << int(Qt::AlignRight);
        QTest::newRow("double") << "R8" << int(Qt::AlignRight);
        QTest::newRow("decimal") << "AMT" << int(Qt::AlignRight);
        QTest::newRow("date") << "D" << int(Qt::AlignLeft);
    }

    void alignment()
    {
        QFETCH(QString, field);
        QFETCH(int, horizontal);
        // The field name arrives as a QString, while cell takes UTF-8 bytes.
        const auto a = cell(0, field.toUtf8().constData()).data(Qt::TextAlignmentRole).toInt();
        QCOMPARE(a & Qt::AlignHorizontal_Mask, horizontal);
    }

    void boolShowsACheckBox()
    {
        // Boolean fields answer CheckStateRole (row 0 true, row 2 false) and have no display text,
        // while other fields have no check state.
        QCOMPARE(cell(0, "B").data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(cell(2, "B").data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        QVERIFY(!cell(0, "B").data().isValid());
        QVERIFY(!cell(0, "NAME").data(Qt::CheckStateRole).isValid());
    }

    void readOnlyUnlessEditable()
    {
        // Read-only by default: the editable flag is missing and setData refuses the edit.
        QVERIFY(!(m_model->flags(cell(0, "NAME")) & Qt::ItemIsEditable));
        QVERIFY(!m_model->setData(cell(0, "NAME"), "x"));
        m_model->setEditable(true);
        QVERIFY(m_model->flags(cell(0, "NAME")) & Qt::ItemIsEditable);
        // In editable mode boolean cells are also user-checkable.
        QVERIFY(m_model->flags(cell(0, "B")) & Qt::ItemIsUserCheckable);
    }

    void editingConvertsAndSignals()
    {
        m_model->setEditable(true);
        QSignalSpy spy(m_model.get(), &QAbstractItemModel::dataChanged);
        // A string is converted into the Decimal field and then shown through the 0.00 format, so
        // 2.345 is read back as 2.35.
        QVERIFY(m_model->setData(cell(1, "AMT"), "2.345"));  // as a line edit hands it over
        QCOMPARE(m_ds.displayText(1, m_ds.fieldIndex("AMT")), QString("2.35"));
        QVERIFY(m_model->setData(cell(1, "B"), int(Qt::Checked), Qt::CheckStateRole));
        QCOMPARE(m_ds.value(1, m_ds.fieldIndex("B")), QVariant(true));
        // DisplayRole edits are refused and emit nothing, so the spy counts only the two accepted
        // edits.
        QVERIFY(!m_model->setData(cell(1, "NAME"), "x", Qt::DisplayRole));
        QCOMPARE(spy.count(), 2);
    }

    void insertAndRemoveRows()
    {
        const int before = m_ds.rowCount();
        // Two null rows go in at position 1, then rows 0 to 2 are removed, leaving before - 1; a
        // range past the end or a negative row fails.
        QVERIFY(m_model->insertRows(1, 2));
        QCOMPARE(m_ds.rowCount(), before + 2);
        QVERIFY(m_ds.isNull(1, 0));
        QVERIFY(m_model->removeRows(0, 3));
        QCOMPARE(m_ds.rowCount(), before - 1);
        QVERIFY(!m_model->removeRows(0, 99));
        QVERIFY(!m_model->insertRows(-1, 1));
    }

    void resetAfterChangesBehindTheModel()
    {
        // These changes bypass the model; reset() makes it read the row and field counts again,
        // and after clearFields it has no columns.
        m_ds.appendRow({"later"});
        m_model->reset();
        QCOMPARE(m_model->rowCount(), m_ds.rowCount());
        m_ds.clearFields();
        m_model->reset();
        QCOMPARE(m_model->columnCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestDataSetModel)
#include "tst_datasetmodel.moc"
