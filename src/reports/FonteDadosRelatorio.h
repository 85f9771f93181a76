#pragma once

#include "platform/db/ClientDataSet.h"
#include "reports/engine/DataSource.h"

#include <QPointer>

class TClientDataSet;

// A client dataset as the report engine sees it: its rows in the dataset's
// present order (index and filter), under a report-side name.
class TFonteDadosRelatorio : public rpt::DataSource {
public:
    explicit TFonteDadosRelatorio(QString nome, TClientDataSet *dataSet = nullptr);

    void setDataSet(TClientDataSet *dataSet) { m_dataSet = dataSet; }
    TClientDataSet *dataSet() const;

    QString name() const override { return m_nome; }
    QStringList fieldNames() const override;
    int rowCount() const override;
    QVariant value(int row, int field) const override;
    // Its nested datasets (order items of an order) show the records of its
    // current record: the cursor goes to the row whose details print next.
    void followRow(int row) override;

private:
    QString m_nome;
    QPointer<TClientDataSet> m_dataSet;
};
