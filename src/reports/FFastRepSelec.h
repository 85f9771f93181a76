#pragma once

#include <QDialog>

#include <memory>

class QGroupBox;
class QTableView;
class TClientDataSet;
class TDataSetTableModel;
class TVXButton;
class TdmFastReport;
namespace Ui {
class TfrmFastRepSelec;
}

// The report manager: the layouts stored for the calling window; yields the
// code of the one to print, 0 when closed without choosing.
class TfrmFastRepSelec : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFastRepSelec(TdmFastReport *runner, QWidget *parent = nullptr);
    ~TfrmFastRepSelec() override;

    void setRepForm(TClientDataSet *cdsRepForm);
    int Codigo() const { return m_codigo; }
    // "Alterar" (design the chosen layout) shown and usable, or hidden as the
    // window is created.
    void PermitirAlterar(bool permitir);

    QGroupBox *GroupBox1;
    QTableView *dbgRepForm;
    TVXButton *btVisualizar;
    TVXButton *btModificar;
    TVXButton *btDesistir;

    void btVisualizarClick();
    void btModificarClick();
    void btDesistirClick();

private:
    void AjustarColunas();
    // The code of the row the grid shows as current (the dataset follows it).
    int CodigoDaLinhaAtual();

    std::unique_ptr<Ui::TfrmFastRepSelec> ui;
    TdmFastReport *m_runner;
    TDataSetTableModel *dsRepForm;
    TClientDataSet *m_cds = nullptr;
    int m_codigo = 0;
};
