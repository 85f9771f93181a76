#pragma once

#include "platform/db/SQLQuery.h"

#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QPointer>
#include <QRect>
#include <QVector>
#include <QWidget>

class TClientDataSet;
class TdmProgresso;

// The white sheet of the animated progress display: paints the current
// frame stretched into its frame square.
class TPanelDraw : public QWidget {
    Q_OBJECT
public:
    explicit TPanelDraw(QWidget *parent);
    void DefinirQuadros(QVector<QImage> quadros, const QRect &retangulo);
    void DefinirRetangulo(const QRect &retangulo);
    void MostrarQuadro(int indice);
    int Quadro() const { return m_indice; }
    QRect Retangulo() const { return m_retangulo; }
    // How many times a new frame asked for a repaint.
    int Repinturas() const { return m_repinturas; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVector<QImage> m_quadros;
    QRect m_retangulo;
    int m_indice = -1;
    int m_repinturas = 0;
};

// Shows that a long operation runs: in animated mode a sheet over the whole
// window with a frame that follows the percentage done, in bar mode a
// gradient bar inside the panel. The panel's own controls are hidden until
// Finalizar gives them back. It paints when the event loop comes round: the
// work it follows runs in slices or as a job, never holding the thread.
class TProgresso : public QObject {
    Q_OBJECT
public:
    TProgresso(QWidget *painel, bool mostrarPrimeiroQuadro);
    ~TProgresso() override;

    void Mensagem(const QString &texto);
    void ModoAnimado(bool animado);
    void DefinirTotal(int n);
    void DefinirMaximo(int n);
    void TotalPorDataSet(TClientDataSet *dataSet);
    void TotalPorConsulta(TSQLQuery *consulta);
    void Avancar();
    void Posicionar(int n);
    void Finalizar();
    // The sheet follows its host's size (a window resized while it shows).
    void Redimensionar();

    // Rows the query would return: a count(*) around its statement, or,
    // when the server refuses that, a walk through the query itself.
    static int ContarRegistros(TSQLQuery *consulta);
    // The frame square of a sheet of the given client size.
    static QRect RetanguloQuadro(const QSize &cliente);

    bool Animado() const { return m_animado; }
    int Total() const { return m_total; }
    int Posicao() const { return m_posicao; }
    int UltimoQuadro() const { return m_ultimoQuadro; }
    TPanelDraw *Folha() const { return m_folha; }
    QProgressBar *Barra() const { return m_barra; }

private:
    void DefinirContagem(int n);
    void AtualizarQuadro();

    QPointer<QWidget> m_painel;
    bool m_animado = true;
    int m_total = 0;
    int m_posicao = 0;
    int m_ultimoQuadro = 0;
    QPointer<TSQLQuery> m_consulta;
    QPointer<QProgressBar> m_barra;
    QPointer<QLabel> m_status;
    QPointer<TPanelDraw> m_folha;
    QPointer<QLabel> m_texto;
    TdmProgresso *m_dm = nullptr;
    QVector<QPointer<QWidget>> m_ocultos;
    bool m_finalizado = false;
};
