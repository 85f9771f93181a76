#pragma once

#include <QColor>
#include <QStyledItemDelegate>
#include <functional>
#include <optional>

// Colours of one grid cell.
struct TCoresCelula {
    QColor Fundo;
    QColor Texto;
};

// Paints the cells of a grid in the colours its window gives for a row
// (selected or not); a row without colours keeps the grid's.
class TDelegateCores : public QStyledItemDelegate {
public:
    using TCores = std::function<std::optional<TCoresCelula>(int linha, bool selecionada)>;
    TDelegateCores(QObject *parent, TCores cores) : QStyledItemDelegate(parent), m_cores(std::move(cores)) {}

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const auto cores = m_cores(index.row(), option->state & QStyle::State_Selected);
        if (!cores)
            return;
        // the cell is repainted in its own colours, selected or not
        option->state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        option->backgroundBrush = cores->Fundo;
        option->palette.setColor(QPalette::Text, cores->Texto);
    }

private:
    TCores m_cores;
};
