#pragma once

#include "app/AvisosEmbarque.h"
#include "app/LeitorCodigo.h"
#include "app/SinaisSonoros.h"
#include "components/FMdiChild.h"

#include <QHash>
#include <QPointer>

class TSQLQuery;
class TfrmHistoricoEmbarques;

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
    // The invoices still to ship (F7), and the close of a dispatch day.
    void AbrirPendentes();
    void AbrirFechamento();
    // Shift change: another operator logs in without restarting the program.
    void TrocarOperador();
    // The day's shipments (F8), opened once and brought forward afterwards.
    void AbrirHistorico();
    // Undoes the last shipment this window recorded.
    void EstornarUltimo();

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
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // ProcessarCodigo for a scan's Enter, its errors told on the message line.
    void ProcessarLeitura();
    void LimparDisplays();
    // the message line and the sound of a refusal or an error
    void MostrarFalha(const QString &texto, SinaisSonoros::Evento evento);
    void Tocar(SinaisSonoros::Evento evento);
    void LerAjustesDaBancada();

    void MostrarOperador();
    // The totals hold only what this window recorded: an undo of one of
    // those takes its volumes and pairs off again.
    void EmbarqueEstornado(const TEmbarque &embarque);

    struct TContado {
        qint64 volumes = 0;
        qint64 pares = 0;
    };
    QHash<QString, TContado> m_contados;
    TEmbarque m_ultimo;
    QPointer<TfrmHistoricoEmbarques> m_historico;

    QAction *acHistoricoEmbarques = nullptr;
    QAction *acEstornarEmbarque = nullptr;
    QAction *acTrocarOperador = nullptr;
    QAction *acSenhasOperadores = nullptr;
    QAction *acPendentes = nullptr;
    QAction *acFechamento = nullptr;
    LeitorCodigo m_leitor;
    SinaisSonoros m_sinais;

    Ui::TfrmExpedora *ui;
};

// The one scan window of the program (set by the main window).
extern TfrmExpedora *frmExpedora;
