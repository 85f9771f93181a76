#pragma once

#include "reports/engine/ReportPreparation.h"

#include <QObject>
#include <QPointer>
#include <exception>
#include <functional>

class QPushButton;
class TProgresso;
namespace rpt {
class ReportPreview;
}

// Prepares the runner's report for a preview window while the window stays
// alive: the progress display on a strip at the foot of the window with
// "Cancelar" (Esc and closing the window do the same), the pages in the
// preview as soon as they are done. Cancelled or failed, the window is to
// close: nothing half prepared is printed or exported. A child of the window.
class TPreparoRelatorio : public QObject {
    Q_OBJECT
public:
    static constexpr int AlturaFaixa = 64;

    // ocupado(true) while preparing: the window disables what needs the whole report.
    TPreparoRelatorio(rpt::Report &relatorio, QWidget *janela, rpt::ReportPreview *preview,
                      std::function<void(bool)> ocupado);
    ~TPreparoRelatorio() override;

    void Iniciar();
    void Cancelar();
    bool Preparando() const { return m_preparo.isRunning(); }
    // What stopped the preparation (empty when it ended well or was cancelled).
    std::exception_ptr Erro() const { return m_erro; }
    bool Cancelado() const { return m_cancelado; }

signals:
    void Concluido();
    // Cancelled or failed: the window closes.
    void Interrompido();

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    void MostrarFaixa();
    void RemoverFaixa();
    void Terminar(bool bem);

    rpt::Report &m_relatorio;
    rpt::ReportPreparation m_preparo;
    QPointer<QWidget> m_janela;
    QPointer<rpt::ReportPreview> m_preview;
    std::function<void(bool)> m_ocupado;
    QPointer<QWidget> m_faixa;
    TProgresso *m_progresso = nullptr;
    QPushButton *m_cancelar = nullptr;
    std::exception_ptr m_erro;
    bool m_cancelado = false;
};
