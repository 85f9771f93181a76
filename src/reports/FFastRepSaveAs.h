#pragma once

#include "components/FMdiChild.h"

#include <memory>

class QGroupBox;
class QLineEdit;
class TClientDataSet;
class TVXButton;
namespace Ui {
class TfrmFastRepSaveAs;
}

// Asks the description of a new layout; a description another layout of the
// same window already has (exactly, letter case counts) is refused.
class TfrmFastRepSaveAs : public TfMdiChild {
    Q_OBJECT
public:
    static constexpr int TamanhoDescricao = 255;

    explicit TfrmFastRepSaveAs(QWidget *owner);
    ~TfrmFastRepSaveAs() override;

    void setRepForm(TClientDataSet *cdsRepForm) { m_repForm = cdsRepForm; }

    QGroupBox *GroupBox1;
    QLineEdit *edDesc;
    TVXButton *BitBtn1;
    TVXButton *BitBtn2;

    void BitBtn1Click();

private:
    bool DescricaoExiste(const QString &descricao) const;

    std::unique_ptr<Ui::TfrmFastRepSaveAs> ui;
    TClientDataSet *m_repForm = nullptr;
};
