#pragma once

#include "components/FMdiChild.h"

class TSQLQuery;

namespace Ui {
class TfrmExpedora;
}

// The shipment scan window: the operator scans an invoice's code, the window
// finds the invoice, refuses what was already shipped, records the shipment
// and keeps running totals, with tones for success and failure.
class TfrmExpedora : public TfMdiChild {
    Q_OBJECT
public:
    explicit TfrmExpedora(QWidget *owner);
    ~TfrmExpedora() override;

    void ProcessarCodigo();
    void GravarEmbarque();
    void MostrarMensagem(const QString &texto);
    bool PedidoNaoEmbarcado(const QString &pedidoCliente, const QString &pedido);
    // The date chooser, then the report manager of this window's layouts.
    void AbrirRomaneio();

    bool SemSom = false;
    bool ValidarPedidoCliente = false;

    TSQLQuery *sqlCod;
    TSQLQuery *sqlAtuCod;
    TSQLQuery *sqlPedEmb;

protected:
    void FormCreate() override;
    void FormKeyPress(QChar &key) override;
    void FormDestroy() override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // ProcessarCodigo for a scan's Enter, its errors told on the message line.
    void ProcessarLeitura();
    void LimparDisplays();
    void Tocar(std::initializer_list<std::pair<int, int>> tons);

    Ui::TfrmExpedora *ui;
};

// The one scan window of the program (set by the main window).
extern TfrmExpedora *frmExpedora;
