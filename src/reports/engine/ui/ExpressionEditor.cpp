/*
 * Builds a dialog that pairs a plain-text editor with a catalogue tree of what an expression can
 * name. Each leaf of the tree is made by entry(), which stores in item roles the text to insert
 * and a description; group items carry neither. Double-clicking an item calls insertEntry(), which
 * types the stored text at the editor's cursor, and changing the current item calls describe(),
 * which shows the stored description. The caller reads the edited result through text() once the
 * dialog is accepted.
 */
#include "reports/engine/ui/ExpressionEditor.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace rpt {

namespace {

// Item data roles on column 0 of a leaf: the text a double-click inserts, and the text shown in
// the description pane.
constexpr int InsertRole = Qt::UserRole;
constexpr int DescriptionRole = Qt::UserRole + 1;

// Adds a leaf under parent; group items are made directly with QTreeWidgetItem, so only leaves
// hold insert and description data.
QTreeWidgetItem *entry(QTreeWidgetItem *parent, const QString &text, const QString &insert, const QString &description)
{
    auto *item = new QTreeWidgetItem(parent, {text});
    item->setData(0, InsertRole, insert);
    item->setData(0, DescriptionRole, description);
    return item;
}

} // namespace

ExpressionEditor::ExpressionEditor(const Layout &layout, const QList<DataSource *> &sources,
                                   const QVector<UserFunction> &functions, const QString &text, QWidget *parent)
    : QDialog(parent), m_tree(new QTreeWidget), m_edit(new QPlainTextEdit(text)), m_description(new QLabel)
{
    setWindowTitle(QStringLiteral("Editor de expressões"));
    setObjectName(QStringLiteral("ExpressionEditor"));
    m_tree->setObjectName(QStringLiteral("catalogue"));
    m_edit->setObjectName(QStringLiteral("expression"));
    m_description->setObjectName(QStringLiteral("description"));
    m_description->setWordWrap(true);
    m_tree->setHeaderHidden(true);

    auto *datasets = new QTreeWidgetItem(m_tree, {QStringLiteral("Conjuntos de dados")});
    for (DataSource *source : sources) {
        auto *ds = new QTreeWidgetItem(datasets, {source->name()});
        // A field inserts as the source name and the quoted field name in brackets: source Orders
        // with field Total gives [Orders."Total"].
        for (const QString &field : source->fieldNames())
            entry(ds, field, QStringLiteral("[%1.\"%2\"]").arg(source->name(), field),
                  QStringLiteral("Campo %1 de %2").arg(field, source->name()));
    }
    auto *variables = new QTreeWidgetItem(m_tree, {QStringLiteral("Variáveis")});
    for (const Variable &v : layout.variables)
        entry(variables, v.name, QStringLiteral("[%1]").arg(v.name), QStringLiteral("Variável: %1").arg(v.expression));
    auto *functionsRoot = new QTreeWidgetItem(m_tree, {QStringLiteral("Funções")});
    QMap<QString, QTreeWidgetItem *> categories;
    for (const UserFunction &f : functions) {
        // The reference into the map is null the first time a category is seen, so each category
        // gets exactly one group item, shared by all its functions in list order.
        QTreeWidgetItem *&category = categories[f.category];
        if (!category)
            category = new QTreeWidgetItem(functionsRoot, {f.category});
        entry(category, f.name, QStringLiteral("[%1()]").arg(f.name), f.declaration + QLatin1Char('\n') + f.description);
    }
    auto *system = new QTreeWidgetItem(m_tree, {QStringLiteral("Sistema")});
    entry(system, QStringLiteral("Page"), QStringLiteral("[Page#]"), QStringLiteral("Número da página"));
    entry(system, QStringLiteral("TotalPages"), QStringLiteral("[TotalPages#]"), QStringLiteral("Total de páginas"));
    entry(system, QStringLiteral("Date"), QStringLiteral("[Date]"), QStringLiteral("Data atual"));
    entry(system, QStringLiteral("Time"), QStringLiteral("[Time]"), QStringLiteral("Hora atual"));
    entry(system, QStringLiteral("Line"), QStringLiteral("[Line]"), QStringLiteral("Número da linha na banda de dados"));
    auto *totals = new QTreeWidgetItem(m_tree, {QStringLiteral("Totais")});
    // The four aggregates share one insert pattern with an expression and a band; COUNT takes only
    // the band, so it is added on its own below.
    for (const char *f : {"SUM", "AVG", "MIN", "MAX"})
        entry(totals, QString::fromLatin1(f), QStringLiteral("[%1(expressão, Banda)]").arg(QLatin1String(f)),
              QStringLiteral("%1 de uma expressão nas linhas de uma banda de dados").arg(QLatin1String(f)));
    entry(totals, QStringLiteral("COUNT"), QStringLiteral("[COUNT(Banda)]"), QStringLiteral("Número de linhas de uma banda de dados"));
    // Expands only the top-level groups, so each dataset and function category starts collapsed.
    m_tree->expandToDepth(0);

    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) { insertEntry(item); });
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) { describe(item); });

    // The editor sits above; below it, the catalogue and its description pane share a horizontal
    // splitter.
    auto *splitter = new QSplitter(Qt::Vertical);
    splitter->addWidget(m_edit);
    auto *lower = new QSplitter;
    lower->addWidget(m_tree);
    lower->addWidget(m_description);
    splitter->addWidget(lower);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layoutBox = new QVBoxLayout(this);
    layoutBox->addWidget(splitter);
    layoutBox->addWidget(buttons);
    resize(640, 480);
}

QString ExpressionEditor::text() const
{
    return m_edit->toPlainText();
}

void ExpressionEditor::insertEntry(QTreeWidgetItem *item)
{
    // Group items hold no InsertRole data, so double-clicking one inserts nothing; a null item is
    // treated the same way.
    const QString insert = item ? item->data(0, InsertRole).toString() : QString();
    if (!insert.isEmpty())
        m_edit->insertPlainText(insert);
}

void ExpressionEditor::describe(QTreeWidgetItem *item)
{
    // A null current item clears the description pane.
    m_description->setText(item ? item->data(0, DescriptionRole).toString() : QString());
}

} // namespace rpt
