#pragma once

#include <QFrame>

class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class TParametro;

// One row of the parameters window: the parameter's name (double-click
// copies a reference to it), its description and an editor for its value,
// a drop-down list when the parameter has options.
class TParamItem : public QFrame {
    Q_OBJECT
public:
    static constexpr int Altura = 85;

    // Reads the parameter's value; the row lives on the scroll box.
    TParamItem(QScrollArea *scrollBox, TParametro *parametro);

    TParametro *Parametro;
    QLabel *lbNome;
    QLabel *lbDescricao;
    QLineEdit *edValor = nullptr;
    QComboBox *cbValor = nullptr;

    // Index of the option matching the value, ignoring case (the last of
    // several), or -1.
    static int IndiceDaOpcao(const QStringList &opcoes, const QString &valor);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CriarEdit(const QString &valor);
    void CriarCombo(const QString &valor);
    void CopiarReferencia();
};
