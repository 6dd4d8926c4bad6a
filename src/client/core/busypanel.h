#pragma once

#include <QLabel>
#include <QPointer>

namespace zn::client {

// The red panel a window shows over itself while it waits for the server, so that the user
// sees why nothing moves. It covers the middle of its parent and follows its size.
class BusyPanel : public QLabel {
    Q_OBJECT
public:
    explicit BusyPanel(QWidget* parent);

    // Nested scopes share the panel: it hides when the outermost one ends.
    void Push(const QString& text);
    void Pop();
    int Depth() const { return fDepth; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Place();

    int fDepth = 0;
};

// Shows a busy panel for the life of the scope, only when the client works over the network
// (local work is fast enough that a flash would only distract). TiShi() is what the data
// module's calls take: the panel while it shows, else nullptr.
class BusyScope {
public:
    BusyScope(BusyPanel* panel, bool network, const QString& text = QString());
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

    QWidget* TiShi() const { return fPanel.data(); }

private:
    QPointer<BusyPanel> fPanel;
};

}  // namespace zn::client
