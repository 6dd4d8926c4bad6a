#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace zn::load {

// The basic data the seeded notes refer to: the database refuses a note whose customer, carrier
// or handler it does not know.

struct Product {
    QString name;
    QString spec;
    QString unit;
    qint64 priceCents;
};

const QStringList& customers();
const QStringList& carriers();
const QStringList& handlers();
const std::vector<Product>& products();

}  // namespace zn::load

namespace zn::load {

// Cents as the decimal text the database takes: 123456 gives "1234.56".
QString amountText(qint64 cents);

}  // namespace zn::load
