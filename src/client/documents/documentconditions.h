#pragma once

#include <optional>
#include <QString>

// The where text of the document list's left panel, apart from the widgets that choose it, so
// that the page load can be built (and measured) without a window.
namespace zn::client {

// "按客户查看" or "按经手人查看" as the view-mode dialog left it.
struct DocumentViewFilter {
    enum class By {
        Off,           // the box is clear
        Name,          // "名称" / "姓名"
        CategoryTree,  // "分类" with "含子分类": every code of the chosen subtree
        Category,      // "分类" alone
    };
    By by = By::Off;
    QString name;
    QString code;  // the chosen category's code
    QString set;   // its subtree's codes, quoted and joined by "," as the dialog gives them
};

struct DocumentConditions {
    // A state box: empty while clear, else which of its two buttons is selected.
    std::optional<bool> audited;  // "审核状态": true for "已审核"
    std::optional<bool> settled;  // "账款状态": true for "已结清"
    std::optional<bool> voided;   // "单据状态": true for "已作废"
    DocumentViewFilter customer;
    DocumentViewFilter handler;
    int year = 0;   // a node of the date tree; 0 for "(所有日期)"
    int month = 0;  // 1 to 12 for a month node, 0 for a year node
};

// The list's condition: " where " before the first clause, " and " before every later one;
// empty when no filter is active.
QString SqlTiaoJian(const DocumentConditions& c);

}  // namespace zn::client
