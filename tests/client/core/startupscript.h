#pragma once

// Answers the start-up dialogs of the client as a user would, for tests that run the main
// window's start-up sequence.

#include <functional>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "client/core/frmdenlu.h"
#include "client/core/frmfuwuqipeizhi.h"
#include "client/core/frmzangtaoxuanze.h"

using namespace zn::client;

namespace zn::test {

// Runs the action on the next modal window of type T once it is up and ready says so.
template <class T>
void whenModalReady(std::function<bool(T*)> ready, std::function<void(T*)> action)
{
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, ready, action] {
        auto* modal = qobject_cast<T*>(QApplication::activeModalWidget());
        if (modal == nullptr || !modal->isVisible() || !ready(modal))
            return;
        timer->stop();
        timer->deleteLater();
        action(modal);
    });
    timer->start(10);
}

inline void clickChild(QWidget* parent, const char* name)
{
    parent->findChild<QPushButton*>(QLatin1String(name))->click();
}

// The server-settings dialog with host and port typed in and confirmed.
inline void confirmServerSettings(const QString& host, quint16 port)
{
    whenModalReady<TfrmFuWuQiPeiZhi>(
        [](TfrmFuWuQiPeiZhi*) { return true; },
        [host, port](TfrmFuWuQiPeiZhi* d) {
            d->findChild<QLineEdit*>(QStringLiteral("edt1"))->setText(host);
            d->findChild<QLineEdit*>(QStringLiteral("EdtSuJuFuWu"))->setText(QString::number(port));
            clickChild(d, "btn1");
        });
}

// The account-set choice, once its list is there, entering the selected account set.
inline void enterAccountSet(std::function<void(TFrmZangTaoXuanZe*)> before = {})
{
    whenModalReady<TFrmZangTaoXuanZe>([](TFrmZangTaoXuanZe* d) { return d->Cds1.rowCount() > 0; },
                                      [before](TFrmZangTaoXuanZe* d) {
                                          if (before)
                                              before(d);
                                          clickChild(d, "btn1");
                                      });
}

// The login dialog with name and password typed in; before runs first (screenshots).
inline void logInAs(const QString& name, const QString& password,
                    std::function<void(TFrmDenLu*)> before = {})
{
    whenModalReady<TFrmDenLu>(
        [](TFrmDenLu*) { return true; },
        [name, password, before](TFrmDenLu* d) {
            d->findChild<QComboBox*>(QStringLiteral("cbb1"))->setEditText(name);
            d->findChild<QLineEdit*>(QStringLiteral("edt2"))->setText(password);
            if (before)
                before(d);
            clickChild(d, "btn1");
        });
}

}  // namespace zn::test
