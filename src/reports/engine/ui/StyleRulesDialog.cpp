/*
 * Edits conditional style rules in a QTableWidget whose columns come from
 * schema::ruleAttributes(). Each attribute gives a header name, a getter that fills the cells and
 * a setter that reads them back. The constructor fills one row per rule, and the add and remove
 * buttons change the rows. rules() rebuilds StyleRule values from the cell text; accept() runs it
 * first and stays open with a warning if any value is rejected.
 */
#include "reports/engine/ui/StyleRulesDialog.h"

#include "reports/engine/LayoutSchema.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <stdexcept>

namespace rpt {

// The column count comes from the attribute list, so column N and attribute N always match by
// index.
StyleRulesDialog::StyleRulesDialog(const QList<StyleRule> &rules, QWidget *parent)
    : QDialog(parent), m_table(new QTableWidget(0, int(schema::ruleAttributes().size()), this))
{
    setObjectName(QStringLiteral("dialogoRegras"));
    setWindowTitle(QStringLiteral("Regras de estilo"));
    m_table->setObjectName(QStringLiteral("tabelaRegras"));
    QStringList headers;
    for (const auto &a : schema::ruleAttributes())
        headers.append(QString::fromLatin1(a.name));
    m_table->setHorizontalHeaderLabels(headers);
    // Only the first column stretches; the others keep their default widths.
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (const StyleRule &rule : rules)
        addRow(rule);

    auto *add = new QPushButton(QStringLiteral("Incluir"), this);
    add->setObjectName(QStringLiteral("btIncluirRegra"));
    connect(add, &QPushButton::clicked, this, [this] {
        // The new row shows a default StyleRule through the getters, and the cursor then moves to
        // its first cell.
        addRow(StyleRule{});
        m_table->setCurrentCell(m_table->rowCount() - 1, 0);
    });
    auto *remove = new QPushButton(QStringLiteral("Excluir"), this);
    remove->setObjectName(QStringLiteral("btExcluirRegra"));
    connect(remove, &QPushButton::clicked, this, [this] {
        // currentRow is -1 when no cell is current, and then nothing is removed.
        if (m_table->currentRow() >= 0)
            m_table->removeRow(m_table->currentRow());
    });
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // ActionRole places these buttons beside OK and Cancel without making them close the dialog.
    buttons->addButton(add, QDialogButtonBox::ActionRole);
    buttons->addButton(remove, QDialogButtonBox::ActionRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &StyleRulesDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &StyleRulesDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
    layout->addWidget(buttons);
    resize(760, 260);
}

// Appends a row at the end, with cell text from each attribute's getter in the same order as the
// headers.
void StyleRulesDialog::addRow(const StyleRule &rule)
{
    const int row = m_table->rowCount();
    m_table->insertRow(row);
    int column = 0;
    for (const auto &a : schema::ruleAttributes())
        m_table->setItem(row, column++, new QTableWidgetItem(a.get(rule)));
}

QList<StyleRule> StyleRulesDialog::rules() const
{
    QList<StyleRule> rules;
    for (int row = 0; row < m_table->rowCount(); ++row) {
        StyleRule rule;
        int column = 0;
        for (const auto &a : schema::ruleAttributes()) {
            const QTableWidgetItem *item = m_table->item(row, column++);
            // A missing cell item reads as an empty value, and text is trimmed before the setter
            // sees it.
            const QString value = item ? item->text().trimmed() : QString();
            try {
                a.set(rule, value);
            } catch (const std::invalid_argument &e) {
                // The setter's reason is rethrown with the row counted from 1 and the attribute
                // name, for example "regra 3, <name>: <reason>".
                throw std::invalid_argument(QStringLiteral("regra %1, %2: %3")
                                                .arg(row + 1)
                                                .arg(QString::fromLatin1(a.name), QString::fromStdString(e.what()))
                                                .toStdString());
            }
        }
        // A rule with an empty condition is rejected even when every setter accepted its value.
        if (rule.condition.isEmpty())
            throw std::invalid_argument(QStringLiteral("regra %1 sem condição").arg(row + 1).toStdString());
        rules.append(rule);
    }
    return rules;
}

void StyleRulesDialog::accept()
{
    try {
        // The result is discarded; the call is made only for the exceptions it throws.
        rules();
    } catch (const std::invalid_argument &e) {
        QMessageBox::warning(this, QStringLiteral("Alerta"), QStringLiteral("Regra inválida: %1").arg(QString::fromStdString(e.what())));
        // Returning without QDialog::accept leaves the dialog open so the value can be corrected.
        return;
    }
    QDialog::accept();
}

} // namespace rpt
