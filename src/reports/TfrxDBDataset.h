#pragma once

#include "reports/FonteDadosRelatorio.h"

#include <QObject>

// A further dataset a window offers to its reports: a child of the window
// (found by the runner among the window's children, in creation order) that
// gives a client dataset a report-side name ("frxDBDataset2"...).
class TfrxDBDataset : public QObject, public TFonteDadosRelatorio {
    Q_OBJECT
public:
    TfrxDBDataset(QObject *owner, const QString &userName, TClientDataSet *dataSet)
        : QObject(owner), TFonteDadosRelatorio(userName, dataSet)
    {
        setObjectName(userName);
    }

    QString UserName() const { return name(); }
    TClientDataSet *DataSet() const { return dataSet(); }
};
