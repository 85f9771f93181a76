#pragma once

#include <QColor>
#include <QWidget>
#include <functional>

class QComboBox;
class QTextEdit;
class QToolButton;

// The toolbar of the message editor: each control applies its editing
// command to the selection (or the typing position) of a rich-text editor.
// Images are inserted by file path, so the HTML names the file in src="...".
class TEditorHtml : public QWidget {
    Q_OBJECT
public:
    TEditorHtml(QTextEdit *editor, QWidget *parent = nullptr);

    QComboBox *combofont;
    QComboBox *ComboSize;

    // The HTML sizes of "Pequena" ... "Extra Grande" and their point sizes.
    static int TamanhoHtml(int indice);
    static qreal PontosDoTamanho(int tamanhoHtml);

    // What the body of the editor's document holds, as HTML.
    static QString CorpoHtml(const QTextEdit *editor);

    // Choices asked of the user (tests answer them without a dialog): an
    // invalid colour, an empty file name or an empty address cancels.
    static std::function<QColor(QWidget *)> &EscolherCor();
    static std::function<QString(QWidget *)> &EscolherImagem();
    static std::function<QString(QWidget *)> &InformarLink();

    void Negrito();
    void Italico();
    void Sublinhado();
    void CorTexto();
    void Fonte(const QString &familia);
    void Tamanho(int indice);
    void ListaNumerada();
    void ListaMarcadores();
    void AumentarRecuo();
    void DiminuirRecuo();
    void Imagem();
    void Alinhar(Qt::Alignment alinhamento);
    void LinhaHorizontal();
    void Hiperlink();

private:
    QToolButton *Botao(const QString &nome, const QString &dica, const QString &texto, const std::function<void()> &acao);
    void Lista(int estilo);
    void Recuo(int passo);

    QTextEdit *m_editor;
};
