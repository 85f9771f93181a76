#pragma once

#include <QLineEdit>

class QTimer;

// An edit with a chosen text alignment, an optional digits-only filter and a
// barcode-reader mode. In that mode text survives only while keys arrive in a
// burst, as a reader types them: slower, hand-typed text is erased, pasting
// is refused (copying and selecting all still work), and the window takes the
// code when Enter arrives (it sees the key before the edit, which then
// empties itself and passes Enter on to the window).
class TVXEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(Qt::Alignment Alignment READ Alignment WRITE setAlignment)
    Q_PROPERTY(bool LeitorCodBarras READ LeitorCodBarras WRITE setLeitorCodBarras)
    Q_PROPERTY(bool PermitirSomenteNumeros READ PermitirSomenteNumeros WRITE setPermitirSomenteNumeros)
public:
    // An edit made at run time is placed on its owner.
    explicit TVXEdit(QWidget *owner = nullptr);

    Qt::Alignment Alignment() const { return alignment(); }
    bool LeitorCodBarras() const { return m_leitor; }
    void setLeitorCodBarras(bool ativo);
    bool PermitirSomenteNumeros() const { return m_somenteNumeros; }
    void setPermitirSomenteNumeros(bool ativo) { m_somenteNumeros = ativo; }

    QTimer *Timer() const { return m_timer; }
    // One tick of the reader timer (public so that tests can step it).
    void TimerTick();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    // Barcode mode's handling of a key; true when the key was dealt with.
    bool TeclaDoLeitor(QKeyEvent *event);

    bool m_leitor = false;
    bool m_somenteNumeros = false;
    QTimer *m_timer = nullptr;
    int m_contador = 0;
};
