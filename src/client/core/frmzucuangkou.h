#pragma once

#include <QMainWindow>
#include <QPointer>

#include "client/core/menucommands.h"
#include "client/core/pagehost.h"

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolButton;
namespace zn::client {

class TDm1;
class TFrmBase;
class TFrmTuXinCanDan;
class TMyPageControl;

// The client's main window: child pages in a page area under the tab strip Pgc1, the main menu,
// the status bar and a busy panel. Shown the first time, it runs the start-up sequence (account
// set, login, system settings, graphic menu); a failed step closes it without asking. It shows
// the loss of the polling thread's connection and stops that thread before it closes.
class TFrmZuCuangKou : public QMainWindow, public TPageHost {
    Q_OBJECT
public:
    // homeDir holds the client's set/ and data/ folders.
    TFrmZuCuangKou(TDm1& dm, const QString& homeDir, QWidget* parent = nullptr);
    ~TFrmZuCuangKou() override;

    void tsAdd(const QString& vName, const QString& tsCaption) override;
    void TsActive(const QString& Name) override;
    void TsFree(const QString& TsName) override;

    // Off for windows that should stay empty when shown (tests of the tab handling).
    void SetStartUpOnShow(bool on) { fStartUpOnShow = on; }
    // False when a step failed and the window is closing.
    bool StartUp();
    void SetState();
    // Message 1129: the polling thread has lost the server.
    void CmdGetThreadQuit();

    // What a menu entry or picture button does; from is the form that asked (or nullptr).
    void RunCommand(MenuCmd cmd, TFrmBase* from);
    // Shows an initialised form as a maximised page with its tab.
    void OpenChildPage(TFrmBase* form) override;
    // The graphic menu as the first page.
    void OpenGraphicMenu();

    TMyPageControl* PageControl() const { return Pgc1; }
    QMdiArea* PageArea() const { return fPageArea; }
    QLabel* BusyPanel() const { return Panel1; }
    TFrmTuXinCanDan* GraphicMenu() const;
    // The status bar panels 0 to 2.
    QString StatusText(int panel) const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildPageArea();
    void BuildStatusBar();
    void BuildMenu();
    void BuildSystemMenu();
    void BuildBusinessMenu();
    void BuildStatisticsMenu();
    void BuildCommunicationMenu();
    QAction* AddCommand(QMenu* menu, const QString& caption, MenuCmd cmd);
    void HideSingleUserEntries();

    bool EndStartUp();
    bool HasPermission(std::uint8_t needQx) const;
    void OpenNewRecord(const MenuEntry& entry, FormRequest request);
    void RestoreDb();
    void ShowMakerContact();

    TFrmBase* PageForm(QMdiSubWindow* sub) const;
    QMdiSubWindow* SubWindowOf(const QString& tabSheetName) const;
    void Pgc1Change(int index);
    void Pgc1BtnClick(QToolButton* btn);
    void PageActivated(QMdiSubWindow* sub);
    void PlaceBusyPanel();

    TDm1& fDm;
    const QString fHome;
    bool fStartUpOnShow = true;
    bool fStarted = false;
    TMyPageControl* Pgc1 = nullptr;
    QMdiArea* fPageArea = nullptr;
    QLabel* Panel1 = nullptr;
    QList<QLabel*> fStatusPanels;
    QAction* fBakDb = nullptr;
    QAction* fRestoreDb = nullptr;
    QAction* fRestoreSeparator = nullptr;
    QPointer<TFrmTuXinCanDan> fGraphicMenu;
};

}  // namespace zn::client
