/*
 * Checks that TrimFormTexts, ClearFormTexts and SetFormReadOnly reach every editor in a form. That
 * includes editors nested in a group box and a component whose property names differ only in case.
 * Captions, buttons, check boxes and the spin box value must stay as they were, and a null form
 * must be ignored.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTextEdit>

#include "shared/widgets/formhelpers.h"

// A component whose property names differ from Qt's only in case.
class OddCase : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Text MEMBER m_text USER true)
    Q_PROPERTY(bool READONLY MEMBER m_readOnly)
public:
    using QObject::QObject;
    // Both fields start with values the helpers must change, reachable only through the properties
    // named Text and READONLY.
    QString m_text = QStringLiteral(" odd ");
    bool m_readOnly = false;
};

class Form : public QWidget {
public:
    Form()
    {
        // The group box caption is padded too, but it is not an editor.
        auto* group = new QGroupBox(QStringLiteral(" 客户 "), this);
        edit = new QLineEdit(QStringLiteral("  张三 "), this);
        // Nested in the group box, so only a helper that walks children recursively reaches it.
        nested = new QLineEdit(QStringLiteral("\t电话 "), group);
        label = new QLabel(QStringLiteral(" 名称： "), this);
        button = new QPushButton(QStringLiteral(" 保存 "), this);
        memo = new QTextEdit(this);
        spin = new QSpinBox(this);
        spin->setValue(5);
        combo = new QComboBox(group);
        combo->setEditable(true);
        combo->setEditText(QStringLiteral(" 件 "));
        check = new QCheckBox(QStringLiteral(" 审核 "), this);
        odd = new OddCase(this);
    }
    QLineEdit* edit;
    QLineEdit* nested;
    QLabel* label;
    QPushButton* button;
    QTextEdit* memo;
    QSpinBox* spin;
    QComboBox* combo;
    QCheckBox* check;
    OddCase* odd;
};

class TstFormHelpers : public QObject {
    Q_OBJECT
private slots:
    void trimTouchesEditorsOnly();
    void clearTouchesEditorsOnly();
    void readOnlyEverywhere();
    void nullFormIsIgnored();

private:
    // Shared by the trim and clear tests: non-editor texts keep their padding, and the spin box
    // stays at 5.
    static void checkCaptionsKept(const Form& f)
    {
        QCOMPARE(f.label->text(), QStringLiteral(" 名称： "));
        QCOMPARE(f.button->text(), QStringLiteral(" 保存 "));
        QCOMPARE(f.check->text(), QStringLiteral(" 审核 "));
        QCOMPARE(f.spin->value(), 5);
        QCOMPARE(f.spin->text(), QStringLiteral("5"));
    }
};

void TstFormHelpers::trimTouchesEditorsOnly()
{
    Form f;
    TrimFormTexts(&f);
    QCOMPARE(f.edit->text(), QStringLiteral("张三"));
    QCOMPARE(f.nested->text(), QStringLiteral("电话"));
    QCOMPARE(f.combo->currentText(), QStringLiteral("件"));
    QCOMPARE(f.odd->m_text, QStringLiteral("odd"));
    checkCaptionsKept(f);
}

void TstFormHelpers::clearTouchesEditorsOnly()
{
    Form f;
    ClearFormTexts(&f);
    QVERIFY(f.edit->text().isEmpty());
    QVERIFY(f.nested->text().isEmpty());
    QVERIFY(f.combo->currentText().isEmpty());
    QVERIFY(f.odd->m_text.isEmpty());
    checkCaptionsKept(f);
}

void TstFormHelpers::readOnlyEverywhere()
{
    Form f;
    SetFormReadOnly(&f);
    QVERIFY(f.edit->isReadOnly());
    QVERIFY(f.nested->isReadOnly());
    QVERIFY(f.memo->isReadOnly());
    QVERIFY(f.spin->isReadOnly());
    QVERIFY(f.odd->m_readOnly);
}

void TstFormHelpers::nullFormIsIgnored()
{
    // Passes if none of the three calls crashes.
    TrimFormTexts(nullptr);
    ClearFormTexts(nullptr);
    SetFormReadOnly(nullptr);
}

QTEST_MAIN(TstFormHelpers)
#include "tst_formhelpers.moc"
