#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include "client/core/basefrm.h"
#include "client/core/pagehost.h"
#include "shared/inicaozuo.h"

using namespace zn::client;

namespace {

// Keeps the tab operations in the order they were called.
class RecordingHost : public TPageHost {
public:
    void tsAdd(const QString& vName, const QString& tsCaption) override
    {
        calls << QStringLiteral("add %1 %2").arg(vName, tsCaption);
    }
    void TsActive(const QString& Name) override { calls << QStringLiteral("active ") + Name; }
    void TsFree(const QString& TsName) override { calls << QStringLiteral("free ") + TsName; }
    QStringList calls;
};

class ListPage : public TFrmBase {
public:
    void ChuShiZhi() override
    {
        sName = QStringLiteral("shdgl");
        setWindowTitle(QStringLiteral("送货单据管理"));
    }
};

class SizedDialog : public TFrmBase {
public:
    explicit SizedDialog(const QString& iniFile, bool sizeable)
    {
        sName = QStringLiteral("FrmTest");
        fIniFile = iniFile;
        if (sizeable)
            resize(300, 200);
        else
            setFixedSize(300, 200);
    }
};

}  // namespace

class TstBaseFrm : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void childPagesOfOneClassGetTheirOwnTabs();
    void childPageActivationAndCloseReachTheHost();
    void childPageWithoutHost();
    void hiddenChildPageClosesItsTab();
    void sizeableDialogKeepsItsSize();
    void fixedDialogKeepsNoSize();
    void maximisedDialogDoesNotWriteItsSize();
    void openFormsInCreationOrder();

private:
    RecordingHost host;
    std::unique_ptr<QTemporaryDir> dir;
    QString ini;
};

void TstBaseFrm::init()
{
    host.calls.clear();
    TFrmBase::SetPageHost(&host);
    dir = std::make_unique<QTemporaryDir>();
    ini = dir->filePath(QStringLiteral("Set.Ini"));
}

void TstBaseFrm::cleanup()
{
    TFrmBase::SetPageHost(nullptr);
    dir.reset();
}

void TstBaseFrm::childPagesOfOneClassGetTheirOwnTabs()
{
    ListPage a;
    ListPage b;
    for (ListPage* p : {&a, &b}) {
        p->fIsShowModal = false;
        p->ChuShiZhi();
        p->SetChildPage();
        p->setAttribute(Qt::WA_DeleteOnClose, false);  // on the stack here
        p->show();
    }
    QVERIFY(a.TabSheetName.startsWith(QStringLiteral("_shdgl")));
    QCOMPARE(a.TabSheetName, QStringLiteral("_shdgl") + QString::number(a.Handle()));
    QCOMPARE(b.TabSheetName, QStringLiteral("_shdgl") + QString::number(b.Handle()));
    QVERIFY(a.TabSheetName != b.TabSheetName);
    QCOMPARE(host.calls, (QStringList{QStringLiteral("add %1 送货单据管理").arg(a.TabSheetName),
                                      QStringLiteral("add %1 送货单据管理").arg(b.TabSheetName)}));

    // Shown again by the page area: still one tab.
    a.hide();
    a.show();
    QCOMPARE(host.calls.size(), 2);
}

void TstBaseFrm::childPageActivationAndCloseReachTheHost()
{
    QPointer<ListPage> page = new ListPage;
    page->ChuShiZhi();
    page->SetChildPage();
    page->show();
    const QString name = page->TabSheetName;
    page->FormActivate();
    page->close();
    QCOMPARE(host.calls,
             (QStringList{QStringLiteral("add %1 送货单据管理").arg(name),
                          QStringLiteral("active ") + name, QStringLiteral("free ") + name}));
    QVERIFY(!TFrmBase::OpenForms().contains(page.data()));
    QTRY_VERIFY(page.isNull());  // freed on close
}

void TstBaseFrm::childPageWithoutHost()
{
    TFrmBase::SetPageHost(nullptr);
    QPointer<ListPage> page = new ListPage;
    page->ChuShiZhi();
    page->SetChildPage();
    page->show();
    page->FormActivate();
    page->close();
    QTRY_VERIFY(page.isNull());
    QVERIFY(host.calls.isEmpty());
}

void TstBaseFrm::hiddenChildPageClosesItsTab()
{
    QPointer<ListPage> page = new ListPage;
    page->ChuShiZhi();
    page->SetChildPage();
    page->show();
    page->hide();  // not the current page of a stacked page area
    page->close();
    QCOMPARE(host.calls.last(), QStringLiteral("free ") + page->TabSheetName);
    QTRY_VERIFY(page.isNull());
}

void TstBaseFrm::sizeableDialogKeepsItsSize()
{
    WriteIniInteger(QStringLiteral("FormWidth"), QStringLiteral("FrmTest"), 420, ini);
    WriteIniInteger(QStringLiteral("FormHeight"), QStringLiteral("FrmTest"), 310, ini);
    {
        SizedDialog d(ini, true);
        QVERIFY(d.IsSizeable());
        d.show();
        QCOMPARE(d.size(), QSize(420, 310));
        d.resize(500, 350);
        d.accept();
        QVERIFY(!d.isVisible());  // a dialog is hidden, not freed
    }
    QCOMPARE(ReadIniInteger(QStringLiteral("FormWidth"), QStringLiteral("FrmTest"), ini, 0), 500);
    QCOMPARE(ReadIniInteger(QStringLiteral("FormHeight"), QStringLiteral("FrmTest"), ini, 0), 350);
    QVERIFY(host.calls.isEmpty());
}

void TstBaseFrm::fixedDialogKeepsNoSize()
{
    WriteIniInteger(QStringLiteral("FormWidth"), QStringLiteral("FrmTest"), 420, ini);
    SizedDialog d(ini, false);
    QVERIFY(!d.IsSizeable());
    d.show();
    QCOMPARE(d.size(), QSize(300, 200));
    d.reject();
    QCOMPARE(ReadIniInteger(QStringLiteral("FormWidth"), QStringLiteral("FrmTest"), ini, 0), 420);
    QCOMPARE(ReadIniInteger(QStringLiteral("FormHeight"), QStringLiteral("FrmTest"), ini, 0), 0);
}

void TstBaseFrm::maximisedDialogDoesNotWriteItsSize()
{
    SizedDialog d(ini, true);
    d.showMaximized();
    d.close();
    QCOMPARE(ReadIniInteger(QStringLiteral("FormWidth"), QStringLiteral("FrmTest"), ini, 0), 0);
}

void TstBaseFrm::openFormsInCreationOrder()
{
    const qsizetype before = TFrmBase::OpenForms().size();
    auto first = std::make_unique<ListPage>();
    auto second = std::make_unique<ListPage>();
    auto third = std::make_unique<ListPage>();
    QList<TFrmBase*> open = TFrmBase::OpenForms().mid(before);
    QCOMPARE(open, (QList<TFrmBase*>{first.get(), second.get(), third.get()}));
    second.reset();
    open = TFrmBase::OpenForms().mid(before);
    QCOMPARE(open, (QList<TFrmBase*>{first.get(), third.get()}));
    QVERIFY(first->Handle() != third->Handle());
}

QTEST_MAIN(TstBaseFrm)
#include "tst_basefrm.moc"
