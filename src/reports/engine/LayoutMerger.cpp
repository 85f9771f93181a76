#include "reports/engine/LayoutMerger.h"

namespace rpt {

namespace {

template <typename T>
T *byName(QList<T> &list, const QString &name)
{
    for (T &item : list)
        if (!name.isEmpty() && item.name == name)
            return &item;
    return nullptr;
}

// An object of the derived layout replaces the base's object of that name
// wherever it is in the base; a band likewise.
void mergeObjects(Layout &result, Band &target, const Band &derived)
{
    for (const ReportObject &object : derived.objects) {
        if (ReportObject *existing = result.findObject(object.name))
            *existing = object;
        else
            target.objects.append(object);
    }
}

void mergeBands(Layout &result, ReportPage &target, const ReportPage &derived)
{
    for (const Band &band : derived.bands) {
        if (Band *existing = result.findBand(band.name)) {
            Band replacement = band;
            replacement.objects = existing->objects;
            *existing = replacement;
            mergeObjects(result, *result.findBand(band.name), band);
        } else {
            Band added = band;
            added.objects.clear();
            target.bands.append(added);
            mergeObjects(result, target.bands.last(), band);
        }
    }
}

} // namespace

Layout LayoutMerger::merge(const Layout &base, const Layout &derived)
{
    Layout result = base;
    result.name = derived.name.isEmpty() ? base.name : derived.name;
    result.base = derived.base;
    if (!derived.script.isEmpty())
        result.script = base.script.isEmpty() ? derived.script : base.script + QLatin1Char('\n') + derived.script;
    for (const Variable &v : derived.variables) {
        const int i = result.variableIndex(v.name);
        if (i >= 0)
            result.variables[i] = v;
        else
            result.variables.append(v);
    }
    for (const ReportPage &page : derived.pages) {
        ReportPage *target = byName(result.pages, page.name);
        if (!target) {
            ReportPage added = page;
            added.bands.clear();
            result.pages.append(added);
            target = &result.pages.last();
        } else {
            const QList<Band> bands = target->bands;
            *target = page;
            target->bands = bands;
        }
        mergeBands(result, *target, page);
    }
    for (const DialogPage &dialog : derived.dialogs) {
        DialogPage *target = byName(result.dialogs, dialog.name);
        if (!target) {
            result.dialogs.append(dialog);
            continue;
        }
        const QList<DialogControl> controls = target->controls;
        *target = dialog;
        target->controls = controls;
        for (const DialogControl &control : dialog.controls) {
            if (DialogControl *existing = byName(target->controls, control.name))
                *existing = control;
            else
                target->controls.append(control);
        }
    }
    return result;
}

} // namespace rpt
