#pragma once

#include "data/ListaCamposLog.h"

#include <QObject>
#include <QStringList>

class TClientDataSet;
class TDataField;
class TSQLQuery;
class TSQLStoredProc;
class TVXConfigPesq;
class TVXImageList;

// The application-wide data module. It is created before any window, and
// its creation is what creates the session. It holds the shared button
// pictures, the finder registry and the audit writer.
class TDmGlobal : public QObject {
    Q_OBJECT
public:
    explicit TDmGlobal(QObject *owner = nullptr);
    ~TDmGlobal() override;

    void DataModuleCreate();
    void ConfigurarPesquisas();

    // Appends the primary-key fields of the table, in key order. The name is
    // passed as given: the catalogue holds upper-case names.
    void CamposChavePrimaria(const QString &tabela, QStringList &lista);

    // One audit entry, texts cut to their columns; user and time come from
    // the session.
    void GravarLog(const QString &chave, const QString &tabela, const QString &campo, const QString &valorAnterior,
                   const QString &valorAtual);
    // Entries for every pending change of the dataset (call after the last
    // post, before applying). A change log that cannot be read writes nothing.
    void GravarLogDataSet(const QString &tabela, TClientDataSet *dataSet);
    // Key fields of the audit key: the fixed list of the table, else its
    // primary key, else the fields of the dataset's current index.
    void CamposChaveLog(TClientDataSet *dataSet, QStringList &lista, const QString &tabela);
    // Operation "U" keeps the field's value before the change, "M" marks it
    // changed when its text differs, "I" / "E" flag an insertion / deletion.
    static void RegistrarCampoLog(TListaCamposLog &lista, const QString &operacao, const TDataField *campo);

    TVXImageList *imPadrao = nullptr;
    TVXConfigPesq *vxConfigPesquisa = nullptr;
    TSQLStoredProc *stpGravarLog = nullptr;
    TSQLQuery *sqlCampoChavePrimaria = nullptr;

private:
    void garantirConexao();
};

// The one instance, assigned before its creation handler runs.
extern TDmGlobal *DmGlobal;

// Creates the global module as the program entry does.
TDmGlobal *CriarDmGlobal(QObject *owner);
