#pragma once

// Message boxes in widget tests: answered without showing, every text kept.

#include <QList>
#include <QStringList>

#include "shared/widgets/my_dlgbox.h"

namespace zn::test {

struct ShownBox {
    BoxKind kind;
    QString text;
};

// Answers every box with `answer` while it lives and keeps what each would have shown; the
// handler in place before comes back afterwards.
class BoxRecorder {
public:
    explicit BoxRecorder(int answer = kIdOk)
    {
        m_previous =
            setBoxHandler([this, answer](BoxKind kind, const QString&, const QString& text) {
                shown.append({kind, text});
                return answer;
            });
    }
    ~BoxRecorder() { setBoxHandler(m_previous); }
    BoxRecorder(const BoxRecorder&) = delete;
    BoxRecorder& operator=(const BoxRecorder&) = delete;

    QStringList texts() const
    {
        QStringList out;
        for (const ShownBox& b : shown)
            out << b.text;
        return out;
    }

    QList<ShownBox> shown;

private:
    BoxHandler m_previous;
};

}  // namespace zn::test
