#pragma once

#include <cstdint>
#include <QDialog>
#include <QList>
#include <QString>

#include "shared/tcommandlist.h"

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
class TFrmBase : public QDialog {
    Q_OBJECT
public:
    explicit TFrmBase(QWidget* parent = nullptr);
    ~TFrmBase() override;

    QString sName;         // form key: settings section and stem of layout file names
    QString TabSheetName;  // the tab's name, set when a child page is first shown
    bool fIsShowModal = false;
    QString fIniFile;     // where the form keeps its size and options
    QString fConfigPath;  // folder of the form's layout files

    // The host calls it when a child page becomes current; a dialog gets it on activation.
    virtual void FormActivate();
    // Called by every opener after setting the opener's fields and before showing the form.
    virtual void ChuShiZhi() {}
    // One sync command; the base ignores it.
    virtual void ExecuteCmd(const TCommandInfo& Cmd);

    // The "child window" form style: a page of the main window, deleted when closed.
    void SetChildPage();
    bool IsChildPage() const { return fChildPage; }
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

protected:
    // Override to add to the show and close handling; call the base.
    virtual void FormShow();
    virtual void FormClose();

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void RunFormClose();
    void RestoreSize();
    void SaveSize();
    bool HasSizeSettings() const { return !fIniFile.isEmpty() && !sName.isEmpty(); }

    const std::uint32_t fHandle;
    bool fChildPage = false;
    bool fShowing = false;  // between FormShow and FormClose
    bool fClosed = false;   // a child page that has been closed
};
