#pragma once

#include <cstdint>
#include <memory>
#include <QDialog>

#include "shared/tcols_vk.h"

namespace Ui {
class TFrmColInfoSet;
}

namespace zn::client {

// Which of a column's two modes the column dialog edits.
enum class TSetType : std::uint8_t {
    Tx,  // entry mode, for the entry grid
    Xs,  // display mode, with the locked-column count
};

// The column settings dialog. The caller sets Lbzd and ShowType, runs exec() and, when HasSave
// is true, rebuilds its grid from Lbzd; otherwise Lbzd is untouched.
class TFrmColInfoSet : public QDialog {
    Q_OBJECT
public:
    explicit TFrmColInfoSet(QWidget* parent = nullptr);
    ~TFrmColInfoSet() override;

    TCols_vk* Lbzd = nullptr;  // owned by the caller
    bool HasSave = false;
    TSetType ShowType = TSetType::Xs;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void applyShowType();
    void fillRows();
    void addRow(int colIndex);
    int selectedRow() const;
    void moveRow(int delta);
    void toggleAlignment();
    void toggleMode();
    void save();
    TColinfos_vk columnsFromRows() const;
    int modeOf(const TColInfo_vk& col) const;
    void setModeFromText(TColInfo_vk& col, const QString& text) const;

    std::unique_ptr<Ui::TFrmColInfoSet> ui;
};

}  // namespace zn::client
