#pragma once

#include "components/FMdiChild.h"

#include <QMainWindow>

class QMdiArea;

// The main window: an MDI frame that hosts the scan window and ends the
// program when the scan window is closed.
class TfrmPrinc : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmPrinc(QWidget *parent = nullptr);

    QMdiArea *mdiArea() const { return m_area; }

    void FormCreate();
    void FormShow();
    // Replaces the scan window's own close handling.
    void FrmExpedoraClose(TfMdiChild *sender, TfMdiChild::TCloseAction &action);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QMdiArea *m_area;
    bool m_mostrada = false;
};
