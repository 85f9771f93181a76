#include "reports/engine/ui/PropertyEditor.h"

#include "reports/engine/LayoutSchema.h"
#include "reports/engine/ui/DesignerDocument.h"

#include <QHeaderView>
#include <QMessageBox>
#include <stdexcept>

namespace rpt {

namespace {

const QString ContentRow = QStringLiteral("(conteúdo)");

template <typename T>
void fillRows(QTableWidget *table, const T &target, const schema::Attributes<T> &attributes)
{
    for (const auto &a : attributes) {
        const int row = table->rowCount();
        table->insertRow(row);
        auto *name = new QTableWidgetItem(QString::fromLatin1(a.name));
        name->setFlags(Qt::ItemIsEnabled);
        table->setItem(row, 0, name);
        table->setItem(row, 1, new QTableWidgetItem(a.get(target)));
    }
}

template <typename T>
void setSchemaValue(T &target, const schema::Attributes<T> &attributes, const QString &name, const QString &value)
{
    for (const auto &a : attributes)
        if (name == QLatin1String(a.name)) {
            a.set(target, value);
            return;
        }
}

} // namespace

PropertyEditor::PropertyEditor(DesignerDocument *document, QWidget *parent) : QTableWidget(0, 2, parent), m_document(document)
{
    setObjectName(QStringLiteral("propertyEditor"));
    setHorizontalHeaderLabels({QStringLiteral("Propriedade"), QStringLiteral("Valor")});
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->hide();
    connect(document, &DesignerDocument::layoutChanged, this, &PropertyEditor::refresh);
    connect(document, &DesignerDocument::selectionChanged, this, &PropertyEditor::refresh);
    connect(document, &DesignerDocument::currentPageChanged, this, &PropertyEditor::refresh);
    connect(this, &QTableWidget::cellChanged, this, &PropertyEditor::edited);
    refresh();
}

int PropertyEditor::rowOf(const QString &property) const
{
    for (int r = 0; r < rowCount(); ++r)
        if (item(r, 0) && item(r, 0)->text() == property)
            return r;
    return -1;
}

void PropertyEditor::refresh()
{
    m_filling = true;
    setRowCount(0);
    const Layout &layout = m_document->layout();
    const QString selected = m_document->selection();
    if (const ReportObject *o = layout.findObject(selected)) {
        fillRows(this, *o, schema::objectAttributes());
        const int row = rowCount();
        insertRow(row);
        auto *name = new QTableWidgetItem(ContentRow);
        name->setFlags(Qt::ItemIsEnabled);
        setItem(row, 0, name);
        setItem(row, 1, new QTableWidgetItem(o->text));
    } else if (const Band *b = layout.findBand(selected)) {
        fillRows(this, *b, schema::bandAttributes());
    } else if (m_document->currentPage() < layout.pages.size()) {
        fillRows(this, layout.pages[m_document->currentPage()], schema::pageAttributes());
    }
    m_filling = false;
}

void PropertyEditor::edited(int row, int column)
{
    if (m_filling || column != 1)
        return;
    const QString property = item(row, 0)->text();
    const QString value = item(row, 1)->text();
    const QString selected = m_document->selection();
    const int pageIndex = m_document->currentPage();
    QString error;
    if (property == QLatin1String("name") && value != selected &&
        (value.isEmpty() || m_document->layout().findObject(value) || m_document->layout().findBand(value)))
        error = QStringLiteral("o nome \"%1\" está vazio ou já existe").arg(value);
    if (error.isEmpty()) {
        try {
            m_document->apply(QStringLiteral("Alterar %1").arg(property), [&](Layout &layout) {
                if (ReportObject *o = layout.findObject(selected)) {
                    if (property == ContentRow)
                        o->text = value;
                    else
                        setSchemaValue(*o, schema::objectAttributes(), property, value);
                } else if (Band *b = layout.findBand(selected)) {
                    setSchemaValue(*b, schema::bandAttributes(), property, value);
                } else if (pageIndex < layout.pages.size()) {
                    setSchemaValue(layout.pages[pageIndex], schema::pageAttributes(), property, value);
                }
            });
        } catch (const std::invalid_argument &e) {
            error = QString::fromStdString(e.what());
        }
    }
    if (!error.isEmpty()) {
        QMessageBox::warning(this, QStringLiteral("Alerta"), QStringLiteral("Valor inválido para %1: %2").arg(property, error));
        refresh();
        return;
    }
    if (property == QLatin1String("name"))
        m_document->select(value);
}

} // namespace rpt
