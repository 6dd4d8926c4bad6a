#pragma once

#include <QString>

class QWidget;

namespace zn::client {

class TDm1;

// Password prompts are masked; no text typed into them is shown, logged or kept: only its
// MD5 digest leaves these functions.

// Asks "请输入当前操作员新密码!" (or prompt) and then "请确认您的新密码!"; when both agree,
// Digest is the MD5 of the new password and the result true. Different answers show
// "两次所输入的密码不相同!"; a cancelled prompt ends silently. False in both cases.
bool AskNewPassword(QString& Digest, const QString& prompt);

// The statement that sets name's password digest.
QString MiMaSql(const QString& name, const QString& digest);

// The change of the current operator's own password. Asks oldPrompt and compares the answer's
// digest with the current operator's; then asks the new password twice and stores it with
// QxNone. On success the current operator keeps the new digest and successText is shown
// unless empty; a refusal is shown and logged as failText + the server's reason. TiShi is the
// busy panel to show while the server works (may be null). True when the password changed.
bool XiuGaiDangQianMiMa(TDm1& dm, QWidget* TiShi, const QString& oldPrompt, const QString& failText,
                        const QString& successText);

}  // namespace zn::client
