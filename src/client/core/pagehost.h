#pragma once

#include <QString>

namespace zn::client {

class TFrmBase;

// The tab operations of the main window, called by child pages (TFrmBase). The main window
// implements them and registers itself with TFrmBase::SetPageHost; without a host the calls are
// skipped. Names are unique per open page: "_" + form key + the form's handle.
class TPageHost {
public:
    virtual ~TPageHost() = default;
    // Adds a tab for a child page that is being shown.
    virtual void tsAdd(const QString& vName, const QString& tsCaption) = 0;
    // Makes the tab with this name the active one; nothing when there is none.
    virtual void TsActive(const QString& Name) = 0;
    // Removes the tab with this name; nothing when there is none.
    virtual void TsFree(const QString& TsName) = 0;
    // Shows an initialised form (fIsShowModal false, ChuShiZhi called) as a page with its tab,
    // for windows that open pages of their own. A host without a page area leaves the form to
    // its owner.
    virtual void OpenChildPage(TFrmBase* /*form*/) {}
};

}  // namespace zn::client
