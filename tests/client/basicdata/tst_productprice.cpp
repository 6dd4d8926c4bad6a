// The product editor's price: only what the price column can hold can be typed into it.

#include <QLineEdit>
#include <QTest>

#include "client/basicdata/frmsangpinxinxi.h"
#include "client/core/sujumukuai.h"

using namespace zn::client;

class TstProductPrice : public QObject {
    Q_OBJECT
private slots:
    void priceTakesOnlyNumbers_data();
    void priceTakesOnlyNumbers();
};

void TstProductPrice::priceTakesOnlyNumbers_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letters") << "abc"
                             << "";
    QTest::newRow("a letter first") << "x7"
                                    << "7";
    // The second point is refused, but the zero after it is still accepted, so "12.5.0" shows as
    // "12.50".
    QTest::newRow("one point") << "12.5.0"
                               << "12.50";
    // The fifteenth nine is refused, so the field ends up holding fourteen integer digits.
    QTest::newRow("15 integer digits") << "999999999999999"
                                       << "99999999999999";
}

void TstProductPrice::priceTakesOnlyNumbers()
{
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    TDm1 dm;
    TFrmSangPinZiLiaoXinXi form(dm);
    auto* price = form.findChild<QLineEdit*>(QStringLiteral("EdtDj"));
    QVERIFY(price != nullptr);
    // The field is cleared first so that any text the form puts into it when it opens is not mixed
    // with the typed keys.
    price->clear();
    QTest::keyClicks(price, keys);
    QCOMPARE(price->text(), shown);
}

QTEST_MAIN(TstProductPrice)
#include "tst_productprice.moc"
