#include "server/commandline.h"

namespace {

bool takeValue(const QStringList& args, qsizetype& i, QString& value, ServerCommandLine& out)
{
    if (i + 1 >= args.size()) {
        out.error = QStringLiteral("选项%1缺少参数").arg(args[i]);
        return false;
    }
    value = args[++i];
    return true;
}

bool parsePort(const QString& text, ServerCommandLine& out)
{
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    if (!ok || port < 0 || port > 65535) {
        out.error = QStringLiteral("端口号只能为0-65535之间的整数（0表示任选空闲端口）");
        return false;
    }
    out.port = port;
    return true;
}

}  // namespace

ServerCommandLine ParseServerCommandLine(const QStringList& args, const QString& defaultDataDir)
{
    ServerCommandLine out;
    out.dataDir = defaultDataDir;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        QString value;
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            out.help = true;
        } else if (a == QLatin1String("--headless")) {
            out.headless = true;
        } else if (a == QLatin1String("--data-dir")) {
            if (!takeValue(args, i, out.dataDir, out))
                return out;
        } else if (a == QLatin1String("--port")) {
            if (!takeValue(args, i, value, out) || !parsePort(value, out))
                return out;
        } else {
            out.error = QStringLiteral("无法识别的参数：%1").arg(a);
            return out;
        }
    }
    if (out.dataDir.trimmed().isEmpty())
        out.error = QStringLiteral("数据文件夹不能为空");
    return out;
}

QString ServerUsage()
{
    return QStringLiteral(
        "用法：ZelmorNoteServer [--data-dir 文件夹] [--headless] [--port 端口]\n"
        "  --help             显示本说明\n"
        "  --data-dir 文件夹  数据文件夹（默认为程序旁的 data 文件夹）\n"
        "  --headless         不打开窗口，在后台提供服务，收到 SIGINT/SIGTERM 后停止\n"
        "  --port 端口        本次使用的端口（默认读取 Set.Ini，0 表示任选空闲端口）\n");
}
