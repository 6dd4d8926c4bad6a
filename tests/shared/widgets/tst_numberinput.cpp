// The number input: what can be typed into a number field, how a typed text is judged, and
// the number prompt that stays open until a usable number or Cancel.

#include <QLineEdit>
#include <QTest>

#include "boxrecorder.h"
#include "shared/widgets/my_dlgbox.h"
#include "shared/widgets/numberinput.h"
#include "whenmodal.h"

using zn::data::Decimal;
using namespace zn::test;

namespace {

// Unwraps the parse result; used only with valid literals.
Decimal dec(const char* text)
{
    return *Decimal::fromString(QString::fromLatin1(text));
}

// Answers the input boxes to come, one text each; nullopt cancels.
void answerBoxes(QList<std::optional<QString>> answers, QStringList* presets)
{
    if (answers.isEmpty())
        return;
    const std::optional<QString> answer = answers.takeFirst();
    whenModal<InputBox>([answer, answers, presets](InputBox* box) {
        // Records the preset each box opens with, before the box is answered.
        presets->append(box->text());
        // The next box opens while this one's exec() returns: its answer is armed first.
        answerBoxes(answers, presets);
        if (!answer) {
            // Rejecting is the Cancel path.
            box->reject();
            return;
        }
        box->findChild<QLineEdit*>()->setText(*answer);
        box->accept();
    });
}

}  // namespace

class TstNumberInput : public QObject {
    Q_OBJECT
private slots:
    void typing_data();
    void typing();
    void checking_data();
    void checking();
    void leavingALoneSignEmptiesTheField();
    void promptStaysOpenUntilANumber();
    void promptCheckRefusesAndAsksAgain();
    void promptCancelled();
};

void TstNumberInput::typing_data()
{
    QTest::addColumn<bool>("negatives");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("shown");
    // Each row gives whether negatives are allowed, the keys typed one by one, and the text the
    // field ends with.
    QTest::newRow("digits and a point") << true << "12.50"
                                        << "12.50";
    QTest::newRow("letters never land") << true << "abc"
                                        << "";
    QTest::newRow("a letter first") << true << "x7"
                                    << "7";
    // The second point is dropped, but the digits after it still land.
    QTest::newRow("second point refused") << true << "1.2.3"
                                          << "1.23";
    QTest::newRow("sign first") << true << "-5"
                                << "-5";
    QTest::newRow("sign later refused") << true << "5-"
                                        << "5";
    // NonNegative drops a minus yet still lets a plus through.
    QTest::newRow("no minus for amounts") << false << "-5"
                                          << "5";
    QTest::newRow("plus for amounts") << false << "+5"
                                      << "+5";
    QTest::newRow("comma refused") << true << "1,000"
                                   << "1000";
    // The limit is 14 integer digits and 4 decimals, so the fifteenth nine and the fifth decimal
    // are dropped.
    QTest::newRow("15 integer digits refused") << true << "999999999999999"
                                               << "99999999999999";
    QTest::newRow("5 decimals at the top refused") << true << "99999999999999.99999"
                                                   << "99999999999999.9999";
}

void TstNumberInput::typing()
{
    QFETCH(bool, negatives);
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    QLineEdit edit;
    // Column allows negatives; NonNegative starts at 0.
    SetNumberInput(&edit, negatives ? NumberRange::Column() : NumberRange::NonNegative());
    QTest::keyClicks(&edit, keys);
    QCOMPARE(edit.text(), shown);
}

void TstNumberInput::checking_data()
{
    QTest::addColumn<bool>("negatives");
    QTest::addColumn<bool>("blankIsZero");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("error");
    const QString notANumber = QStringLiteral("请输入正确的数字类型！");
    const QString tooLarge = QStringLiteral("数值超出允许范围：不能大于99999999999999.9999！");
    // Surrounding blanks are trimmed before parsing.
    QTest::newRow("plain") << true << false << " 12.5 "
                           << "12.5"
                           << "";
    QTest::newRow("letters") << true << false << "12a"
                             << "" << notANumber;
    QTest::newRow("blank is no number") << true << false << "  "
                                        << "" << notANumber;
    // With blankIsZero an empty text gives 0, but a lone sign is still not a number.
    QTest::newRow("blank as zero") << true << true << ""
                                   << "0"
                                   << "";
    QTest::newRow("lone sign") << true << true << "-"
                               << "" << notANumber;
    QTest::newRow("largest") << true << false << "99999999999999.9999"
                             << "99999999999999.9999"
                             << "";
    // One past the 14-digit limit. The 23-digit rows show that overflow past 64 bits is still
    // reported as a range error naming the bound, not as a bad number.
    QTest::newRow("beyond the column") << true << false << "100000000000000"
                                       << "" << tooLarge;
    QTest::newRow("beyond 64 bits") << true << false << "99999999999999999999999"
                                    << "" << tooLarge;
    QTest::newRow("far below") << true << false << "-99999999999999999999999"
                               << ""
                               << QStringLiteral(
                                      "数值超出允许范围：不能小于-99999999999999.9999！");
    QTest::newRow("negative amount") << false << false << "-0.01"
                                     << "" << QStringLiteral("数值超出允许范围：不能小于0！");
}

void TstNumberInput::checking()
{
    QFETCH(bool, negatives);
    QFETCH(bool, blankIsZero);
    QFETCH(QString, text);
    QFETCH(QString, value);
    QFETCH(QString, error);
    const CheckedNumber n = CheckNumber(
        text, negatives ? NumberRange::Column() : NumberRange::NonNegative(), blankIsZero);
    QCOMPARE(n.error, error);
    // An empty value column means no value may come back.
    QCOMPARE(n.value.has_value(), !value.isEmpty());
    if (n.value)
        QCOMPARE(n.value->toString(), value);
}

void TstNumberInput::leavingALoneSignEmptiesTheField()
{
    // A real, exposed window is needed because the lone sign is cleared only when focus leaves the
    // field.
    QWidget window;
    auto* edit = new QLineEdit(&window);
    auto* other = new QLineEdit(&window);
    SetNumberInput(edit, NumberRange::Column());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("-"));
    other->setFocus();
    QCOMPARE(edit->text(), QString());
}

void TstNumberInput::promptStaysOpenUntilANumber()
{
    // Collects the texts of the message boxes shown while it lives.
    const BoxRecorder boxes;
    QStringList presets;
    // The first answer is not a number, the second is beyond the column's top and the third is
    // accepted, so three input boxes open and two error messages appear.
    answerBoxes({QStringLiteral("12a"), QStringLiteral("100000000000000"), QStringLiteral("12.5")},
                &presets);
    const std::optional<Decimal> value = InputNumber(
        QStringLiteral("请输入金额！"), QStringLiteral("90.00"), NumberRange::NonNegative());
    QVERIFY(value.has_value());
    QCOMPARE(*value, dec("12.5"));
    // Each new box shows what was typed in the one before.
    QCOMPARE(presets, (QStringList{"90.00", "12a", "100000000000000"}));
    QCOMPARE(boxes.texts(),
             (QStringList{QStringLiteral("请输入正确的数字类型！"),
                          QStringLiteral("数值超出允许范围：不能大于99999999999999.9999！")}));
}

void TstNumberInput::promptCheckRefusesAndAsksAgain()
{
    const BoxRecorder boxes;
    QStringList presets;
    answerBoxes({QStringLiteral("200"), QStringLiteral("50")}, &presets);
    const std::optional<Decimal> value =
        InputNumber(QStringLiteral("请输入优惠金额！"), QStringLiteral("0"),
                    NumberRange::NonNegative(), [](const Decimal& v) {
                        // A non-empty message refuses the value: 200 is over 100 and is refused
                        // with this message, then 50 passes.
                        return dec("100") < v ? QStringLiteral("不能大于100！") : QString();
                    });
    QCOMPARE(value, std::optional<Decimal>(dec("50")));
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("不能大于100！")});
}

void TstNumberInput::promptCancelled()
{
    const BoxRecorder boxes;
    QStringList presets;
    answerBoxes({QStringLiteral("abc"), std::nullopt}, &presets);
    // abc is refused, the second box is cancelled, and InputNumber returns no value.
    QVERIFY(!InputNumber(QStringLiteral("请输入金额！"), QString(), NumberRange::Column()));
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("请输入正确的数字类型！")});
    // Two boxes opened: the one answered with abc and the cancelled one.
    QCOMPARE(presets.size(), 2);
}

QTEST_MAIN(TstNumberInput)
#include "tst_numberinput.moc"
