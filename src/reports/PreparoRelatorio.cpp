/*
 * Runs a report's preparation for a preview window and relays its signals: progress goes to a
 * TProgresso held in a strip at the window's foot, new pages go to the preview, and the end
 * becomes Concluido or Interrompido. Iniciar clears the last outcome, empties the preview, shows
 * the strip, reports the window busy and starts. Terminar is the one exit for every outcome: it
 * removes the strip and clears busy before it emits. Event filters turn Esc and Close on the
 * window into Cancelar while running, and keep the strip's contents placed on resize.
 */
#include "reports/PreparoRelatorio.h"

#include "reports/Progresso.h"
#include "reports/engine/ui/ReportPreview.h"

#include <QBoxLayout>
#include <QEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QPushButton>

TPreparoRelatorio::TPreparoRelatorio(rpt::Report &relatorio, QWidget *janela, rpt::ReportPreview *preview,
                                     std::function<void(bool)> ocupado)
    : QObject(janela), m_relatorio(relatorio), m_preparo(relatorio), m_janela(janela), m_preview(preview),
      m_ocupado(std::move(ocupado))
{
    setObjectName(QStringLiteral("PreparoRelatorio"));
    // The progress is narrowed to int, and a changed total goes through DefinirTotal, which
    // restarts position and frame. Worked: 5 done of 20 gives Posicionar(4), which Avancar turns
    // into position 5, frame 25.
    connect(&m_preparo, &rpt::ReportPreparation::progressed, this, [this](qint64 feito, qint64 total) {
        if (!m_progresso || total <= 0)
            return;
        if (m_progresso->Total() != int(total))
            m_progresso->DefinirTotal(int(total));
        // a step is added to the position given
        m_progresso->Posicionar(int(std::max<qint64>(0, feito - 1)));
    });
    // Iniciar left the preview empty, so the first batch hands it the pages with setReport; later
    // batches of the same object only refresh it.
    connect(&m_preparo, &rpt::ReportPreparation::pagesAdded, this, [this](const rpt::PreparedReport *paginas) {
        if (!m_preview)
            return;
        if (m_preview->report() != paginas)
            m_preview->setReport(paginas);
        else
            m_preview->pagesAdded();
    });
    connect(&m_preparo, &rpt::ReportPreparation::finished, this, [this] {
        if (m_preview) {
            if (m_preview->report() != m_relatorio.prepared())
                m_preview->setReport(m_relatorio.prepared());
            else
                m_preview->pagesAdded();
        }
        Terminar(true);
    });
    // the pages done so far are gone with the preparation: the preview lets them go
    connect(&m_preparo, &rpt::ReportPreparation::failed, this, [this] {
        // Kept before Terminar so that handlers of Interrompido can already read Erro();
        // m_cancelado below is set early for Cancelado() in the same way.
        m_erro = m_preparo.error();
        if (m_preview)
            m_preview->setReport(nullptr);
        Terminar(false);
    });
    connect(&m_preparo, &rpt::ReportPreparation::canceled, this, [this] {
        m_cancelado = true;
        if (m_preview)
            m_preview->setReport(nullptr);
        Terminar(false);
    });
    janela->installEventFilter(this);
}

TPreparoRelatorio::~TPreparoRelatorio()
{
    // the window goes: what it was preparing stops with it, quietly
    disconnect(&m_preparo, nullptr, this, nullptr);
    if (m_preparo.isRunning() && m_preview)
        m_preview->setReport(nullptr);
    // Cancelled after the disconnect, so no canceled signal reaches Terminar and no Interrompido
    // is emitted while the window is torn down.
    m_preparo.cancel();
    delete m_progresso;
}

void TPreparoRelatorio::Iniciar()
{
    m_erro = nullptr;
    m_cancelado = false;
    if (m_preview)
        m_preview->setReport(nullptr);
    MostrarFaixa();
    if (m_ocupado)
        m_ocupado(true);
    m_preparo.start();
}

void TPreparoRelatorio::Cancelar()
{
    m_preparo.cancel();
}

void TPreparoRelatorio::MostrarFaixa()
{
    if (!m_janela || m_faixa)
        return;
    // the display covers its host: a strip of its own at the foot of the
    // window, so that the pages already done stay in sight above it
    m_faixa = new QWidget(m_janela);
    m_faixa->setObjectName(QStringLiteral("pnPreparo"));
    m_faixa->setFixedHeight(AlturaFaixa);
    // Inside a box layout the strip takes the last place, below what is already there; otherwise
    // it is laid over the bottom AlturaFaixa pixels.
    if (auto *caixa = qobject_cast<QBoxLayout *>(m_janela->layout()))
        caixa->addWidget(m_faixa);
    else
        m_faixa->setGeometry(0, m_janela->height() - AlturaFaixa, m_janela->width(), AlturaFaixa);
    m_faixa->resize(std::max(m_janela->width(), 1), AlturaFaixa);
    m_faixa->show();
    auto *painel = new QWidget(m_faixa);
    painel->setObjectName(QStringLiteral("pnProgresso"));
    painel->setGeometry(m_faixa->rect());
    // TProgresso hides the panel and covers its parent, the strip, with its sheet; the button is
    // raised last so that it stays above that sheet.
    m_progresso = new TProgresso(painel, true);
    m_cancelar = new QPushButton(QStringLiteral("Cancelar"), m_faixa);
    m_cancelar->setObjectName(QStringLiteral("btCancelar"));
    connect(m_cancelar, &QPushButton::clicked, this, &TPreparoRelatorio::Cancelar);
    m_faixa->installEventFilter(this);
    m_progresso->Redimensionar();
    m_cancelar->adjustSize();
    // The button sits 8 pixels from the right edge and is centred in height: a strip 800 wide with
    // a 90×30 button gives x 702, y 17.
    m_cancelar->move(m_faixa->width() - m_cancelar->width() - 8, (AlturaFaixa - m_cancelar->height()) / 2);
    m_cancelar->show();
    m_cancelar->raise();
}

void TPreparoRelatorio::RemoverFaixa()
{
    if (m_progresso) {
        m_progresso->Finalizar();
        delete m_progresso;
        m_progresso = nullptr;
    }
    // The button is a child of the strip and is deleted with it; a strip already gone leaves
    // m_faixa null, and deleting null does nothing.
    m_cancelar = nullptr;
    delete m_faixa.data();
}

void TPreparoRelatorio::Terminar(bool bem)
{
    RemoverFaixa();
    if (m_ocupado)
        m_ocupado(false);
    if (bem)
        emit Concluido();
    else
        emit Interrompido();
}

bool TPreparoRelatorio::eventFilter(QObject *objeto, QEvent *evento)
{
    if (objeto == m_faixa && evento->type() == QEvent::Resize && m_progresso) {
        m_progresso->Redimensionar();
        if (m_cancelar)
            m_cancelar->move(m_faixa->width() - m_cancelar->width() - 8, (AlturaFaixa - m_cancelar->height()) / 2);
    }
    if (objeto == m_janela && m_preparo.isRunning()) {
        // Returning true keeps Esc from reaching the window itself.
        if (evento->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(evento)->key() == Qt::Key_Escape) {
            Cancelar();
            return true;
        }
        // closing the window stops the preparation; the window closes as asked
        if (evento->type() == QEvent::Close)
            Cancelar();
    }
    return QObject::eventFilter(objeto, evento);
}
