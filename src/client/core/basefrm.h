#pragma once

#include <cstdint>
#include <memory>
#include <QDialog>
#include <QList>
#include <QString>
#include <vector>

#include "client/core/busypanel.h"
#include "shared/tcols_vk.h"
#include "shared/tcommandlist.h"

namespace zn::grid {
class DataGrid;
}

namespace zn::client {

class GridLayout;
class TDm1;
class TPageHost;

// The base of every client window: a child page inside the main window or a dialog.
//
// Opening a child page: create it, set fIsShowModal false, call ChuShiZhi, call SetChildPage,
// hand it to the main window's page area and show it. On first show it registers its tab
// ("_" + sName + Handle()) with the page host; closing it removes the tab and deletes the page.
// The host calls FormActivate when the page becomes the current one.
//
// Opening a dialog: create it, set fIsShowModal as the mode requires, call ChuShiZhi, exec().
// A sizeable dialog takes its size from "FormWidth"/"FormHeight" of section sName in fIniFile
// when shown and writes it back when closed (unless maximised); a fixed-size dialog (minimum
// size equal to maximum size) keeps its own. Closing hides the dialog; the opener frees it.
//
// Every live TFrmBase but a closed child page receives the sync commands through ExecuteCmd,
// called by the data module's dispatch on the main thread (see OpenForms()).
//
// What a window adds goes into hooks the base calls itself, so that no subclass has to
// remember to call the base: OnShown after the show handling, FirstLoad once from a 2 ms
// timer after the first show (the window is on the screen while the server answers; false
// closes the window), OnClosing before the close handling. Grids registered with
// AddGridLayout get their layout loaded by LoadGridLayouts and saved on close.
class TFrmBase : public QDialog {
    Q_OBJECT
public:
    // The data module is the program's (Dm1()) unless one is given.
    explicit TFrmBase(QWidget* parent = nullptr);
    explicit TFrmBase(TDm1& dm, QWidget* parent = nullptr);
    ~TFrmBase() override;

    QString sName;         // form key: settings section and stem of layout file names
    QString TabSheetName;  // the tab's name, set when a child page is first shown
    bool fIsShowModal = false;
    // Where the form keeps its size and options, and the folder of its layout files: the
    // account set's, unless the subclass sets others in ChuShiZhi.
    QString fIniFile;
    QString fConfigPath;

    TDm1& Dm() const;
    // Whether waits for the server show the busy panel.
    bool IsWangLuo() const;

    // The host calls it when a child page becomes current; a dialog gets it on activation.
    virtual void FormActivate();
    // Called by every opener after setting the opener's fields and before showing the form.
    virtual void ChuShiZhi() {}
    // One sync command; the base ignores it.
    virtual void ExecuteCmd(const TCommandInfo& Cmd);

    // The "child window" form style: a page of the main window, deleted when closed.
    void SetChildPage();
    bool IsChildPage() const { return fChildPage; }
    // Whether the user may close the page: a page that may not gets no close button on its tab.
    virtual bool CanClosePage() const { return true; }
    // A dialog whose size the user can change.
    bool IsSizeable() const;
    // Stands in for the window handle in tab names and in CtrlFormHandle of sync commands:
    // unique among the forms of this run and unlikely to match a form of another client.
    std::uint32_t Handle() const { return fHandle; }

    // Closing goes through here, whether by accept(), reject() or the close box.
    void done(int r) override;

    // The main window registers itself; nullptr unregisters.
    static void SetPageHost(TPageHost* host);
    static TPageHost* PageHost();
    // The forms that receive sync commands, oldest first.
    static QList<TFrmBase*> OpenForms();

    // ---- options of section sName in fIniFile
    QString ReadSetting(const QString& key, const QString& def) const;
    int ReadSetting(const QString& key, int def) const;
    bool ReadSetting(const QString& key, bool def) const;
    QString ReadSetting(const QString& key, const char* def) const
    {
        return ReadSetting(key, QString::fromUtf8(def));
    }
    bool WriteSetting(const QString& key, const QString& value);
    bool WriteSetting(const QString& key, int value);
    bool WriteSetting(const QString& key, bool value);
    bool WriteSetting(const QString& key, const char* value)
    {
        return WriteSetting(key, QString::fromUtf8(value));
    }

    // ---- busy panel
    // Red panel over the form while the scope lives, in network mode only; scopes nest.
    BusyScope Busy(const QString& text = QString());
    BusyPanel* TiShiPanel();

    // ---- grid layouts
    // A grid whose layout lives in fConfigPath + sName + suffix ("_db1.db"); saved on close.
    GridLayout& AddGridLayout(TCols_vk& cols, zn::grid::DataGrid& grid, TLbzdSetProcedure defaults,
                              const QString& suffix);
    // Loads every registered layout and builds the grids (after ChuShiZhi has set sName).
    void LoadGridLayouts();
    // Saves every registered layout; an error is logged and shown, never swallowed. False
    // when one failed.
    bool SaveGridLayouts();

protected:
    virtual void OnShown() {}
    virtual bool FirstLoad() { return true; }
    virtual void OnClosing() {}
    // Closes the window the way its kind closes: a page is removed, a dialog rejected.
    void CloseForm();

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void FormShow();
    void FormClose();
    void RunFirstLoad();
    void RunFormClose();
    void RestoreSize();
    void SaveSize();
    bool HasSizeSettings() const { return !fIniFile.isEmpty() && !sName.isEmpty(); }

    TDm1* fDm = nullptr;
    BusyPanel* fTiShi = nullptr;
    std::vector<std::unique_ptr<GridLayout>> fLayouts;
    const std::uint32_t fHandle;
    bool fFirstLoadDone = false;
    bool fChildPage = false;
    bool fShowing = false;  // between FormShow and FormClose
    bool fClosed = false;   // a child page that has been closed
};

}  // namespace zn::client
