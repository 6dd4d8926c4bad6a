#pragma once

#include <QString>

#include "platform/dataset/memdataset.h"

class QWidget;

namespace zn::client {

// A window that can be opened to choose records (the basic-data lists in selection mode).
// The caller creates it through the form registry, sets fIsShowModal, calls ChuShiZhi, runs
// exec() and, when HadSelect() is true, reads the chosen rows by field name. A window is a
// picker when it derives from this as well as from TFrmBase (dynamic_cast finds it).
class TPicker {
public:
    virtual ~TPicker() = default;
    // Whether the user chose rather than closed the window.
    virtual bool HadSelect() const = 0;
    // The chosen rows with every field of the list; empty when nothing was chosen.
    virtual const zn::data::MemDataSet& Selected() const = 0;
};

class TDm1;

// Opens the registered picker className in selection mode, modal over owner, and waits. True
// when the user chose; chosen then holds the chosen rows. False when the user closed the
// window or className names no picker.
bool PickRecord(const QString& className, QWidget* owner, TDm1* dm, zn::data::MemDataSet& chosen);

}  // namespace zn::client
