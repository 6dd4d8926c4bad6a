#pragma once

#include <functional>
#include <memory>
#include <QApplication>
#include <QFileDialog>
#include <QPointer>
#include <QTimer>

namespace zn::test {

// Runs the action on the next modal window of type T once it is up, while the caller sits in
// exec().
template <class T>
void whenModal(std::function<void(T*)> action)
{
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action] {
        auto* modal = qobject_cast<T*>(QApplication::activeModalWidget());
        if (modal == nullptr || !modal->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        action(modal);
    });
    timer->start(10);
}

// Answers the next file dialog with path, as a user typing it would, again on every tick until
// the dialog has closed: a dialog still settling (its folder read on a thread of its own) may
// let an answer pass.
inline void whenFileDialog(const QString& path)
{
    auto* timer = new QTimer(qApp);
    struct Answered {
        bool seen = false;
        QPointer<QFileDialog> dialog;
    };
    auto answered = std::make_shared<Answered>();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, path, answered] {
        if (!answered->seen) {
            auto* modal = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (modal == nullptr || !modal->isVisible())
                return;
            answered->seen = true;
            answered->dialog = modal;
        }
        QFileDialog* d = answered->dialog.data();
        if (d == nullptr || !d->isVisible()) {
            timer->stop();
            timer->deleteLater();
            return;
        }
        // The dialog leaves a focused name field as it is.
        if (QWidget* focused = d->focusWidget())
            focused->clearFocus();
        d->selectFile(path);
        static_cast<QDialog*>(d)->accept();  // public there, and still the dialog's own
    });
    timer->start(10);
}

}  // namespace zn::test
