/*
 * Fills the process-wide application and settings records. ClientHomeFolder picks the home folder
 * and SetAppInfo derives every path from it, creates set/ and data/, and reads the server settings
 * from set/Set.Ini. GetXtsz queries the xtsz table through the data module and copies its first
 * row into XtszInfo() through ReadXtszRow, falling back to built-in defaults when no row comes
 * back. SetAppInfo has to run before ConnectionPassword, because that function reads the ini path
 * it stores.
 */
#include "client/core/appinfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QWidget>

#include "client/core/clientcontext.h"
#include "client/core/sujumukuai.h"
#include "platform/dataset/datapacket.h"
#include "shared/inicaozuo.h"
#include "shared/tuser.h"

namespace zn::client {

namespace {

QString WithSeparator(const QString& dir)
{
    // cleanPath drops a trailing slash except on a bare root, so C:/zn/ and C:/zn both become
    // C:/zn/, while / stays as it is.
    const QString clean = QDir::cleanPath(QDir(dir).absolutePath());
    return clean.endsWith(QLatin1Char('/')) ? clean : clean + QLatin1Char('/');
}

// What an empty xtsz table means.
void SetXtszDefaults(TXtszInfo& x)
{
    // Two decimals each for price, quantity and amount.
    x.DanJiaXiaoSu = 2;
    x.SuLiangXiaoSu = 2;
    x.JinEXiaoSu = 2;
    x.GonSiMin = QStringLiteral("Zelmor软件");
    // The maker publishes no address or contact line; the user fills them in the settings.
    x.GonSiDiZhi.clear();
    x.LianXiRen.clear();
    x.DianHua.clear();
    x.CuanZen.clear();
    x.YouBian.clear();
    x.WangZan.clear();
    x.YouJian.clear();
    x.ZiDonJiSangPin = true;
    x.ZiDonJiKeHu = true;
}

}  // namespace

QString ClientHomeFolder(const QString& homeOption)
{
    // A given option wins even when that folder is not writable.
    if (!homeOption.isEmpty())
        return QDir(homeOption).absolutePath();
    const QString programDir = QCoreApplication::applicationDirPath();
    // The program's own folder is used only when it can be written, since the set/ and data/
    // folders are created under the home folder.
    if (QFileInfo(programDir).isWritable())
        return programDir;
    // May return an empty string when Qt finds no such location.
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

void SetAppInfo(const QString& homeDir)
{
    TAppInfo_vk& app = AppInfo();
    app.Name = QStringLiteral("ZelmorNote");
    // For home /opt/zn this gives AppPath /opt/zn/, SetPath /opt/zn/set/ and IniFile
    // /opt/zn/set/Set.Ini.
    app.AppPath = WithSeparator(homeDir);
    app.DataPath = app.AppPath + QStringLiteral("data/");
    app.SetPath = app.AppPath + QStringLiteral("set/");
    app.LogFile = app.SetPath + QStringLiteral("Log.txt");
    app.IniFile = app.SetPath + QStringLiteral("Set.Ini");
    app.Version = QStringLiteral("2011.02.27");
    // A fresh home has neither folder; the log and the settings are written into them.
    QDir().mkpath(app.SetPath);
    QDir().mkpath(app.DataPath);
    // Any stored value other than ConDoName, including a missing key, becomes ConIp.
    const int type = ReadIniInteger(kConTypeKey, kServerSection, app.IniFile, ConIp);
    app.LianJieLeiXin = type == ConDoName ? ConDoName : ConIp;
    app.HostName = ReadIniString(kHostKey, kServerSection, app.IniFile, QString());
    app.SuJuFuWuDuanKou = ReadIniInteger(kPortKey, kServerSection, app.IniFile, kDefaultServerPort);
}

QString ConnectionPassword()
{
    // Read afresh on each call, so changes to the ini take effect without a restart.
    return ReadIniString(kConnectionPasswordKey, kServerSection, AppInfo().IniFile,
                         QLatin1String(kDefaultConnectionPassword));
}

bool ReadXtszRow(const zn::data::MemDataSet& ds, TXtszInfo& xtsz)
{
    if (ds.isEmpty())
        return false;
    const auto value = [&ds](const char* name) {
        // A missing column yields an invalid QVariant, which becomes 0, an empty text or false
        // below.
        const int col = ds.fieldIndex(QLatin1String(name));
        return col < 0 ? QVariant() : ds.value(0, col);
    };
    const auto text = [&value](const char* name) { return value(name).toString(); };
    // Only the value 1 counts as on; 2 or a missing column read as off.
    const auto flag = [&value](const char* name) { return value(name).toInt() == 1; };
    xtsz.DanJiaXiaoSu = value("djxsw").toInt();
    xtsz.JinEXiaoSu = value("jexsw").toInt();
    xtsz.SuLiangXiaoSu = value("slxsw").toInt();
    xtsz.GonSiMin = text("gsm");
    xtsz.GonSiDiZhi = text("gsdz");
    xtsz.LianXiRen = text("lxr");
    xtsz.DianHua = text("dh");
    xtsz.CuanZen = text("cz");
    xtsz.YouBian = text("yb");
    xtsz.WangZan = text("wz");
    xtsz.YouJian = text("yj");
    xtsz.ZiDonJiKeHu = flag("ZDJXWLDW");
    xtsz.ZiDonJiYuanGon = flag("ZDJXYG");
    xtsz.ZiDonJiSangPin = flag("ZDJXSP");
    return true;
}

bool GetXtsz(TDm1& dm, QWidget* TiShi)
{
    if (TiShi != nullptr)
        TiShi->show();
    QStringList result;
    // The query is a single statement sent with QxNone; the panel stays visible only while it
    // runs.
    const bool ok = dm.dmGetSj2({QStringLiteral("select * from xtsz")}, result, TiShi, QxNone);
    if (TiShi != nullptr)
        TiShi->hide();
    if (!ok)
        return false;
    zn::data::MemDataSet ds;
    // An empty result leaves ds empty, which ReadXtszRow rejects, so the defaults apply.
    if (!result.isEmpty())
        zn::data::fromXmlPacket(result.first(), ds);
    // Defaults are written only when there is no row; a row with missing columns keeps the zero
    // and empty values read above.
    if (!ReadXtszRow(ds, XtszInfo()))
        SetXtszDefaults(XtszInfo());
    return true;
}

}  // namespace zn::client
