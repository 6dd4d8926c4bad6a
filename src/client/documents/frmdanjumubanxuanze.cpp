/*
 * Lets the user pick a print template of the kind MuBanLeiXin and a printer, then closes with the
 * choice. The caller sets MuBanLeiXin, runs the dialog and reads XuanZeJieGuo, MuBanMin and
 * MubanFileName. FirstLoad fills the template list and the printer box, preselecting the last
 * stored template and printer. Choose validates the selection, stores both settings and accepts;
 * cancelling clears the file name and rejects.
 */
#include "client/documents/frmdanjumubanxuanze.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "client/documents/printtemplates.h"
#include "shared/widgets/my_dlgbox.h"

namespace zn::client {

namespace {

// One printer key serves all template kinds, while the template key is per kind (MuBanLeiXin +
// "LastTemp").
const QString kLastPrinterKey = QStringLiteral("Cbb1Text");

// The information box, with its icon, under the caption every box has; through the tests' box
// hook when one is set.
void ShowTip(const QString& text)
{
    // setBoxHandler returns the handler it replaces, so setting null and restoring at once reads
    // the hook without changing it.
    const BoxHandler handler = setBoxHandler(nullptr);
    setBoxHandler(handler);
    if (handler) {
        handler(BoxKind::Info, QStringLiteral("友情提示："), text);
        return;
    }
    QMessageBox box(QMessageBox::Information, QStringLiteral("友情提示："), text, QMessageBox::Ok);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
}

}  // namespace

TfrmDanJuMuBanXuanZe::TfrmDanJuMuBanXuanZe(TDm1& dm, QWidget* parent) : TFrmBase(dm, parent)
{
    setWindowTitle(QStringLiteral("请选择打印模板"));
    lblPrinter = new QLabel(QStringLiteral("打印机"), this);
    lblPrinter->setStyleSheet(QStringLiteral("color: red;"));
    Cbb1 = new QComboBox(this);
    Cbb1->setObjectName(QStringLiteral("Cbb1"));
    lst1 = new QListWidget(this);
    lst1->setObjectName(QStringLiteral("lst1"));
    btn1 = new QPushButton(QStringLiteral("打印"), this);
    btn3 = new QPushButton(QStringLiteral("预览"), this);
    btn2 = new QPushButton(QStringLiteral("取消"), this);
    // Enter previews, as a double-click on a template does.
    btn3->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btn1);
    buttons->addWidget(btn3);
    buttons->addWidget(btn2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblPrinter);
    layout->addWidget(Cbb1);
    layout->addWidget(new QLabel(QStringLiteral("模板"), this));
    layout->addWidget(lst1, 1);
    layout->addLayout(buttons);
    setFixedSize(380, 420);

    connect(btn1, &QPushButton::clicked, this, [this] { Choose(MbXzDy); });
    connect(btn3, &QPushButton::clicked, this, [this] { Choose(MbXzYl); });
    connect(btn2, &QPushButton::clicked, this, &TfrmDanJuMuBanXuanZe::btn2Click);
    connect(lst1, &QListWidget::itemDoubleClicked, this, [this] { Choose(MbXzYl); });
}

void TfrmDanJuMuBanXuanZe::ChuShiZhi()
{
    sName = QStringLiteral("frmDanJuMuBanXuanZe");
}

bool TfrmDanJuMuBanXuanZe::FirstLoad()
{
    const QStringList names = ListTemplates(MuBanLeiXin);
    if (names.isEmpty()) {
        ShowInfo(QStringLiteral("没有可用的模板，请检查软件是否被非法更改"));
        return false;
    }
    lst1->addItems(names);
    const QString last = ReadSetting(MuBanLeiXin + QStringLiteral("LastTemp"), QString());
    const QList<QListWidgetItem*> found = lst1->findItems(last, Qt::MatchExactly);
    // When the last template is gone, the first one is preselected.
    lst1->setCurrentItem(found.isEmpty() ? lst1->item(0) : found.first());

    Cbb1->addItems(PrinterNames());
    int printer = Cbb1->findText(ReadSetting(kLastPrinterKey, QString()));
    // Falls back to the program's current printer, then to the first entry.
    if (printer < 0)
        printer = Cbb1->findText(CurrentPrinterName());
    Cbb1->setCurrentIndex(printer < 0 ? 0 : printer);
    lst1->setFocus();
    return true;
}

void TfrmDanJuMuBanXuanZe::Choose(TMuBanXuanZeJieGuo result)
{
    const QListWidgetItem* item = lst1->currentItem();
    // An item can be current without being selected, and that counts as no choice.
    if (item == nullptr || !item->isSelected()) {
        ShowTip(QStringLiteral("请选择一个模板"));
        return;
    }
    const QString printer = Cbb1->currentText();
    if (printer.isEmpty()) {
        ShowInfo(QStringLiteral("请选择打印机!"));
        return;
    }
    // Assigning through the returned reference makes this printer the program's current one.
    CurrentPrinterName() = printer;
    // For preview the name is trimmed; for printing it is kept as listed, and that form is what
    // gets stored.
    const QString name = result == MbXzYl ? item->text().trimmed() : item->text();
    WriteSetting(kLastPrinterKey, printer);
    WriteSetting(MuBanLeiXin + QStringLiteral("LastTemp"), name);
    MuBanMin = name;
    MubanFileName = TemplateFile(MuBanLeiXin, name);
    XuanZeJieGuo = result;
    accept();
}

void TfrmDanJuMuBanXuanZe::btn2Click()
{
    MubanFileName.clear();
    XuanZeJieGuo = MbXzQx;
    reject();
}

}  // namespace zn::client
