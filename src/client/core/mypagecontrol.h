#pragma once

#include <functional>
#include <QColor>
#include <QList>
#include <QTabBar>

class QPainter;
class QToolButton;

namespace zn::client {

// The main window's strip of tabs, one per open page, drawn by itself: the active tab in
// ActivePageColor, the others in DeActivePageColor, and a close button "×" on the active tab
// only. A tab has a name (the page's TabSheetName) besides its caption; its close button is
// named "btn" + that name. Errors are reported in plain message boxes and the strip carries on.
class TMyPageControl : public QTabBar {
    Q_OBJECT
    Q_PROPERTY(QColor ActivePageColor READ ActivePageColor WRITE SetActivePageColor)
    Q_PROPERTY(QColor DeActivePageColor READ DeActivePageColor WRITE SetDeActivePageColor)
public:
    using TBtnClick = std::function<void(QToolButton* button)>;

    explicit TMyPageControl(QWidget* parent = nullptr);
    ~TMyPageControl() override;

    // Adds a tab named tsName, captioned CapStr, and makes it active. False, after telling the
    // user, for an empty name. A tab that cannot be closed never shows its close button.
    bool AddPage(const QString& tsName, const QString& CapStr, bool Closable = true);
    // Removes the tab at TabIndex with its close button; the later buttons move down one place.
    bool FreePage(int TabIndex);
    // Paints one tab and puts its close button in place.
    void DrawTab(QPainter& painter, int TabIndex, const QRect& Rect, bool Active);

    // -1 when no tab has this name.
    int IndexOfPage(const QString& tsName) const;
    QString PageName(int TabIndex) const;
    // nullptr outside the tabs.
    QToolButton* CloseButton(int TabIndex) const;

    QColor ActivePageColor() const { return FActivePageColor; }
    void SetActivePageColor(const QColor& color);
    QColor DeActivePageColor() const { return FDeActivePageColor; }
    void SetDeActivePageColor(const QColor& color);
    // Called with the button that was clicked; applies to the buttons already there too.
    void SetOnBtnClick(TBtnClick handler) { FOnBtnClick = std::move(handler); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void tabLayoutChange() override;

private:
    QToolButton* NewCloseButton(const QString& tsName);
    void PlaceCloseButton(int TabIndex, const QRect& Rect, bool Active);
    void PlaceCloseButtons();

    QList<QToolButton*> FCloseBtn;
    TBtnClick FOnBtnClick;
    QColor FActivePageColor;
    QColor FDeActivePageColor;
};

}  // namespace zn::client
