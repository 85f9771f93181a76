#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>

class QLabel;
class QMdiArea;
class QMdiSubWindow;
class TVXImage;

// Stands for a minimised working window: a small caption strip stacked at
// the top-left of the main window's work area; clicking it brings the
// window back where it was.
class TfrmFormJanelaMinimizada : public QWidget {
    Q_OBJECT
public:
    // Placeholders carry this mark; OrganizarMinimizadas stacks them by it.
    static constexpr int TagMarcador = 99;
    static constexpr int LarguraCliente = 296;
    static constexpr int AlturaCliente = 38;
    static constexpr int MaxLegenda = 40;
    static constexpr unsigned CorNormal = 16483137;    // the suite's colour values (BGR)
    static constexpr unsigned CorRealcada = 16145416;

    // Creates the placeholder as a frameless child window of area, standing
    // for janela (the sub-window hidden behind it) at the given bounds.
    TfrmFormJanelaMinimizada(QMdiArea *area, QMdiSubWindow *janela, const QRect &limites);
    ~TfrmFormJanelaMinimizada() override;

    void DefinirLegenda(const QString &texto);
    QString Legenda() const;
    void Restaurar();
    bool Realcado() const { return m_realcado; }
    QMdiSubWindow *subJanela() const { return m_propria; }
    QMdiSubWindow *JanelaOculta() const { return m_janela; }

    // Puts every placeholder of area one below the other at its top-left.
    static void OrganizarMinimizadas(QMdiArea *area);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void FormCreate();
    bool FormCloseQuery();
    void Realcar(bool realcar);

    QPointer<QMdiSubWindow> m_janela;
    QPointer<QMdiSubWindow> m_propria;
    QRect m_limites;
    QString m_legenda;
    bool m_realcado = false;
    bool m_f4Pressionada = false;
    bool m_fechando = false;
    TVXImage *imgFundo = nullptr;
    QLabel *lbLegenda = nullptr;
    TVXImage *VXImage1 = nullptr;
    TVXImage *imgTrigger = nullptr;
    QPixmap m_fundoNormal;
    QPixmap m_fundoRealcado;
};

// The label colour of a suite colour value (stored blue-green-red).
QColor corDoValor(unsigned valor);
