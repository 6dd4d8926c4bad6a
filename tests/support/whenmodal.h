#pragma once

#include <functional>
#include <QApplication>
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

}  // namespace zn::test
