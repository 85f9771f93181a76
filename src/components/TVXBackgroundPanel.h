#pragma once

#include <QFrame>
#include <QImage>
#include <QPointer>

// Covers its owner window with a snapshot of it, dimmed or contrasted, while
// the window waits for something (the window stays visible but reads as busy).
class TVXBackgroundPanel : public QFrame {
    Q_OBJECT
public:
    // The panel stays hidden until Capturar.
    explicit TVXBackgroundPanel(QWidget *owner);

    // Takes the snapshot of the owner, adjusts brightness and contrast by the
    // given percentages (0 leaves it alone) and covers the owner with it.
    void Capturar(int brilho, int contraste);

    const QImage &Snapshot() const { return m_snapshot; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_owner;
    QImage m_snapshot;
};
