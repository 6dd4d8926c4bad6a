/*
 * Turns the server's arguments into a ServerCommandLine, stopping at the first word it cannot use
 * and leaving the reason in error. Once "admin" is seen, the remaining words are collected as the
 * administration action, and AdminArgumentsFit checks their count after the loop. ServerUsage
 * holds the help text shown for both modes.
 */
#include "server/commandline.h"

namespace zn::server {

namespace {

// Advances i onto the value so the caller's loop skips it; an option given as the last word sets
// the error instead.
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
    // Surrounding spaces are allowed; 0 is accepted and means any free port.
    const int port = text.trimmed().toInt(&ok);
    if (!ok || port < 0 || port > 65535) {
        out.error = QStringLiteral("端口号只能为0-65535之间的整数（0表示任选空闲端口）");
        return false;
    }
    out.port = port;
    return true;
}

}  // namespace

// Each action with the least and most words it takes, its own name included.
bool AdminArgumentsFit(const QStringList& words)
{
    // Counts include the action's own name: "create name folder" is 3 words, and the optional
    // remark makes 4.
    static const struct {
        const char* action;
        int least;
        int most;
    } actions[] = {{"list", 1, 1},   {"create", 3, 4},  {"delete", 2, 2},
                   {"backup", 3, 3}, {"restore", 3, 3}, {"passwd", 1, 1}};
    // "admin" with no action after it fails here.
    if (words.isEmpty())
        return false;
    for (const auto& a : actions) {
        if (words[0] == QLatin1String(a.action))
            return words.size() >= a.least && words.size() <= a.most;
    }
    return false;
}

ServerCommandLine ParseServerCommandLine(const QStringList& args, const QString& defaultDataDir)
{
    ServerCommandLine out;
    out.dataDir = defaultDataDir;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        QString value;
        // After "admin", every word except --yes and --data-dir becomes an admin word. So "--port
        // 80" or a second "admin" placed after it is collected and later fails the fit check
        // rather than being parsed.
        if (out.admin && a != QLatin1String("--yes") && a != QLatin1String("--data-dir")) {
            out.adminArgs << a;
        } else if (a == QLatin1String("admin")) {
            out.admin = true;
        } else if (a == QLatin1String("--yes")) {
            out.yes = true;
        } else if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            out.help = true;
        } else if (a == QLatin1String("--headless")) {
            out.headless = true;
        } else if (a == QLatin1String("--data-dir")) {
            // The given folder replaces the default; an empty one is caught only after the loop.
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
    // Checked once all words are read, so a blank --data-dir and an admin action with the wrong
    // word count are reported only when nothing earlier failed.
    if (out.dataDir.trimmed().isEmpty())
        out.error = QStringLiteral("数据文件夹不能为空");
    else if (out.admin && !AdminArgumentsFit(out.adminArgs))
        out.error = QStringLiteral("账套管理命令或其参数不正确");
    return out;
}

QString ServerUsage()
{
    return QStringLiteral(
        "用法：ZelmorNoteServer [--data-dir 文件夹] [--headless] [--port 端口]\n"
        "      ZelmorNoteServer [--data-dir 文件夹] admin [--yes] 操作\n"
        "  --help             显示本说明\n"
        "  --data-dir 文件夹  数据文件夹（默认为程序旁的 data 文件夹）\n"
        "  --headless         不打开窗口，在后台提供服务，收到 SIGINT/SIGTERM 后停止\n"
        "  --port 端口        本次使用的端口（默认读取 Set.Ini，0 表示任选空闲端口）\n"
        "账套管理（先询问管理密码，非终端输入时从第一行读取；服务端程序正在使用该数据文件夹时，\n"
        "由它通过本机管理通道执行，此时 list 也要管理密码，delete 在服务运行时不可用）：\n"
        "  admin list                         列出账套\n"
        "  admin create 账套名 文件夹 [备注]  新建账套\n"
        "  admin delete 账套名                删除账套及其文件夹\n"
        "  admin backup 账套名 文件           备份账套（扩展名改为 .VkBak）\n"
        "  admin restore 账套名 文件          用备份文件恢复账套\n"
        "  admin passwd                       修改管理密码（新密码输入两次）\n"
        "  --yes                              对所有询问回答“是”\n");
}

}  // namespace zn::server
