// zelmor-report render --template FILE --dataset NAME=PACKET.xml ... --out FILE
//                      [--var NAME=VALUE]...
// Lays a report template out with XML data packets and writes it in the format the output's
// extension names. Errors go to stderr with exit status 1.
#include <cmath>
#include <cstdio>
#include <deque>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>

#include "platform/dataset/datapacket.h"
#include "platform/report/datacontext.h"
#include "platform/report/exportdocument.h"
#include "platform/report/layout.h"
#include "platform/report/templatexml.h"
#include "shared/report/reportfunctions.h"

using namespace zn::report;

namespace {

// main fills %1 with the extensions that ExportExtensions lists, joined by spaces.
const QString kUsage = QStringLiteral(
    "用法：zelmor-report render --template 模板.fr3 --dataset 名称=数据包.xml ... "
    "--out 输出文件 [--var 名称=值]...\n"
    "输出格式由扩展名决定：%1\n");

// Each message gets the program prefix and a newline, and goes to stderr as UTF-8.
void complain(const QString& text)
{
    const QByteArray bytes = (QStringLiteral("zelmor-report：") + text + u'\n').toUtf8();
    std::fputs(bytes.constData(), stderr);
}

struct Arguments {
    QString templatePath;
    QString outPath;
    // Kept in command-line order; a dataset name may appear twice here, and render rejects the
    // repeat.
    QList<QPair<QString, QString>> dataSets;  // name, packet file
    QList<QPair<QString, QString>> variables;
};

// Splits at the first '=': "a=b=c" gives the name "a" and the value "b=c". The name is trimmed and
// the value kept as it is. Text with no '=', with '=' first, or whose name is only spaces fails.
bool splitPair(const QString& text, QPair<QString, QString>* pair)
{
    const qsizetype eq = text.indexOf(u'=');
    if (eq <= 0)
        return false;
    *pair = {text.left(eq).trimmed(), text.mid(eq + 1)};
    return !pair->first.isEmpty();
}

// args[0] is the program and args[1] must be render. Each later option takes the next argument as
// its value, so an option given last fails. A repeated --template or --out keeps the last value;
// --dataset and --var collect their values in order.
bool parse(const QStringList& args, Arguments* out, QString* error)
{
    if (args.size() < 2 || args[1] != u"render") {
        *error = QStringLiteral("缺少命令 render");
        return false;
    }
    for (qsizetype i = 2; i < args.size(); ++i) {
        const QString& option = args[i];
        if (i + 1 >= args.size()) {
            *error = QStringLiteral("选项 %1 缺少值").arg(option);
            return false;
        }
        const QString value = args[++i];
        QPair<QString, QString> pair;
        if (option == u"--template") {
            out->templatePath = value;
        } else if (option == u"--out") {
            out->outPath = value;
        } else if (option == u"--dataset" || option == u"--var") {
            if (!splitPair(value, &pair)) {
                *error = QStringLiteral("%1 的值应为 名称=值：%2").arg(option, value);
                return false;
            }
            (option == u"--dataset" ? out->dataSets : out->variables).append(pair);
        } else {
            *error = QStringLiteral("未知的选项 %1").arg(option);
            return false;
        }
    }
    if (out->templatePath.isEmpty() || out->outPath.isEmpty()) {
        *error = QStringLiteral("需要 --template 和 --out");
        return false;
    }
    return true;
}

// A number when the text is one, otherwise the text.
Value variableValue(const QString& text)
{
    // "12.5" and " 7 " become numbers when Decimal::fromString accepts the trimmed text; anything
    // else, such as "12a", stays a string, untrimmed.
    const auto number = zn::data::Decimal::fromString(text.trimmed());
    return number ? Value::number(*number) : Value::string(text);
}

int render(const Arguments& a)
{
    QString error;
    const auto report = loadTemplateFile(a.templatePath, &error);
    if (!report) {
        complain(QStringLiteral("无法读取模板 %1：%2").arg(a.templatePath, error));
        return 1;
    }
    // A deque keeps each dataset at the same address while later ones are added, and the pointers
    // handed to addDataSet rely on that; a vector could move them.
    std::deque<zn::data::MemDataSet> packets;  // the context reads them in place
    DataContext ctx;
    for (const auto& [name, path] : a.dataSets) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            complain(QStringLiteral("无法打开数据包 %1：%2").arg(path, file.errorString()));
            return 1;
        }
        packets.emplace_back();
        if (!zn::data::fromXmlPacket(QString::fromUtf8(file.readAll()), packets.back(), &error)) {
            complain(QStringLiteral("数据包 %1 有误：%2").arg(path, error));
            return 1;
        }
        // The duplicate check runs after the packet is read, so a bad packet is reported ahead of
        // a repeated name.
        if (ctx.dataSetIndex(name) >= 0) {
            complain(QStringLiteral("数据集“%1”给了两次").arg(name));
            return 1;
        }
        ctx.addDataSet(name, &packets.back());
    }
    // Used by the report functions when no 最少条目数 variable is given. That variable is also set as
    // an ordinary variable, and it must parse as a non-negative integer or the run fails.
    int minimumLines = 10;
    for (const auto& [name, value] : a.variables) {
        ctx.setVariable(name, variableValue(value));
        if (name == u"最少条目数") {
            bool ok = false;
            minimumLines = value.trimmed().toInt(&ok);
            if (!ok || minimumLines < 0) {
                complain(QStringLiteral("最少条目数应为非负整数：%1").arg(value));
                return 1;
            }
        }
    }
    // The line count given to the report functions is the row count of the dataset named 从表, or 0
    // when that dataset is missing.
    const int lines = ctx.dataSetIndex(QStringLiteral("从表"));
    const int lineCount = lines >= 0 && ctx.dataSet(lines) ? ctx.dataSet(lines)->rowCount() : 0;
    // The lambdas capture by value, so the functions see the counts fixed at this point.
    zn::RegisterReportFunctions(
        ctx.functions(), [lineCount] { return lineCount; },
        [minimumLines] { return minimumLines; });

    LayoutOptions options;
    options.baseDirectory = QFileInfo(a.templatePath).absolutePath();
    const Document doc = LayoutReport(*report, ctx, options, &error);
    // Faults inside the template show in the output, as in the preview; they are reported
    // but do not fail the run.
    if (!error.isEmpty())
        complain(QStringLiteral("警告：") + error);
    // Only a failed export, not a layout warning, ends the render with exit status 1.
    if (!ExportDocument(doc, a.outPath, &error)) {
        complain(QStringLiteral("无法写出 %1：%2").arg(a.outPath, error));
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // A renderer needs no screen.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QCoreApplication::arguments, used below, needs this instance to exist. An explicitly set
    // QT_QPA_PLATFORM is left unchanged.
    QGuiApplication app(argc, argv);
    Arguments args;
    QString error;
    if (!parse(QCoreApplication::arguments(), &args, &error)) {
        complain(error);
        // After a parse error, the usage text with the known output extensions follows the
        // message.
        std::fputs(kUsage.arg(ExportExtensions().join(u' ')).toUtf8().constData(), stderr);
        return 1;
    }
    return render(args);
}
