/*
 * Runs the report program's render command as a child process and checks what it writes. The
 * fixture builds three in-memory data sets (one header row, three item rows and a one-field
 * settings row), writes each as an XML data packet into a temporary directory, and locates a
 * template fixture. noteArgs joins these into the base command line, and each test extends it. The
 * tests check that the PDF text read back through pdftotext holds the expected values, and that
 * the minimum-lines variable defaults to ten in HTML output. They also check that every refused
 * invocation exits with 1, names the offending input on stderr and leaves no output file.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "platform/dataset/datapacket.h"
#include "shared/gonyoumukuai.h"
#include "testsupport.h"

using zn::data::Decimal;
using zn::data::FieldDef;
using zn::data::FieldType;
using zn::data::MemDataSet;

namespace {

// Decodes the literal as UTF-8, which the Chinese field names, data set names and expected texts
// need.
QString str(const char* s)
{
    return QString::fromUtf8(s);
}

// exitCode stays -1 when the process times out or ends abnormally, so a test expecting 0 or 1
// fails in both cases.
struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Waits up to two minutes. On timeout the process is killed and reaped before returning; err then
// holds a short note and out stays empty.
ToolRun run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    ToolRun r;
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        r.err = QStringLiteral("did not finish");
        return r;
    }
    // A crash gives an exit status other than NormalExit, and its exit code carries no meaning, so
    // -1 is reported instead.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

ToolRun render(const QStringList& args)
{
    // ZN_REPORT_PROGRAM is a compile-time macro holding the program to start; every call puts the
    // render subcommand first.
    return run(QStringLiteral(ZN_REPORT_PROGRAM), QStringList{QStringLiteral("render")} + args);
}

// A note of three lines as the print window would hand it over, in data packets.
class Renderer : public testing::Test {
protected:
    // A failed temporary directory stops the fixture before any packet is written into it.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        MemDataSet header, lines, company;
        header.addField(FieldDef{str("单据编号"), FieldType::String, 20, 0, {}});
        header.addField(FieldDef{str("客户名称"), FieldType::String, 40, 0, {}});
        header.appendRow({str("SHD-20240306-002"), str("华南建材有限公司")});
        lines.addField(FieldDef{str("品名"), FieldType::String, 40, 0, {}});
        lines.addField(FieldDef{str("数量"), FieldType::Int32, 0, 0, {}});
        lines.addField(FieldDef{str("金额"), FieldType::Decimal, 0, 2, {}});
        // Decimal amounts are unscaled integers with two decimals: 65000 is 650.00, and 650.00 +
        // 360.00 + 450.00 gives the 1,460.00 total the first test expects.
        lines.appendRow({str("水泥 42.5 级"), 20, QVariant::fromValue(Decimal(65000, 2))});
        lines.appendRow({str("河沙（吨）"), 3, QVariant::fromValue(Decimal(36000, 2))});
        lines.appendRow({str("红砖"), 1000, QVariant::fromValue(Decimal(45000, 2))});
        company.addField(FieldDef{str("gsm"), FieldType::String, 50, 0, {}});
        company.appendRow({str("泽摩商贸")});
        write("header.xml", zn::data::toXmlPacket(header));
        write("lines.xml", zn::data::toXmlPacket(lines));
        write("company.xml", zn::data::toXmlPacket(company));
        // The template is read from the source tree beside this file, not from the temporary
        // directory.
        m_template =
            QDir(zn::test::sourceDir(__FILE__)).filePath(QStringLiteral("fixtures/cli_note.fr3"));
    }

    // A failed write records a fatal failure that stops the test; the data packets must exist
    // before render runs.
    void write(const char* name, const QString& text)
    {
        ASSERT_TRUE(zn::test::writeFile(path(name), text.toUtf8()));
    }
    QString path(const char* name) const { return m_dir.filePath(str(name)); }

    // Each --dataset value is name=path, binding a packet file to the name the template refers to.
    // The extension of out selects the output format, as the HTML test and the docx case show.
    QStringList noteArgs(const QString& out) const
    {
        return {QStringLiteral("--template"), m_template,
                QStringLiteral("--dataset"),  str("主表=") + path("header.xml"),
                QStringLiteral("--dataset"),  str("从表=") + path("lines.xml"),
                QStringLiteral("--dataset"),  str("系统设置=") + path("company.xml"),
                QStringLiteral("--out"),      out};
    }

    // Removed, with every packet and output inside it, when the fixture is destroyed.
    QTemporaryDir m_dir;
    QString m_template;
};

TEST_F(Renderer, WritesAPdfWithTheReportFunctions)
{
    const QString pdf = path("note.pdf");
    const ToolRun r =
        render(noteArgs(pdf) + QStringList{QStringLiteral("--var"), str("最少条目数=6")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The unregistered function is no fault: it writes 0.
    EXPECT_FALSE(r.err.contains(str("zelmor-report"))) << r.err.toStdString();

    const ToolRun text =
        run(QStringLiteral("pdftotext"),
            {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    ASSERT_EQ(text.exitCode, 0) << text.err.toStdString();
    // pdftotext keeps no space between Chinese characters; spacing is not what is checked.
    const auto squeezed = [](QString s) {
        return s.remove(QRegularExpression(QStringLiteral("\\s")));
    };
    const QString got = squeezed(text.out);
    // The amount in capitals comes from AmountInCapitals for 1,460.00 rather than being written
    // out, so the check follows that function's output.
    for (const QString& expected :
         {str("泽摩商贸送货单"), str("单号：SHD-20240306-002"), str("客户：华南建材有限公司"),
          str("水泥 42.5 级"), str("河沙（吨）"), str("1000"), str("650.00"), str("合计：1,460.00"),
          QString(str("大写：") + AmountInCapitals(Decimal(146000, 2))),
          str("共 3 项，至少 6 行，第柒联，0"), str("第 1 页 共 1 页")})
        EXPECT_TRUE(got.contains(squeezed(expected)))
            << "missing " << expected.toStdString() << " in:\n"
            << got.toStdString();
}

TEST_F(Renderer, MinimumLinesDefaultToTen)
{
    const QString html = path("note.html");
    // With no --var the note must show a minimum of 10. The HTML page is read directly instead of
    // through pdftotext.
    const ToolRun r = render(noteArgs(html));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString page = QString::fromUtf8(zn::test::readFile(html));
    EXPECT_TRUE(page.contains(str("至少 10 行"))) << page.toStdString();
}

TEST_F(Renderer, RefusesWhatItCannotDoWithAMessage)
{
    // A packet cut off after its METADATA opening tag, so reading it must fail.
    write("broken.xml", str("<DATAPACKET Version=\"2.0\"><METADATA>"));
    struct Case {
        const char* name;
        QStringList args;
        const char* message;
    };
    const QString out = path("out.pdf");
    const QStringList note = noteArgs(out);
    // Each case fails at a different stage: a missing template option or file, an option without a
    // value, a dataset without a name, a missing or truncated packet, an unsupported extension, a
    // non-numeric variable and an unknown option. message is text that stderr must contain.
    const Case cases[] = {
        {"no template", {QStringLiteral("--out"), out}, "--template"},
        {"missing template file",
         {QStringLiteral("--template"), path("none.fr3"), QStringLiteral("--out"), out},
         "none.fr3"},
        {"option without value", {QStringLiteral("--template")}, "--template"},
        {"dataset without a name", note + QStringList{QStringLiteral("--dataset"), path("x.xml")},
         "--dataset"},
        {"missing packet",
         note + QStringList{QStringLiteral("--dataset"), str("明细表=/nonexistent.xml")},
         "/nonexistent.xml"},
        {"broken packet",
         note + QStringList{QStringLiteral("--dataset"), str("明细表=") + path("broken.xml")},
         "broken.xml"},
        {"unknown format", noteArgs(path("out.docx")), "docx"},
        {"bad minimum lines", note + QStringList{QStringLiteral("--var"), str("最少条目数=many")},
         "many"},
        {"unknown option", note + QStringList{QStringLiteral("--colour"), str("red")}, "--colour"},
    };
    for (const Case& c : cases) {
        const ToolRun r = render(c.args);
        EXPECT_EQ(r.exitCode, 1) << c.name;
        EXPECT_TRUE(r.err.contains(str(c.message))) << c.name << ": " << r.err.toStdString();
        // out is note.pdf in the temporary directory, so no refused run may leave a partial PDF
        // behind there.
        EXPECT_FALSE(QFile::exists(out)) << c.name;
    }
    // With no arguments at all the program must exit with 1 and its message on stderr must mention
    // the render command.
    const ToolRun bare = run(QStringLiteral(ZN_REPORT_PROGRAM), {});
    EXPECT_EQ(bare.exitCode, 1);
    EXPECT_TRUE(bare.err.contains(QStringLiteral("render"))) << bare.err.toStdString();
}

}  // namespace
