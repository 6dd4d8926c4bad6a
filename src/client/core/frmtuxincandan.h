#pragma once

#include <functional>
#include <QList>

#include "client/core/basefrm.h"
#include "client/core/menucommands.h"

class QLabel;
class QTabWidget;
class QToolButton;

namespace zn::client {

// The graphic start menu, the main window's first page: a banner, five section panels on the
// left and a page of picture buttons for each section. A button runs its menu command through
// the runner the main window hands in; a button whose window is not available is disabled, and
// the disabled arrow buttons draw the flow between the windows. It cannot be closed.
class TFrmTuXinCanDan : public TFrmBase {
    Q_OBJECT
public:
    using Runner = std::function<void(MenuCmd cmd, TFrmBase* from)>;

    explicit TFrmTuXinCanDan(Runner run, QWidget* parent = nullptr);
    ~TFrmTuXinCanDan() override;

    void ChuShiZhi() override;

    // Shows the page and marks its panel.
    void SelectPage(int index);
    // -1 for an unknown caption.
    int PageIndex(const QString& caption) const;
    QTabWidget* PageControl() const { return fPages; }
    QList<QLabel*> SectionPanels() const { return fPanels; }
    // The picture button captioned caption on the page captioned page; nullptr when none.
    QToolButton* PictureButton(const QString& page, const QString& caption) const;

    // Refuses: the menu stays for the whole run.
    void done(int r) override;
    bool CanClosePage() const override { return false; }

protected:
    void OnShown() override;
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* NewBanner();
    QWidget* NewSectionColumn();
    void AddPages();
    void ColourPanels(int index);

    Runner fRun;
    QTabWidget* fPages = nullptr;
    QList<QLabel*> fPanels;
    QLabel* lblVersion = nullptr;
};

}  // namespace zn::client
