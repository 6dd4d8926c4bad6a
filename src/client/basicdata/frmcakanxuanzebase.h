#pragma once

#include <QString>

#include "client/core/basefrm.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace zn::client {

// "查看方式选择": restricts a document list to one partner or employee chosen by name, or to
// a category of them with or without its subcategories. It runs no query of its own: names
// come from a basic-data list in selection mode, categories from the category choice.
//
// The caller sets GuaLiClass, ZlFdName and FlTb, copies its state into the radio buttons,
// EdtMinCen, EdtLbbh, EdtLbPath, EdtFlQuan and ChkHzfl, runs exec() and, when HadSelect, copies
// the same values back.
class TFrmCaKanXuanZeBase : public TFrmBase {
    Q_OBJECT
public:
    explicit TFrmCaKanXuanZeBase(QWidget* parent = nullptr);
    explicit TFrmCaKanXuanZeBase(TDm1& dm, QWidget* parent = nullptr);

    QLabel* lblTitle = nullptr;
    QRadioButton* RBtnMinCen = nullptr;
    QLineEdit* EdtMinCen = nullptr;
    QPushButton* btnMinCen = nullptr;
    QRadioButton* RBtnFenLei = nullptr;
    QLineEdit* EdtLbPath = nullptr;
    QPushButton* btnFenLei = nullptr;
    QLineEdit* EdtLbbh = nullptr;  // hidden
    QCheckBox* ChkHzfl = nullptr;
    QLineEdit* EdtFlQuan = nullptr;  // hidden: 'a','b',... the chosen category's subtree
    QPushButton* btnQueDing = nullptr;
    QPushButton* btnQuXiao = nullptr;

    bool HadSelect = false;
    QString GuaLiClass;  // the list that picks a record by name (form registry name)
    QString ZlFdName;    // the picked record's field that becomes the name
    QString FlTb;        // category table of the category choice

    // ">>" beside the name.
    void PickName();
    // ">>" beside the category.
    void PickCategory();
    // "确定"
    void BtnQueDingClick();

private:
    void BuildUi();
    void ModeChanged();
};

}  // namespace zn::client
