#pragma once

#include <QString>
#include <QStringList>

#include <initializer_list>

class QHBoxLayout;
class QLineEdit;
class QObject;
class QPushButton;

class QTableView;
class QWidget;
class TClientDataSet;
class TVXDesignPanel;
class TVXPanelForm;

// Pieces the ticket windows build alike.
namespace ElementosTicket {

// A named button that does not act as a dialog's default button: Enter in
// an edit has its own handler, a default button would act a second time.
QPushButton *Botao(QWidget *pai, const char *nome, const QString &texto);
QLineEdit *Edit(QWidget *pai, const char *nome);
// A panel shown as a dialog of its own, titled so, by a panel form named nome.
TVXPanelForm *Dialogo(QObject *dono, TVXDesignPanel *painel, const char *nome, const QString &titulo);
// The edit keeps digits only (typed or pasted), as the suite's key filter.
void SomenteNumeros(QLineEdit *edit);
// A row of buttons: those of the left, a stretch, those of the right.
QHBoxLayout *LinhaBotoes(std::initializer_list<QWidget *> esquerda, std::initializer_list<QWidget *> direita);
// Puts a widget into a placeholder of a window's layout, filling it.
void Hospedar(QWidget *lugar, QWidget *conteudo);
// Shows a grid's columns in the order of the fields named (the grid's model
// is a TDataSetTableModel); columns not named keep their places after them.
void OrdemColunas(QTableView *grade, const QStringList &campos);
// The ticket being written (cdsTarefa): the ids of the ticket server's
// records, TITULO and DESCRICAO.
TClientDataSet *TabelaTarefa(QObject *dono);

} // namespace ElementosTicket
