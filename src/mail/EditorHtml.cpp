/*
 * A formatting toolbar for a QTextEdit holding rich text. The constructor lays out a font list, a
 * size list and tool buttons; each button runs one command on the editor's cursor and then hands
 * the focus back. The colour, image and link dialogs are reached through replaceable static
 * function objects. Sizes go from the combo index through an HTML size to points, and CorpoHtml
 * returns the body of the edited document as HTML.
 */
#include "mail/EditorHtml.h"

#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>
#include <QToolButton>

TEditorHtml::TEditorHtml(QTextEdit *editor, QWidget *parent) : QWidget(parent), m_editor(editor)
{
    setObjectName(QStringLiteral("tbEditor"));
    editor->setAcceptRichText(true);
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(1);
    combofont = new QComboBox(this);
    combofont->setObjectName(QStringLiteral("combofont"));
    // Lists every installed font family; choosing one applies it through Fonte.
    combofont->addItems(QFontDatabase::families());
    connect(combofont, &QComboBox::textActivated, this, &TEditorHtml::Fonte);
    ComboSize = new QComboBox(this);
    ComboSize->setObjectName(QStringLiteral("ComboSize"));
    ComboSize->addItems({QStringLiteral("Pequena"), QStringLiteral("Média"), QStringLiteral("Normal"),
                         QStringLiteral("Maior"), QStringLiteral("Grande"), QStringLiteral("Extra Grande")});
    // Index 2, Normal, is HTML size 3, which is 12 points.
    ComboSize->setCurrentIndex(2);
    connect(ComboSize, &QComboBox::activated, this, &TEditorHtml::Tamanho);
    l->addWidget(combofont);
    l->addWidget(ComboSize);
    l->addWidget(Botao(QStringLiteral("btNegrito"), QStringLiteral("Negrito"), QStringLiteral("N"), [this] { Negrito(); }));
    l->addWidget(Botao(QStringLiteral("btItalico"), QStringLiteral("Itálico"), QStringLiteral("I"), [this] { Italico(); }));
    l->addWidget(Botao(QStringLiteral("btSublinhado"), QStringLiteral("Sublinhado"), QStringLiteral("S"), [this] { Sublinhado(); }));
    l->addWidget(Botao(QStringLiteral("btCor"), QStringLiteral("Selecione a cor para o Texto"), QStringLiteral("Cor"),
                       [this] { CorTexto(); }));
    l->addWidget(Botao(QStringLiteral("btNumeracao"), QStringLiteral("Numeração"), QStringLiteral("1."), [this] { ListaNumerada(); }));
    l->addWidget(Botao(QStringLiteral("btMarcadores"), QStringLiteral("Marcadores"), QStringLiteral("•"), [this] { ListaMarcadores(); }));
    l->addWidget(Botao(QStringLiteral("btAumentarRecuo"), QStringLiteral("Aumentar recuo"), QStringLiteral("→"),
                       [this] { AumentarRecuo(); }));
    l->addWidget(Botao(QStringLiteral("btDiminuirRecuo"), QStringLiteral("Diminuir recuo"), QStringLiteral("←"),
                       [this] { DiminuirRecuo(); }));
    l->addWidget(Botao(QStringLiteral("btImagem"), QStringLiteral("Imagem"), QStringLiteral("Img"), [this] { Imagem(); }));
    l->addWidget(Botao(QStringLiteral("btEsquerda"), QStringLiteral("Alinhar à esquerda"), QStringLiteral("Esq"),
                       [this] { Alinhar(Qt::AlignLeft); }));
    l->addWidget(Botao(QStringLiteral("btCentro"), QStringLiteral("Centralizar"), QStringLiteral("Cen"),
                       [this] { Alinhar(Qt::AlignHCenter); }));
    l->addWidget(Botao(QStringLiteral("btDireita"), QStringLiteral("Alinhar à direita"), QStringLiteral("Dir"),
                       [this] { Alinhar(Qt::AlignRight); }));
    l->addWidget(Botao(QStringLiteral("btLinha"), QStringLiteral("Linha horizontal"), QStringLiteral("—"),
                       [this] { LinhaHorizontal(); }));
    l->addWidget(Botao(QStringLiteral("btHiperlink"), QStringLiteral("Hiperlink"), QStringLiteral("Link"), [this] { Hiperlink(); }));
    l->addWidget(Botao(QStringLiteral("btDesfazer"), QStringLiteral("Desfazer"), QStringLiteral("↶"), [this] { m_editor->undo(); }));
    l->addWidget(Botao(QStringLiteral("btRecortar"), QStringLiteral("Recortar (Ctrl+X)"), QStringLiteral("✂"),
                       [this] { m_editor->cut(); }));
    l->addWidget(Botao(QStringLiteral("btCopiar"), QStringLiteral("Copiar (Ctrl+C)"), QStringLiteral("⎘"), [this] { m_editor->copy(); }));
    l->addWidget(Botao(QStringLiteral("btColar"), QStringLiteral("Colar (Ctrl+V)"), QStringLiteral("📋"), [this] { m_editor->paste(); }));
    l->addStretch();
}

QToolButton *TEditorHtml::Botao(const QString &nome, const QString &dica, const QString &texto,
                                const std::function<void()> &acao)
{
    auto *b = new QToolButton(this);
    b->setObjectName(nome);
    b->setToolTip(dica);
    b->setText(texto);
    b->setFocusPolicy(Qt::NoFocus); // the selection stays in the editor
    // The action is copied into the slot. The focus goes back to the editor after each click, so
    // typing continues where it was.
    connect(b, &QToolButton::clicked, this, [this, acao] {
        acao();
        m_editor->setFocus();
    });
    return b;
}

std::function<QColor(QWidget *)> &TEditorHtml::EscolherCor()
{
    // Each hook returns a reference to a function-local static, so assigning to it replaces the
    // dialog for every editor, for example with a fixed answer.
    static std::function<QColor(QWidget *)> f = [](QWidget *pai) { return QColorDialog::getColor(Qt::black, pai); };
    return f;
}

std::function<QString(QWidget *)> &TEditorHtml::EscolherImagem()
{
    static std::function<QString(QWidget *)> f = [](QWidget *pai) {
        return QFileDialog::getOpenFileName(pai, QStringLiteral("Imagem"), QString(),
                                            QStringLiteral("Imagens (*.jpg *.jpeg *.png *.gif *.bmp)"));
    };
    return f;
}

std::function<QString(QWidget *)> &TEditorHtml::InformarLink()
{
    static std::function<QString(QWidget *)> f = [](QWidget *pai) {
        return QInputDialog::getText(pai, QStringLiteral("Hiperlink"), QStringLiteral("Endereço"), QLineEdit::Normal,
                                     QStringLiteral("http://"));
    };
    return f;
}

int TEditorHtml::TamanhoHtml(int indice)
{
    // The six entries of ComboSize map to HTML sizes 1, 2, 3, 5, 6 and 7, skipping 4. Out-of-range
    // indexes clamp to the nearest end, so -1 gives 1.
    static const int tamanhos[] = {1, 2, 3, 5, 6, 7};
    return tamanhos[qBound(0, indice, 5)];
}

qreal TEditorHtml::PontosDoTamanho(int tamanhoHtml)
{
    // The points browsers give <font size="1">..<font size="7">.
    static const qreal pontos[] = {7.5, 10, 12, 13.5, 18, 24, 36};
    // Size 5 gives 18 points; sizes outside 1..7 clamp, so 0 gives 7.5.
    return pontos[qBound(1, tamanhoHtml, 7) - 1];
}

QString TEditorHtml::CorpoHtml(const QTextEdit *editor)
{
    // toHtml returns a whole document. The greedy capture keeps everything between the body tags,
    // and without those tags the full HTML is returned.
    const QString html = editor->toHtml();
    static const QRegularExpression corpo(QStringLiteral("<body[^>]*>(.*)</body>"),
                                          QRegularExpression::DotMatchesEverythingOption);
    const auto m = corpo.match(html);
    return m.hasMatch() ? m.captured(1).trimmed() : html;
}

void TEditorHtml::Negrito()
{
    QTextCharFormat f;
    // Toggles from the format at the cursor: any weight from Bold up becomes Normal, and anything
    // lighter becomes Bold.
    f.setFontWeight(m_editor->textCursor().charFormat().fontWeight() >= QFont::Bold ? QFont::Normal : QFont::Bold);
    m_editor->mergeCurrentCharFormat(f);
}

void TEditorHtml::Italico()
{
    QTextCharFormat f;
    // Italic and underline likewise invert the state found at the cursor.
    f.setFontItalic(!m_editor->textCursor().charFormat().fontItalic());
    m_editor->mergeCurrentCharFormat(f);
}

void TEditorHtml::Sublinhado()
{
    QTextCharFormat f;
    f.setFontUnderline(!m_editor->textCursor().charFormat().fontUnderline());
    m_editor->mergeCurrentCharFormat(f);
}

void TEditorHtml::CorTexto()
{
    // A cancelled dialog gives an invalid colour and changes nothing.
    const QColor cor = EscolherCor()(this);
    if (!cor.isValid())
        return;
    QTextCharFormat f;
    f.setForeground(cor);
    m_editor->mergeCurrentCharFormat(f);
}

void TEditorHtml::Fonte(const QString &familia)
{
    QTextCharFormat f;
    f.setFontFamilies({familia});
    m_editor->mergeCurrentCharFormat(f);
}

void TEditorHtml::Tamanho(int indice)
{
    QTextCharFormat f;
    // Example: index 3 (Maior) is HTML size 5, which is set as 18 points.
    f.setFontPointSize(PontosDoTamanho(TamanhoHtml(indice)));
    m_editor->mergeCurrentCharFormat(f);
}

void TEditorHtml::Lista(int estilo)
{
    // The whole change is one edit block, so a single undo reverts it.
    QTextCursor c = m_editor->textCursor();
    QTextList *atual = c.currentList();
    c.beginEditBlock();
    if (atual && atual->format().style() == estilo) {
        // The same command again takes the paragraphs out of the list.
        for (int i = atual->count() - 1; i >= 0; --i) {
            QTextBlock b = atual->item(i);
            atual->remove(b);
            QTextCursor bc(b);
            QTextBlockFormat bf = bc.blockFormat();
            bf.setIndent(0);
            bc.setBlockFormat(bf);
        }
    } else {
        // Otherwise a list of the requested style is created over the cursor's paragraphs, also
        // when they sit in a list of another style.
        QTextListFormat lf;
        lf.setStyle(QTextListFormat::Style(estilo));
        c.createList(lf);
    }
    c.endEditBlock();
}

void TEditorHtml::ListaNumerada() { Lista(QTextListFormat::ListDecimal); }
void TEditorHtml::ListaMarcadores() { Lista(QTextListFormat::ListDisc); }

void TEditorHtml::Recuo(int passo)
{
    QTextCursor c = m_editor->textCursor();
    QTextBlockFormat f = c.blockFormat();
    // The indent moves one level per click and never goes below 0.
    f.setIndent(qMax(0, f.indent() + passo));
    c.setBlockFormat(f);
}

void TEditorHtml::AumentarRecuo() { Recuo(1); }
void TEditorHtml::DiminuirRecuo() { Recuo(-1); }

void TEditorHtml::Imagem()
{
    const QString arquivo = EscolherImagem()(this);
    if (arquivo.isEmpty())
        return;
    QTextImageFormat f;
    // The image is referenced by its file path, which becomes its name in the document.
    f.setName(arquivo);
    m_editor->textCursor().insertImage(f);
}

// Sets the alignment of the current paragraph.
void TEditorHtml::Alinhar(Qt::Alignment alinhamento) { m_editor->setAlignment(alinhamento); }

void TEditorHtml::LinhaHorizontal() { m_editor->textCursor().insertHtml(QStringLiteral("<hr />")); }

void TEditorHtml::Hiperlink()
{
    // An answer that is empty after trimming, or a cancelled dialog, inserts nothing.
    const QString endereco = InformarLink()(this).trimmed();
    if (endereco.isEmpty())
        return;
    QTextCursor c = m_editor->textCursor();
    QTextCharFormat f;
    f.setAnchor(true);
    f.setAnchorHref(endereco);
    f.setForeground(QColor(Qt::blue));
    f.setFontUnderline(true);
    // With no selection, the address itself is inserted as the link text. With a selection, the
    // selected text becomes the link, blue and underlined.
    if (!c.hasSelection())
        c.insertText(endereco, f);
    else
        c.mergeCharFormat(f);
}
