#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <vector>

class Job;

enum TVXDownloadType { tdSempreBaixar, tdBaixarInexistente };

// One file of a download list.
class TVXDownloadItem {
public:
    QString Arquivo;  // appended to the list's address; its file-name part is the local name
    QString Destino;  // local folder; "%APP%" (any case) stands for the program's folder
    TVXDownloadType Tipo = tdBaixarInexistente;
    bool Enabled = false;

    QString DisplayName() const;
};

// The files of a list, in order.
class TVXDownloadCollection {
public:
    TVXDownloadItem *Add();
    int Count() const { return int(m_itens.size()); }
    TVXDownloadItem *Items(int i) const { return m_itens.at(size_t(i)).get(); }
    void Clear() { m_itens.clear(); }

private:
    std::vector<std::unique_ptr<TVXDownloadItem>> m_itens;
};

// Downloads its enabled files one after another, each as a job (on a worker
// thread); progress, failures and the end of the list are signalled on the
// thread of the list. A run can be cancelled; the list going away cancels it. A file is written beside its target under a temporary name
// and takes the target's place only when complete, so an interrupted or
// refused download leaves the old file as it was.
class TVXDownloadList : public QObject {
    Q_OBJECT
public:
    explicit TVXDownloadList(QObject *owner = nullptr);
    ~TVXDownloadList() override;

    TVXDownloadCollection &Arquivos() { return m_arquivos; }
    // Base address; set from the settings when the list is created.
    QString UrlServidor;

    // Starts the run; raises while a run is in progress.
    void Iniciar();
    bool EmAndamento() const { return m_emAndamento; }
    // Stops the run: the transfer in progress ends at once and its file is
    // not written; OnDownloadCanceled instead of OnDownloadComplete.
    void Cancelar();

    // Where an item is saved: Destino with %APP% resolved, a folder
    // separator at its end, and the file-name part of Arquivo.
    static QString CaminhoLocal(const TVXDownloadItem &item);

Q_SIGNALS:
    void OnProgress(TVXDownloadItem *item, qint64 Max, qint64 Position);
    // A file could not be fetched or saved; the list goes on.
    void OnDownloadError(TVXDownloadItem *item, const QString &erro);
    // After the last enabled item, once per run.
    void OnDownloadComplete();
    void OnDownloadCanceled();

private:
    void Proximo();
    void Baixar(TVXDownloadItem *item);
    void Concluido(TVXDownloadItem *item, const QString &erro);

    TVXDownloadCollection m_arquivos;
    int m_atual = -1;
    bool m_emAndamento = false;
    QPointer<Job> m_job;
};
