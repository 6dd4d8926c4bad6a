#include "client/core/basefrm.h"

#include <QCloseEvent>
#include <QEvent>
#include <QRandomGenerator>
#include <QShowEvent>

#include "client/core/pagehost.h"
#include "shared/inicaozuo.h"

namespace {

const QString kWidthKey = QStringLiteral("FormWidth");
const QString kHeightKey = QStringLiteral("FormHeight");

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
    static std::uint32_t next = QRandomGenerator::system()->generate() | 1u;
    return next++;
}

}  // namespace

TFrmBase::TFrmBase(QWidget* parent) : QDialog(parent), fHandle(NextHandle())
{
    Registry().append(this);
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
    setWindowFlags(Qt::Widget);
    setAttribute(Qt::WA_DeleteOnClose);
}

bool TFrmBase::IsSizeable() const
{
    return !fChildPage && minimumSize() != maximumSize() &&
           !windowFlags().testFlag(Qt::MSWindowsFixedSizeDialogHint);
}

void TFrmBase::FormActivate()
{
    if (fChildPage && !TabSheetName.isEmpty() && PageHost())
        PageHost()->TsActive(TabSheetName);
}

void TFrmBase::FormShow()
{
    if (!fChildPage) {
        RestoreSize();
        return;
    }
    // A page area may hide and show its pages again; the tab stays the one made first.
    if (!TabSheetName.isEmpty())
        return;
    TabSheetName = QLatin1Char('_') + sName + QString::number(fHandle);
    if (PageHost())
        PageHost()->tsAdd(TabSheetName, windowTitle());
}

void TFrmBase::FormClose()
{
    if (fChildPage) {
        fClosed = true;
        if (PageHost())
            PageHost()->TsFree(TabSheetName);
        return;
    }
    SaveSize();
}

void TFrmBase::RestoreSize()
{
    if (!IsSizeable() || !HasSizeSettings())
        return;
    resize(ReadIniInteger(kWidthKey, sName, fIniFile, width()),
           ReadIniInteger(kHeightKey, sName, fIniFile, height()));
}

void TFrmBase::SaveSize()
{
    if (!IsSizeable() || !HasSizeSettings() || isMaximized())
        return;
    WriteIniInteger(kWidthKey, sName, width(), fIniFile);
    WriteIniInteger(kHeightKey, sName, height(), fIniFile);
}

void TFrmBase::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous() || fShowing)
        return;
    fShowing = true;
    FormShow();
}

void TFrmBase::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && !fChildPage && isActiveWindow())
        FormActivate();
}

void TFrmBase::closeEvent(QCloseEvent* event)
{
    QDialog::closeEvent(event);
    // A page that its page area keeps hidden closes without passing through done().
    if (event->isAccepted())
        RunFormClose();
}

void TFrmBase::done(int r)
{
    RunFormClose();
    QDialog::done(r);
}

void TFrmBase::RunFormClose()
{
    if (!fShowing)
        return;
    fShowing = false;
    FormClose();
}
