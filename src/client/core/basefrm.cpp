/*
 * Implements the base window behind every client page and dialog. A function-local registry lists
 * each live form in creation order, and a static slot holds the page host that child pages report
 * their tabs to. Showing runs through showEvent to FormShow and a one-off timer to FirstLoad.
 * Closing, whether through done() or closeEvent, reaches FormClose exactly once, guarded by
 * fShowing. Settings reads and writes use section sName of fIniFile, and writes are skipped
 * whenever either of the two is empty.
 */
#include "client/core/basefrm.h"

#include <QCloseEvent>
#include <QEvent>
#include <QPointer>
#include <QRandomGenerator>
#include <QShowEvent>
#include <QTimer>

#include "client/core/clientcontext.h"
#include "client/core/gridlayout.h"
#include "client/core/pagehost.h"
#include "client/core/sujumukuai.h"
#include "shared/inicaozuo.h"
#include "shared/vkerror.h"
#include "shared/widgets/my_dlgbox.h"

namespace zn::client {

namespace {

const QString kWidthKey = QStringLiteral("FormWidth");
const QString kHeightKey = QStringLiteral("FormHeight");

// A function-local static, so the slot exists before any form does and is shared by all of them.
TPageHost*& HostSlot()
{
    static TPageHost* host = nullptr;
    return host;
}

QList<TFrmBase*>& Registry()
{
    static QList<TFrmBase*> forms;
    return forms;
}

// Handles start at a random value so that a command's CtrlFormHandle from another client
// hardly ever equals one of ours.
std::uint32_t NextHandle()
{
    // The system generator runs once; setting the low bit keeps the first handle from being 0.
    // Later handles count up and wrap around as unsigned values.
    static std::uint32_t next = QRandomGenerator::system()->generate() | 1u;
    return next++;
}

}  // namespace

TFrmBase::TFrmBase(QWidget* parent) : QDialog(parent), fHandle(NextHandle())
{
    // Appending here keeps the registry in creation order, which OpenForms relies on for oldest
    // first.
    Registry().append(this);
    fTiShi = new BusyPanel(this);
    // Copied at construction, so a subclass can replace both in ChuShiZhi before the form is
    // shown.
    fIniFile = ZtInfo().IniFile;
    fConfigPath = ZtInfo().Path;
}

TFrmBase::TFrmBase(TDm1& dm, QWidget* parent) : TFrmBase(parent)
{
    fDm = &dm;
}

TFrmBase::~TFrmBase()
{
    Registry().removeOne(this);
}

void TFrmBase::SetPageHost(TPageHost* host)
{
    HostSlot() = host;
}

TPageHost* TFrmBase::PageHost()
{
    return HostSlot();
}

QList<TFrmBase*> TFrmBase::OpenForms()
{
    QList<TFrmBase*> open;
    for (TFrmBase* f : Registry()) {
        // Closed child pages are skipped; a dialog stays in the list until it is destroyed, even
        // while hidden.
        if (!f->fClosed)
            open.append(f);
    }
    return open;
}

void TFrmBase::ExecuteCmd(const TCommandInfo& Cmd)
{
    Q_UNUSED(Cmd);
}

void TFrmBase::SetChildPage()
{
    fChildPage = true;
    // Qt::Widget turns the dialog into a plain child widget that a page area can embed.
    setWindowFlags(Qt::Widget);
    setAttribute(Qt::WA_DeleteOnClose);
}

bool TFrmBase::IsSizeable() const
{
    // Minimum equal to maximum, or the fixed-size hint, marks the dialog as fixed.
    return !fChildPage && minimumSize() != maximumSize() &&
           !windowFlags().testFlag(Qt::MSWindowsFixedSizeDialogHint);
}

void TFrmBase::FormActivate()
{
    // Dialogs reach this through changeEvent; pages only when the host calls it.
    if (fChildPage && !TabSheetName.isEmpty() && PageHost())
        PageHost()->TsActive(TabSheetName);
}

TDm1& TFrmBase::Dm() const
{
    // Falls back to the program's module; having neither breaks the assertion in debug builds.
    TDm1* dm = fDm ? fDm : Dm1();
    Q_ASSERT(dm);
    return *dm;
}

bool TFrmBase::IsWangLuo() const
{
    const TDm1* dm = fDm ? fDm : Dm1();
    // With no data module at all, the form counts as networked, so the busy panel still shows.
    return !dm || dm->IsWangLuo;
}

void TFrmBase::FormShow()
{
    if (!fChildPage) {
        RestoreSize();
    } else if (TabSheetName.isEmpty()) {
        // A page area may hide and show its pages again; the tab stays the one made first.
        TabSheetName = QLatin1Char('_') + sName + QString::number(fHandle);
        if (PageHost())
            PageHost()->tsAdd(TabSheetName, windowTitle());
    }
    OnShown();
    if (!fFirstLoadDone) {
        fFirstLoadDone = true;
        // The QPointer makes the timer do nothing if the form is deleted within the 2 ms.
        QPointer<TFrmBase> self(this);
        QTimer::singleShot(2, this, [self] {
            if (self)
                self->RunFirstLoad();
        });
    }
}

void TFrmBase::RunFirstLoad()
{
    // A form closed before the timer fired skips its first load.
    if (!fShowing)
        return;
    if (!FirstLoad())
        CloseForm();
}

void TFrmBase::CloseForm()
{
    if (fChildPage)
        close();
    else
        reject();
}

void TFrmBase::FormClose()
{
    OnClosing();
    SaveGridLayouts();
    // Pages never save their size; marking them closed takes them out of OpenForms before
    // deletion.
    if (fChildPage) {
        fClosed = true;
        if (PageHost())
            PageHost()->TsFree(TabSheetName);
        return;
    }
    SaveSize();
}

QString TFrmBase::ReadSetting(const QString& key, const QString& def) const
{
    return ReadIniString(key, sName, fIniFile, def);
}

int TFrmBase::ReadSetting(const QString& key, int def) const
{
    return ReadIniInteger(key, sName, fIniFile, def);
}

bool TFrmBase::ReadSetting(const QString& key, bool def) const
{
    return ReadIniBool(key, sName, fIniFile, def);
}

bool TFrmBase::WriteSetting(const QString& key, const QString& value)
{
    // Returns false without writing when fIniFile or sName is empty.
    return HasSizeSettings() && WriteIniString(key, sName, value, fIniFile);
}

bool TFrmBase::WriteSetting(const QString& key, int value)
{
    return HasSizeSettings() && WriteIniInteger(key, sName, value, fIniFile);
}

bool TFrmBase::WriteSetting(const QString& key, bool value)
{
    return HasSizeSettings() && WriteIniBool(key, sName, value, fIniFile);
}

BusyPanel* TFrmBase::TiShiPanel()
{
    return fTiShi;
}

BusyScope TFrmBase::Busy(const QString& text)
{
    return BusyScope(TiShiPanel(), IsWangLuo(), text);
}

GridLayout& TFrmBase::AddGridLayout(TCols_vk& cols, zn::grid::DataGrid& grid,
                                    TLbzdSetProcedure defaults, const QString& suffix)
{
    // Each layout's file is the config folder + sName + suffix, so sName must be set before this
    // call.
    fLayouts.push_back(std::make_unique<GridLayout>(cols, grid, std::move(defaults),
                                                    fConfigPath + sName + suffix));
    return *fLayouts.back();
}

void TFrmBase::LoadGridLayouts()
{
    for (const auto& layout : fLayouts)
        layout->Load();
}

bool TFrmBase::SaveGridLayouts()
{
    bool ok = true;
    for (const auto& layout : fLayouts) {
        // Each layout is tried separately, so one failure does not stop the rest from saving.
        try {
            layout->Save();
        } catch (const VkError& e) {
            ok = false;
            // Logging can itself fail; that error is dropped so the message box still appears.
            try {
                WriteErrorLog(e.text() + QStringLiteral("：") + layout->File(), AppInfo().LogFile,
                              33333);
            } catch (const VkError&) {
                // The box below still tells the user.
            }
            ShowInfo(QStringLiteral("窗口关闭时出错，请将此错误报告给我们。错误号：201010140742"));
        }
    }
    return ok;
}

void TFrmBase::RestoreSize()
{
    if (!IsSizeable() || !HasSizeSettings())
        return;
    // The current size is the default, so a missing key leaves the form as it is.
    resize(ReadIniInteger(kWidthKey, sName, fIniFile, width()),
           ReadIniInteger(kHeightKey, sName, fIniFile, height()));
}

void TFrmBase::SaveSize()
{
    // A maximised size is never written, so the last normal size stays stored.
    if (!IsSizeable() || !HasSizeSettings() || isMaximized())
        return;
    WriteIniInteger(kWidthKey, sName, width(), fIniFile);
    WriteIniInteger(kHeightKey, sName, height(), fIniFile);
}

void TFrmBase::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous shows, such as restoring from minimised, and any show before the next close do
    // not run FormShow again.
    if (event->spontaneous() || fShowing)
        return;
    fShowing = true;
    FormShow();
}

void TFrmBase::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // Only dialogs react to activation; pages are activated by their host.
    if (event->type() == QEvent::ActivationChange && !fChildPage && isActiveWindow())
        FormActivate();
}

void TFrmBase::closeEvent(QCloseEvent* event)
{
    // The base closeEvent of a dialog calls reject, which reaches done first; the call here then
    // returns early because fShowing is already false.
    QDialog::closeEvent(event);
    // A page that its page area keeps hidden closes without passing through done().
    if (event->isAccepted())
        RunFormClose();
}

void TFrmBase::done(int r)
{
    // Runs the close hooks and saves while the dialog is still visible, before QDialog::done hides
    // it.
    RunFormClose();
    QDialog::done(r);
}

void TFrmBase::RunFormClose()
{
    // This guard makes FormClose run once per show, even though both done and closeEvent call in.
    if (!fShowing)
        return;
    fShowing = false;
    FormClose();
}

}  // namespace zn::client
