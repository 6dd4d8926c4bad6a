/*
 * Runs the account-set choice dialog. ChuShiZhi stores the ini and config paths, registers the
 * grid's column layout and shows either the local management buttons or the server-side note.
 * FirstLoad records whether a saved layout file exists, loads the layouts and returns the result
 * of FillList. FillList fetches the list as XML into Cds1, deletes local data folders that are no
 * longer listed, and reselects the account set entered last. EnterSelected sets ZtInfo() and
 * HadSelect. ExecuteCmd adds rows that arrive later with CmdZangTaoAdded.
 */
#include "client/core/frmzangtaoxuanze.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QVBoxLayout>

#include "client/core/clientcontext.h"
#include "client/core/lbzdsetpro.h"
#include "client/core/sujumukuai.h"
#include "platform/dataset/datapacket.h"
#include "platform/grid/plaindatagrid.h"
#include "shared/gonyoumukuai.h"
#include "shared/inicaozuo.h"
#include "shared/vkerror.h"
#include "shared/widgets/colsgrid.h"
#include "shared/widgets/my_dlgbox.h"

namespace zn::client {

namespace {

// One name serves as both the ini section and the key, when reading and when writing the account
// set entered last.
const QString kLastSection = QStringLiteral("LastZangTao");

QPushButton* AddButton(QVBoxLayout* column, const QString& name, const QString& caption)
{
    auto* btn = new QPushButton(caption);
    btn->setObjectName(name);
    // With autoDefault off, a focused button does not take Enter; only the button marked with
    // setDefault (btn1) answers it.
    btn->setAutoDefault(false);
    btn->setMinimumHeight(28);
    column->addWidget(btn);
    return btn;
}

// A folder name from the server becomes a folder under data/: one plain path component only.
bool IsPlainFolderName(const QString& name)
{
    // Refuses ".", ".." and any separator, so "../x" or "a\\b" fails and the folder stays one
    // level under the data path. Case and other characters are not checked.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

}  // namespace

TFrmZangTaoXuanZe::TFrmZangTaoXuanZe(TDm1& dm, QWidget* parent) : TFrmBase(dm, parent)
{
    setObjectName(QStringLiteral("FrmZangTaoXuanZe"));
    setWindowTitle(QStringLiteral("账套选择"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    BuildControls();
}

TFrmZangTaoXuanZe::~TFrmZangTaoXuanZe() = default;

void TFrmZangTaoXuanZe::BuildControls()
{
    DbGrd1 = new zn::grid::PlainDataGrid;
    DbGrd1->setObjectName(QStringLiteral("DbGrd1"));
    auto* buttons = new QVBoxLayout;
    btn1 = AddButton(buttons, QStringLiteral("btn1"), QStringLiteral("进入当前账套"));
    btn2 = AddButton(buttons, QStringLiteral("btn2"), QStringLiteral("建立新的账套"));
    btn3 = AddButton(buttons, QStringLiteral("btn3"), QStringLiteral("删除所选账套"));
    btn4 = AddButton(buttons, QStringLiteral("btn4"), QStringLiteral("修改管理密码"));
    btn5 = AddButton(buttons, QStringLiteral("btn5"), QStringLiteral("关闭"));
    buttons->addStretch();
    btn1->setDefault(true);

    auto* top = new QHBoxLayout;
    top->addWidget(DbGrd1, 1);
    top->addLayout(buttons);
    lblServerSide =
        new QLabel(QStringLiteral("出于安全性考虑，网络版对账套的管理需要在服务端进行。"));
    lblServerSide->setObjectName(QStringLiteral("lblServerSide"));
    lblServerSide->setStyleSheet(QStringLiteral("color: red;"));
    // Stays hidden until ChuShiZhi shows it for the network edition.
    lblServerSide->hide();
    auto* main = new QVBoxLayout(this);
    main->addLayout(top, 1);
    main->addWidget(lblServerSide);
    setFixedSize(680, 340);

    // Only a successful EnterSelected closes the dialog with accept. After a refusal the dialog
    // stays open for another choice.
    connect(btn1, &QPushButton::clicked, this, [this] {
        if (EnterSelected())
            accept();
    });
    // Closing rejects the dialog, so HadSelect stays false.
    connect(btn5, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmZangTaoXuanZe::ChuShiZhi()
{
    sName = QStringLiteral("ztxzSname");
    fIniFile = AppInfo().IniFile;
    fConfigPath = AppInfo().SetPath;
    // LayoutFile() puts sName and fConfigPath together with the same "dg1.db" suffix passed here,
    // so both must be set before FirstLoad runs.
    AddGridLayout(fCols, *DbGrd1, ZangTaoLbzdSetPro, QStringLiteral("dg1.db"));
    // Creating and deleting account sets and their administration password are the server
    // console's business in the network edition.
    const bool local = !Dm().IsWangLuo;
    btn2->setVisible(local);
    btn3->setVisible(local);
    btn4->setVisible(local);
    lblServerSide->setVisible(!local);
}

QString TFrmZangTaoXuanZe::LayoutFile() const
{
    // Plain concatenation, so fConfigPath must end with a separator, e.g. "set/" + "ztxzSname" +
    // "dg1.db".
    return fConfigPath + sName + QStringLiteral("dg1.db");
}

void TFrmZangTaoXuanZe::OnShown()
{
    // Centres the dialog on the primary screen's available area. With no primary screen the
    // position is left as it is.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

bool TFrmZangTaoXuanZe::FirstLoad()
{
    // Checked before LoadGridLayouts runs, so FillList knows whether the user had a saved layout.
    fHadLayoutFile = QFileInfo::exists(LayoutFile());
    LoadGridLayouts();
    return FillList();
}

bool TFrmZangTaoXuanZe::FillList()
{
    // The busy scope lasts for the whole fetch, and its hint text goes to the data module.
    const BusyScope busy = Busy();
    QString xml;
    if (!Dm().dmGetZtList(xml, busy.TiShi())) {
        ShowInfo(QStringLiteral("取得账套列表失败!"));
        return false;
    }
    // Folders are cleaned only when the packet parsed, so a packet that fails to parse never leads
    // to deletions.
    if (zn::data::fromXmlPacket(xml, Cds1))
        CleanLocalFolders();
    // The grid is bound even when parsing failed.
    DbGrd1->setDataSet(&Cds1);
    // Until the user has arranged the columns, they fit what they show.
    if (!fHadLayoutFile)
        DbGrd1->fitColumnsToContents();
    SelectLastZangTao();
    return true;
}

void TFrmZangTaoXuanZe::CleanLocalFolders()
{
    QSet<QString> listed;
    const int col = Cds1.fieldIndex(QStringLiteral("ZTDIR"));
    for (int r = 0; col >= 0 && r < Cds1.rowCount(); ++r)
        listed.insert(Cds1.value(r, col).toString().toLower());
    QStringList folders;
    ListSubFolders(AppInfo().DataPath, folders);
    for (const QString& folder : folders) {
        // Only the last path component of each subfolder is compared with the listed names.
        if (listed.contains(QFileInfo(folder).fileName().toLower()))
            continue;
        try {
            DeleteFolder(folder);
        } catch (const VkError&) {
            // A folder that cannot go now is tried again at the next start.
        }
    }
}

void TFrmZangTaoXuanZe::SelectLastZangTao()
{
    // An empty stored name skips the loop and leaves the grid's current row unchanged.
    const QString last = ReadIniString(kLastSection, kLastSection, AppInfo().IniFile, QString());
    const int col = Cds1.fieldIndex(QStringLiteral("ztm"));
    for (int r = 0; !last.isEmpty() && col >= 0 && r < Cds1.rowCount(); ++r) {
        // Compares account-set names case-insensitively; the first match becomes the current row.
        if (Cds1.value(r, col).toString().compare(last, Qt::CaseInsensitive) == 0) {
            DbGrd1->setCurrentRow(r);
            return;
        }
    }
}

QString TFrmZangTaoXuanZe::ColumnText(const char* field) const
{
    const int col = Cds1.fieldIndex(QLatin1String(field));
    // Reads the grid's current row. A field that is not found gives an empty string.
    return col < 0 ? QString() : Cds1.value(DbGrd1->currentRow(), col).toString();
}

bool TFrmZangTaoXuanZe::EnterSelected()
{
    // Guards the ColumnText calls below, which read the current row.
    if (Cds1.isEmpty() || DbGrd1->currentRow() < 0) {
        ShowInfo(QStringLiteral("没有登录的账套"));
        return false;
    }
    const QString name = ColumnText("ztm");
    const QString dir = ColumnText("ZtDir");
    // For example, DataPath "data/" and folder "zt01" give "data/zt01/".
    const QString local = AppInfo().DataPath + dir + QLatin1Char('/');
    // A name that is not plain is refused before any folder is made. An existing folder is reused;
    // otherwise mkdir creates this one level only.
    if (!IsPlainFolderName(dir) || (!QFileInfo(local).isDir() && !QDir().mkdir(local))) {
        ShowInfo(QStringLiteral("写入文件失败，请查看软件是否具有当前目录读写权限！"));
        return false;
    }
    // The account set's own settings file is Set.Ini inside its local folder. Its name is then
    // stored in the program ini for SelectLastZangTao at the next start.
    ZtInfo() = TZtInfo{name, local, dir, local + QStringLiteral("Set.Ini")};
    WriteIniString(kLastSection, kLastSection, name, AppInfo().IniFile);
    HadSelect = true;
    return true;
}

void TFrmZangTaoXuanZe::ExecuteCmd(const TCommandInfo& Cmd)
{
    // Every other command is ignored.
    if (Cmd.MessageID != CmdZangTaoAdded)
        return;
    zn::data::MemDataSet added;
    try {
        // Par1 carries an XML packet. A packet that does not parse, or a WireError, is dropped
        // without notice.
        if (!zn::data::fromXmlPacket(Cmd.Par1.toString(), added))
            return;
    } catch (const zn::rpc::WireError&) {
        return;
    }
    // When the list was never filled, the new packet becomes the whole list.
    if (Cds1.fieldCount() == 0) {
        Cds1 = added;
        DbGrd1->refresh();
        return;
    }
    // Row by row, so that the account set the user has selected stays selected.
    for (int r = 0; r < added.rowCount(); ++r)
        DbGrd1->appendRowFrom(added, r);
}

}  // namespace zn::client
