/*
 * Shows a progress display over a panel. The constructor adds a hidden bar and status label to the
 * panel. When the panel has a parent, it also lays a white TPanelDraw sheet over that parent,
 * loaded with the frames of TdmProgresso's image list and a caption, and then hides the panel and
 * its other visible children. In animated mode the percentage of m_posicao over m_total picks the
 * frame; in bar mode each Avancar adds one to the bar. Finalizar deletes what the constructor made
 * and gives the panel and its children back; the destructor calls it when that has not yet
 * happened.
 */
#include "reports/Progresso.h"

#include "components/TVXImageList.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/SQLQuery.h"
#include "reports/DmProgresso.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>

namespace {

const QString TextoPadrao = QStringLiteral("Aguarde... Gerando Relatório");
// Height kept at the sheet's foot for the caption label; the frame square is fitted above it.
constexpr int AlturaTexto = 24;
constexpr int LadoMaximo = 300;

void definirLegenda(QWidget *painel, const QString &texto)
{
    // panels show their caption as a property (the layout's "Caption")
    painel->setProperty("Caption", texto);
}

void definirTamanhoFonte(QWidget *painel, int pontos)
{
    QFont f = painel->font();
    f.setPointSize(pontos);
    painel->setFont(f);
}

} // namespace

TPanelDraw::TPanelDraw(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PanelDraw"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
}

void TPanelDraw::DefinirQuadros(QVector<QImage> quadros, const QRect &retangulo)
{
    m_quadros = std::move(quadros);
    m_retangulo = retangulo;
}

void TPanelDraw::DefinirRetangulo(const QRect &retangulo)
{
    m_retangulo = retangulo;
    update();
}

void TPanelDraw::MostrarQuadro(int indice)
{
    m_indice = indice;
    ++m_repinturas;
    // repaint paints at once, unlike update, and each call counts in m_repinturas.
    repaint();
}

void TPanelDraw::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    // The index -1 of a fresh sheet, or an index past the loaded frames, leaves the sheet plain
    // white.
    if (m_indice >= 0 && m_indice < m_quadros.size())
        p.drawImage(m_retangulo, m_quadros.at(m_indice));
}

// Worked: a client of 800×400 leaves 376 above the caption, both sides reach 300, and the square
// is (250, 38, 300, 300). PreparoRelatorio's strip of 800×64 leaves 40, the smaller side, which
// gives (380, 0, 40, 40). A client under AlturaTexto high is held at side 0.
QRect TProgresso::RetanguloQuadro(const QSize &cliente)
{
    const int altura = cliente.height() - AlturaTexto;
    const int largura = cliente.width();
    int lado;
    if (altura >= LadoMaximo && largura >= LadoMaximo)
        lado = LadoMaximo;
    else if (altura < largura)
        lado = altura;
    else
        lado = largura;
    lado = qMax(0, lado);
    return QRect(largura / 2 - lado / 2, altura / 2 - lado / 2, lado, lado);
}

TProgresso::TProgresso(QWidget *painel, bool mostrarPrimeiroQuadro) : m_painel(painel)
{
    ModoAnimado(true);
    m_consulta = new TSQLQuery(painel);
    m_consulta->setObjectName(QStringLiteral("sqlContagem"));

    m_barra = new QProgressBar(painel);
    m_barra->setObjectName(QStringLiteral("pbProgresso"));
    m_barra->setGeometry(painel->rect());
    m_barra->setAlignment(Qt::AlignCenter);
    m_barra->setFormat(QStringLiteral("%p%"));
    m_barra->setStyleSheet(QStringLiteral(
        "QProgressBar { font-weight: bold; text-align: center; }"
        "QProgressBar::chunk { background: qlineargradient(x1:0, y1:0, x2:1, y2:0,"
        " stop:0 rgb(125, 192, 255), stop:1 rgb(0, 101, 202)); }"));
    m_barra->hide();
    m_status = new QLabel(painel);
    m_status->setObjectName(QStringLiteral("lbStatus"));
    m_status->setGeometry(0, qMax(0, painel->height() - 16), painel->width(), 16);
    m_status->hide();
    definirLegenda(painel, TextoPadrao);

    // The sheet covers the panel's parent, not the panel; a panel without a parent gets only the
    // bar and the status label.
    QWidget *hospedeiro = painel->parentWidget();
    if (hospedeiro) {
        for (QFrame *chanfro : hospedeiro->findChildren<QFrame *>(Qt::FindDirectChildrenOnly))
            if (chanfro->frameShape() == QFrame::HLine || chanfro->frameShape() == QFrame::VLine
                || chanfro->frameShape() == QFrame::Box)
                chanfro->lower();
        painel->raise();

        m_folha = new TPanelDraw(hospedeiro);
        m_folha->setGeometry(0, 0, hospedeiro->width(), hospedeiro->height());
        m_folha->show();
        m_folha->raise();
        m_dm = new TdmProgresso(this);
        QVector<QImage> quadros;
        const TVXImageCollection &imagens = m_dm->listaProg->Images();
        for (int i = 0; i < imagens.Count(); ++i)
            quadros << imagens.Item(i).Image();
        m_folha->DefinirQuadros(quadros, RetanguloQuadro(m_folha->size()));
        // m_ultimoQuadro starts at 0, so AtualizarQuadro does not draw frame 0 from the start;
        // without this flag the sheet stays white until the first percent is reached.
        if (mostrarPrimeiroQuadro)
            m_folha->MostrarQuadro(0);

        m_texto = new QLabel(TextoPadrao, m_folha);
        m_texto->setObjectName(QStringLiteral("lbTexto"));
        QFont f = m_texto->font();
        f.setPointSize(14);
        m_texto->setFont(f);
        m_texto->setAlignment(Qt::AlignCenter);
        m_texto->setGeometry(0, m_folha->height() - AlturaTexto, m_folha->width(), AlturaTexto);
        m_texto->show();
        m_texto->raise();
    }

    // Only children visible now are hidden and remembered, so Finalizar does not show what the
    // panel had already hidden.
    for (QWidget *filho : painel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (filho == m_barra || filho == m_status || !filho->isVisible())
            continue;
        m_ocultos << filho;
        filho->hide();
    }
    painel->hide();
}

void TProgresso::Redimensionar()
{
    QWidget *hospedeiro = m_painel ? m_painel->parentWidget() : nullptr;
    if (!hospedeiro || !m_folha)
        return;
    m_folha->setGeometry(0, 0, hospedeiro->width(), hospedeiro->height());
    m_folha->DefinirRetangulo(RetanguloQuadro(m_folha->size()));
    if (m_texto)
        m_texto->setGeometry(0, m_folha->height() - AlturaTexto, m_folha->width(), AlturaTexto);
}

TProgresso::~TProgresso()
{
    if (!m_finalizado)
        Finalizar();
}

void TProgresso::Mensagem(const QString &texto)
{
    // Animated mode writes the panel caption and the sheet's label; bar mode writes the status
    // line, which stays shown from then on.
    if (m_animado) {
        if (m_painel)
            definirLegenda(m_painel, texto);
        if (m_texto)
            m_texto->setText(texto);
    } else if (m_status) {
        m_status->setText(texto);
        m_status->show();
    }
}

void TProgresso::ModoAnimado(bool animado)
{
    m_animado = animado;
    if (m_painel)
        definirTamanhoFonte(m_painel, animado ? 16 : 12);
}

// Restarting the position also sets the last frame back to 0, so the next step repaints as soon as
// the percentage moves.
void TProgresso::DefinirTotal(int n)
{
    m_total = n;
    m_posicao = 0;
    m_ultimoQuadro = 0;
}

void TProgresso::DefinirMaximo(int n)
{
    if (m_barra) {
        m_barra->setMaximum(n);
        m_barra->setValue(0);
    }
    m_posicao = 0;
    m_total = n;
}

void TProgresso::DefinirContagem(int n)
{
    if (m_animado) {
        DefinirTotal(n);
    } else if (m_barra) {
        m_barra->setMaximum(n);
        m_barra->setValue(0);
    }
}

void TProgresso::TotalPorDataSet(TClientDataSet *dataSet)
{
    DefinirContagem(dataSet->RecordCount());
}

void TProgresso::TotalPorConsulta(TSQLQuery *consulta)
{
    DefinirContagem(ContarRegistros(consulta));
}

// Worked: "select * from X where A = :A" runs as the three lines "Select count(*) as registros
// from (", the statement and ")". Each parameter found by name on the wrapper takes the caller's
// value.
int TProgresso::ContarRegistros(TSQLQuery *consulta)
{
    try {
        TSQLQuery contagem;
        contagem.SQLConnection = consulta->SQLConnection;
        contagem.SQL = QStringList{QStringLiteral("Select count(*) as registros from (")} + consulta->SQL
                       + QStringList{QStringLiteral(")")};
        for (int i = 0; i < consulta->Params().Count(); ++i) {
            const TParam &p = consulta->Params()[i];
            if (TParam *copia = contagem.Params().FindParam(p.Name()))
                copia->setValue(p.Value());
        }
        contagem.Open();
        return contagem.IsEmpty() ? 0 : contagem.FieldByName(QStringLiteral("registros")).AsInteger();
    } catch (const std::exception &) {
        // a statement the wrapper cannot hold (an ORDER BY with FIRST, a
        // procedure call...): count by walking the query itself
        if (!consulta->Active())
            consulta->Open();
        // The fallback leaves the caller's query open and back on its first row.
        int n = 0;
        for (consulta->First(); !consulta->Eof(); consulta->Next())
            ++n;
        consulta->First();
        return n;
    }
}

void TProgresso::AtualizarQuadro()
{
    if (m_animado) {
        // an operation without a total shows no progress rather than dividing by zero
        const int indice = m_total > 0 ? int(qMin<qint64>(100, qint64(m_posicao) * 100 / m_total)) : 0;
        // Only a change of frame repaints: with a total of 1000, steps 1 to 9 all give 0 and draw
        // nothing, so repaints follow percentages rather than steps.
        if (indice != m_ultimoQuadro && m_folha) {
            m_ultimoQuadro = indice;
            m_folha->MostrarQuadro(indice);
        }
    } else if (m_barra) {
        // Bar mode ignores m_posicao: it adds one per call and stops at the maximum.
        m_barra->setValue(qMin(m_barra->maximum(), m_barra->value() + 1));
        m_barra->show();
    }
}

void TProgresso::Avancar()
{
    if (m_animado)
        ++m_posicao;
    AtualizarQuadro();
}

void TProgresso::Posicionar(int n)
{
    m_posicao = n;
    Avancar();
}

// Deleting through the QPointers does no harm a second time, since they are null by then; m_dm is
// a raw pointer and is nulled by hand.
void TProgresso::Finalizar()
{
    m_finalizado = true;
    delete m_barra;
    delete m_status;
    delete m_dm;
    m_dm = nullptr;
    delete m_texto;
    delete m_folha;
    delete m_consulta;
    if (m_painel) {
        definirTamanhoFonte(m_painel, 8);
        definirLegenda(m_painel, QString());
        m_painel->show();
    }
    for (const QPointer<QWidget> &w : std::as_const(m_ocultos))
        if (w)
            w->show();
    m_ocultos.clear();
}
