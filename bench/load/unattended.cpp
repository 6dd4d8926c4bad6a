/*
 * While alive, records each message box text and answers OK, and every 100 ms rejects any active
 * modal dialog; destruction restores the previous box handler.
 */
#include "unattended.h"

#include <QApplication>
#include <QDialog>

namespace zn::load {

Unattended::Unattended()
{
    m_previous = setBoxHandler([this](BoxKind, const QString&, const QString& text) {
        m_boxTexts << text;
        return kIdOk;
    });
    QObject::connect(&m_dialogCheck, &QTimer::timeout, &m_dialogCheck, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    m_dialogCheck.start(100);
}

Unattended::~Unattended()
{
    setBoxHandler(m_previous);
}

}  // namespace zn::load
