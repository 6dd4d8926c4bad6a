#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace zn::load {

class LoadAccount;

// A large shop's product catalogue: 20 top-level categories under the system category "商品",
// 9 subcategories each, the products spread evenly over the 180 subcategories.
class ProductTree {
public:
    static constexpr int kTopCategories = 20;
    static constexpr int kSubcategories = 9;
    static constexpr int kCategories = kTopCategories * (1 + kSubcategories);

    struct Category {
        QString lbbh;
        QString lbmc;
        QString flbh;
        int cc = 1;
    };
    struct Product {
        QString id;
        QString spmc;
        QString xhgg;
        QString dw;
        QString dj;  // decimal text
        QString lbbh;
    };

    static std::vector<Category> categories();
    // Product i (0-based) of a catalogue of that many.
    static Product product(int i);

    // Whether the account set's products and product categories are this catalogue of that
    // size. Throws zn::db::DbError.
    static bool isSeeded(const LoadAccount& account, int products);
    // Replaces every product and product category but the system one with this catalogue.
    // Throws zn::db::DbError.
    static void seed(const LoadAccount& account, int products);
};

}  // namespace zn::load
