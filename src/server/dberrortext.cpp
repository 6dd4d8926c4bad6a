/*
 * Turns a database error into the text a user sees. UserErrorText switches on the error's kind,
 * and for foreign-key failures and the engine's user exceptions it also inspects the message text.
 * Some texts end in a bracketed tag built by tagged, such as "[FOREIGN KEY <name>]", which names
 * the constraint or exception.
 */
#include "server/dberrortext.h"

#include <QRegularExpression>

namespace zn::server {

namespace {

using zn::db::DbErrorKind;

QString tagged(const char* text, const QString& tag)
{
    // Example: tagged(text, "PRIMARY or UNIQUE KEY") gives the text followed by " [PRIMARY or
    // UNIQUE KEY]".
    return QString::fromUtf8(text) + QStringLiteral(" [") + tag + QLatin1Char(']');
}

// The constraint a foreign-key failure names, upper case; the engine quotes it, the
// documents' own check (exception ref_not_found) does not.
QString foreignKeyName(const QString& text)
{
    // Static, so the pattern is compiled only once. The quotes are optional, so both constraint
    // "FK_A_JSR_1" and constraint FK_A_JSR_1 yield FK_A_JSR_1; when nothing matches, the name is
    // empty.
    static const QRegularExpression name(
        QStringLiteral("FOREIGN KEY constraint \"?([A-Za-z0-9_$]+)\"?"));
    return name.match(text).captured(1).toUpper();
}

QString missingReference(const QString& text)
{
    // The upper-cased name is searched for the known parts in the order below. With no recognised
    // part, or no name at all, the generic text is used, still tagged with whatever name was
    // found.
    const QString constraint = foreignKeyName(text);
    const QString tag = QStringLiteral("FOREIGN KEY ") + constraint;
    if (constraint.contains(QLatin1String("_JSR_")))
        return tagged("经手人不在员工资料中！", tag);
    if (constraint.contains(QLatin1String("_KHMC_")))
        return tagged("客户名称不在往来单位资料中！", tag);
    if (constraint.contains(QLatin1String("_CYDW_")))
        return tagged("承运单位不在往来单位资料中！", tag);
    return tagged("所引用的类别或资料不存在！", tag);
}

// The database's own exceptions, by name as the engine reports them.
struct Exception {
    const char* name;
    const char* text;
    bool tagged;  // the client recognises it by its name
};
constexpr Exception kExceptions[] = {
    {"ZN_DISCOUNT_NEGATIVE", "优惠金额不能为负数！", false},
    {"ZN_RECEIVED_NEGATIVE", "已收金额不能为负数！", false},
    {"ZN_DISCOUNT_TOO_LARGE", "优惠金额不能大于单据金额（应收金额不能为负数）！", false},
    {"CtrlMemberCanNotDelete", "此员工为操作员，不能被删除！", true},
};

QString exceptionText(const QString& text)
{
    // Both the documents' own check and a foreign-key violation that arrives as an exception get
    // the missing-reference texts.
    if (text.contains(QLatin1String("REF_NOT_FOUND")) ||
        text.contains(QLatin1String("violation of FOREIGN KEY")))
        return missingReference(text);
    // The first name in table order that the message contains wins; only the entries marked tagged
    // append their name.
    for (const Exception& e : kExceptions) {
        const QString name = QString::fromLatin1(e.name);
        if (text.contains(name))
            return e.tagged ? tagged(e.text, name) : QString::fromUtf8(e.text);
    }
    return QStringLiteral("数据库拒绝了此操作！");
}

}  // namespace

QString UserErrorText(const zn::db::DbError& e)
{
    // Every listed kind except Other returns here; Other, and any kind the switch does not list,
    // falls through to the general text.
    switch (e.kind()) {
        case DbErrorKind::NumericOverflow:
            return QStringLiteral("数值超出允许范围！请检查数量、单价和金额。");
        case DbErrorKind::StringTruncation:
            return QStringLiteral("输入的文字太长，超出了允许的长度！");
        case DbErrorKind::Conversion:
            return QStringLiteral("输入的数据格式不正确！");
        case DbErrorKind::UniqueViolation:
            return tagged("数据库中已存在相同的记录！", QStringLiteral("PRIMARY or UNIQUE KEY"));
        case DbErrorKind::ForeignKeyMissing:
            return missingReference(e.text());
        case DbErrorKind::ForeignKeyReferenced:
            return tagged("此记录仍被其他资料引用，不能删除！",
                          QStringLiteral("FOREIGN KEY ") + foreignKeyName(e.text()));
        case DbErrorKind::CheckViolation:
            return QStringLiteral("数据不符合数据库的约束条件！");
        case DbErrorKind::UserException:
            return exceptionText(e.text());
        case DbErrorKind::Conflict:
            return QStringLiteral("数据正被其他用户修改，请稍后重试！");
        case DbErrorKind::BadStatement:
            return QStringLiteral("语句有误，数据库无法执行！");
        case DbErrorKind::Other:
            break;
    }
    return QStringLiteral("数据库操作失败！");
}

}  // namespace zn::server
