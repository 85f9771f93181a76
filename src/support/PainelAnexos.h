#pragma once

#include <QWidget>
#include <functional>

class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class TAnexosTicket;
class TVXPanelForm;

// The attachment grid of the ticket windows with its buttons, and the
// dialog that puts one attachment's picture into the description.
class TPainelAnexos : public QWidget {
    Q_OBJECT
public:
    TPainelAnexos(TAnexosTicket *anexos, QPlainTextEdit *descricao, QWidget *parent);

    // Chooses the file to attach (a file dialog; tests replace it).
    std::function<QString()> EscolherArquivo;

    QTableView *dbgAnexo = nullptr;
    QPushButton *btAddAnexo = nullptr;
    QPushButton *btExcluirAnexo = nullptr;
    QPushButton *btAddImgTxt = nullptr;
    TVXPanelForm *pfAddImgTxt = nullptr;
    QListWidget *lbxImgTxt = nullptr;
    QPushButton *btSelecImgTxt = nullptr;
    QPushButton *btFecharAddImgTxt = nullptr;

    void btAddAnexoClick();
    void btExcluirAnexoClick();
    void btAddImgTxtClick();
    void pfAddImgTxtShow();
    void btSelecImgTxtClick();
    void btFecharAddImgTxtClick();

    // The add, remove and description-image buttons.
    void Habilitar(bool sim);

private:
    TAnexosTicket *m_anexos;
    QPlainTextEdit *m_descricao;
};
