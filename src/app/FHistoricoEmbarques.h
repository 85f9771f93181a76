#pragma once

#include "app/AvisosEmbarque.h"
#include "components/FMdiChild.h"

#include <QTimer>

class TClientDataSet;
class TDataSetTableModel;

namespace Ui {
class TfrmHistoricoEmbarques;
}

// The scan history: the shipments of a day (today unless another day,
// branch or user is chosen), newest first, narrowed by a filter line, with
// the totals of what is shown; printed or exported through the report
// layouts stored for it, and the place to undo a shipment.
class TfrmHistoricoEmbarques : public TfMdiChild {
    Q_OBJECT
public:
    explicit TfrmHistoricoEmbarques(QWidget *owner);
    ~TfrmHistoricoEmbarques() override;

    // Name under which the history's report layouts are stored.
    static inline const QString Formulario = QStringLiteral("frmHistoricoEmbarques");

    // Reads the chosen day again (other stations' scans), keeping the filter.
    void Atualizar();
    void EstornarSelecionado();
    void Imprimir();

    TClientDataSet *cdsEmbarques = nullptr;

protected:
    void FormCreate() override;
    void FormShow() override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void AplicarFiltro();
    void MostrarTotais();
    void CarregarUsuarios();
    bool Selecionado(TEmbarque &embarque) const;
    void EmbarqueGravado();

    TDataSetTableModel *m_modelo = nullptr;
    // a scan's notice reloads after the scan has finished, once for a burst
    QTimer m_recarga;
    bool m_carregado = false;
    Ui::TfrmHistoricoEmbarques *ui;
};
