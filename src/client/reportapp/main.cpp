// zelmor-report render --template FILE --dataset NAME=PACKET.xml ... --out FILE
//                      [--kind KIND] [--var NAME=VALUE]...
// Lays a report template out with XML data packets and writes it in the format the output's
// extension names. With --kind the packets fill the datasets of that kind's print window,
// which adds its field aliases and functions, so the output is what the client shows.
// Errors go to stderr with exit status 1.
#include <climits>
#include <cmath>
#include <cstdio>
#include <deque>
#include <memory>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSpinBox>

#include "client/core/sujumukuai.h"
#include "client/documents/frmdayinwindows.h"
#include "client/documents/printkinds.h"
#include "platform/dataset/datapacket.h"
#include "platform/report/datacontext.h"
#include "platform/report/designer.h"
#include "platform/report/exportdocument.h"
#include "platform/report/layout.h"
#include "platform/report/templatexml.h"
#include "shared/report/reportfunctions.h"

using namespace zn::report;

namespace {

const QString kUsage = QStringLiteral(
    "用法：zelmor-report render --template 模板.fr3 --dataset 名称=数据包.xml ... "
    "--out 输出文件 [--kind 模板类型] [--var 名称=值]...\n"
    "模板类型：%2\n"
    "输出格式由扩展名决定：%1\n");

void complain(const QString& text)
{
    const QByteArray bytes = (QStringLiteral("zelmor-report：") + text + u'\n').toUtf8();
    std::fputs(bytes.constData(), stderr);
}

struct Arguments {
    QString templatePath;
    QString outPath;
    QString kind;
    QList<QPair<QString, QString>> dataSets;  // name, packet file
    QList<QPair<QString, QString>> variables;
};

bool splitPair(const QString& text, QPair<QString, QString>* pair)
{
    const qsizetype eq = text.indexOf(u'=');
    if (eq <= 0)
        return false;
    *pair = {text.left(eq).trimmed(), text.mid(eq + 1)};
    return !pair->first.isEmpty();
}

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
        } else if (option == u"--kind") {
            out->kind = value;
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
    const auto number = zn::data::Decimal::fromString(text.trimmed());
    return number ? Value::number(*number) : Value::string(text);
}

bool readPacket(const QString& path, zn::data::MemDataSet& packet)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        complain(QStringLiteral("无法打开数据包 %1：%2").arg(path, file.errorString()));
        return false;
    }
    QString error;
    if (!zn::data::fromXmlPacket(QString::fromUtf8(file.readAll()), packet, &error)) {
        complain(QStringLiteral("数据包 %1 有误：%2").arg(path, error));
        return false;
    }
    return true;
}

bool duplicateName(const Arguments& a)
{
    QStringList seen;
    for (const auto& pair : a.dataSets) {
        if (seen.contains(pair.first, Qt::CaseInsensitive)) {
            complain(QStringLiteral("数据集“%1”给了两次").arg(pair.first));
            return true;
        }
        seen << pair.first;
    }
    return false;
}

// "最少条目数" given with --var; fallback when it is not.
bool minimumLinesOf(const Arguments& a, int low, int high, int* lines)
{
    for (const auto& [name, value] : a.variables) {
        if (name != u"最少条目数")
            continue;
        bool ok = false;
        *lines = value.trimmed().toInt(&ok);
        if (!ok || *lines < low || *lines > high) {
            complain(
                QStringLiteral("最少条目数应为 %1 到 %2 的整数：%3").arg(low).arg(high).arg(value));
            return false;
        }
    }
    return true;
}

// The packets under their names, with the program's functions: the renderer on its own.
bool fillPlain(const Arguments& a, std::deque<zn::data::MemDataSet>& packets, DataContext& ctx)
{
    for (const auto& [name, path] : a.dataSets) {
        packets.emplace_back();
        if (!readPacket(path, packets.back()))
            return false;
        ctx.addDataSet(name, &packets.back());
    }
    int minimumLines = 10;
    if (!minimumLinesOf(a, 0, INT_MAX, &minimumLines))
        return false;
    const int lines = ctx.dataSetIndex(QStringLiteral("从表"));
    const int lineCount = lines >= 0 && ctx.dataSet(lines) ? ctx.dataSet(lines)->rowCount() : 0;
    zn::RegisterReportFunctions(
        ctx.functions(), [lineCount] { return lineCount; },
        [minimumLines] { return minimumLines; });
    return true;
}

// The packets in the datasets of the kind's print window, which publishes them as the client
// does.
bool fillAsKind(const Arguments& a, zn::client::TFrmDaYinBase& form, DataContext& ctx)
{
    for (const auto& [name, path] : a.dataSets) {
        zn::data::MemDataSet* target = form.DataSetNamed(name);
        if (target == nullptr) {
            QStringList names;
            for (const zn::report::DesignerDataSet& ds : form.ReportDataSets())
                names << ds.name;
            complain(QStringLiteral("模板类型 %1 没有数据集“%2”，可用：%3")
                         .arg(a.kind, name, names.join(QStringLiteral("、"))));
            return false;
        }
        if (!readPacket(path, *target))
            return false;
    }
    if (auto* document = qobject_cast<zn::client::TFrmDanJuDaYinBase*>(&form)) {
        int minimumLines = document->SEdtedt1->value();
        if (!minimumLinesOf(a, document->SEdtedt1->minimum(), document->SEdtedt1->maximum(),
                            &minimumLines))
            return false;
        const QSignalBlocker quiet(document->SEdtedt1);
        document->SEdtedt1->setValue(minimumLines);
    }
    if (auto* report = qobject_cast<zn::client::TFrmBaoBiaoDaYinBase*>(&form))
        report->SetOtherCds();
    form.FillContext(ctx);
    return true;
}

int render(const Arguments& a)
{
    QString error;
    const auto report = loadTemplateFile(a.templatePath, &error);
    if (!report) {
        complain(QStringLiteral("无法读取模板 %1：%2").arg(a.templatePath, error));
        return 1;
    }
    if (duplicateName(a))
        return 1;
    std::deque<zn::data::MemDataSet> packets;  // the context reads them in place
    DataContext ctx;
    // The window's data module is never connected: the window only publishes datasets.
    zn::client::TDm1 dm;
    std::unique_ptr<zn::client::TFrmDaYinBase> form;
    if (a.kind.isEmpty()) {
        if (!fillPlain(a, packets, ctx))
            return 1;
    } else {
        const QString printClass = zn::client::PrintClassOfKind(a.kind);
        form =
            printClass.isEmpty() ? nullptr : zn::client::CreateDaYinForm(printClass, dm, nullptr);
        if (!form) {
            complain(QStringLiteral("未知的模板类型 %1，可用：%2")
                         .arg(a.kind, zn::client::PrintKinds().join(u' ')));
            return 1;
        }
        if (!fillAsKind(a, *form, ctx))
            return 1;
    }
    for (const auto& [name, value] : a.variables)
        ctx.setVariable(name, variableValue(value));

    LayoutOptions options;
    options.baseDirectory = QFileInfo(a.templatePath).absolutePath();
    const Document doc = LayoutReport(*report, ctx, options, &error);
    // Faults inside the template show in the output, as in the preview; they are reported
    // but do not fail the run.
    if (!error.isEmpty())
        complain(QStringLiteral("警告：") + error);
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
    QApplication app(argc, argv);
    Arguments args;
    QString error;
    if (!parse(QCoreApplication::arguments(), &args, &error)) {
        complain(error);
        std::fputs(kUsage.arg(ExportExtensions().join(u' '), zn::client::PrintKinds().join(u' '))
                       .toUtf8()
                       .constData(),
                   stderr);
        return 1;
    }
    return render(args);
}
