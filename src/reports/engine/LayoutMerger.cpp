/*
 * Combines an inheriting layout with its base, and computes the reverse: the part of a merged
 * layout that differs from its base. merge copies the base and walks the derived pages and
 * dialogs. Their bands go to mergeBands and their objects to mergeObjects, which look names up
 * through the whole result. overrides walks a merged layout against the base and keeps only what
 * is new or differs, judged by sameAttributes over the schema tables. Its output is what merge
 * later lays back over an updated base.
 */
#include "reports/engine/LayoutMerger.h"

#include "reports/engine/LayoutSchema.h"

#include <optional>

namespace rpt {

namespace {

// Returns the first element whose name matches. An empty name never matches, so unnamed derived
// pages and dialogs are always appended as new ones.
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
    // Lookup goes through result, not target, so a match is overwritten where it already sits and
    // target only receives names not found.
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
            // An inherited band leaves the base band's settings as they are. Otherwise the derived
            // settings replace them, but the base's objects are carried over, so base objects not
            // named in the derived band survive.
            if (!band.inherited) {
                Band replacement = band;
                replacement.objects = existing->objects;
                *existing = replacement;
            }
            mergeObjects(result, *result.findBand(band.name), band);
        } else {
            // The new band starts empty and gets its objects through mergeObjects, so an object
            // whose name already exists elsewhere in the result replaces that one instead of being
            // duplicated here.
            Band added = band;
            added.objects.clear();
            added.inherited = false;
            target.bands.append(added);
            mergeObjects(result, target.bands.last(), band);
        }
    }
}

// Compares through each attribute's getter, that is, the text form the schema produces, so two
// numbers that agree after rounding to 10 significant digits count as equal. The page, band and
// dialog tables include the inherited flag, so a difference in that flag alone counts as a change.
template <typename T>
bool sameAttributes(const T &a, const T &b, const schema::Attributes<T> &attributes)
{
    for (const auto &attribute : attributes)
        if (attribute.get(a) != attribute.get(b))
            return false;
    return true;
}

bool sameObject(const ReportObject &a, const ReportObject &b)
{
    return a.kind == b.kind && a.text == b.text && a.rules == b.rules && sameAttributes(a, b, schema::objectAttributes(a.kind));
}

bool sameControl(const DialogControl &a, const DialogControl &b)
{
    return a.items == b.items && sameAttributes(a, b, schema::controlAttributes());
}

// The band as the derived layout stores it: whole when the base has none of
// its name, else only its changed or added objects, under the base's
// settings when it kept them. Nothing when nothing changed.
std::optional<Band> bandOverride(const Layout &base, const Band &band)
{
    const Band *original = base.findBand(band.name);
    if (!original)
        return band;
    Band stored;
    // Band type is not in the schema's band table, hence the separate check.
    if (band.type == original->type && sameAttributes(band, *original, schema::bandAttributes())) {
        // the base's settings stay: only the name (and the type the reader wants) is written
        stored.type = band.type;
        stored.name = band.name;
        stored.inherited = true;
    } else {
        stored = band;
        stored.objects.clear();
    }
    for (const ReportObject &object : band.objects) {
        const ReportObject *before = base.findObject(object.name);
        if (!before || !sameObject(object, *before))
            stored.objects.append(object);
    }
    if (stored.inherited && stored.objects.isEmpty())
        return std::nullopt;
    return stored;
}

} // namespace

Layout LayoutMerger::overrides(const Layout &base, const Layout &merged)
{
    Layout stored;
    // An empty name makes merge fall back to the base's name, so a layout that kept the base's
    // name follows later renames of the base.
    stored.name = merged.name == base.name ? QString() : merged.name;
    stored.base = merged.base;
    stored.timeLimit = merged.timeLimit;
    stored.script = merged.script;
    for (const Variable &v : merged.variables) {
        const int i = base.variableIndex(v.name);
        if (i < 0 || base.variables[i].expression != v.expression)
            stored.variables.append(v);
    }
    for (const ReportPage &page : merged.pages) {
        const ReportPage *original = nullptr;
        for (const ReportPage &p : base.pages)
            if (!page.name.isEmpty() && p.name == page.name)
                original = &p;
        ReportPage kept;
        // A page with unchanged settings is written as a name-only inherited shell. Its bands,
        // filtered by bandOverride, are checked against the whole base, not only this page.
        if (original && sameAttributes(page, *original, schema::pageAttributes())) {
            kept.name = page.name;
            kept.inherited = true;
        } else {
            kept = page;
            kept.bands.clear();
        }
        for (const Band &band : page.bands)
            if (std::optional<Band> b = bandOverride(base, band))
                kept.bands.append(*b);
        if (!kept.inherited || !kept.bands.isEmpty())
            stored.pages.append(kept);
    }
    for (const DialogPage &dialog : merged.dialogs) {
        const DialogPage *original = base.findDialog(dialog.name);
        DialogPage kept;
        if (original && sameAttributes(dialog, *original, schema::dialogAttributes())) {
            kept.name = dialog.name;
            kept.inherited = true;
        } else {
            kept = dialog;
            kept.controls.clear();
        }
        for (const DialogControl &control : dialog.controls) {
            const DialogControl *before = nullptr;
            if (original)
                for (const DialogControl &c : original->controls)
                    if (c.name == control.name)
                        before = &c;
            if (!before || !sameControl(control, *before))
                kept.controls.append(control);
        }
        if (!kept.inherited || !kept.controls.isEmpty())
            stored.dialogs.append(kept);
    }
    return stored;
}


Layout LayoutMerger::merge(const Layout &base, const Layout &derived)
{
    Layout result = base;
    result.name = derived.name.isEmpty() ? base.name : derived.name;
    result.base = derived.base;
    // A derived time limit equal to Layout::DefaultTimeLimit counts as unset, so the base's limit
    // stays.
    if (derived.timeLimit != Layout::DefaultTimeLimit)
        result.timeLimit = derived.timeLimit;
    // the bases' scripts run first but are not the derived layout's own:
    // storing it does not copy them
    result.baseScript = base.fullScript();
    result.script = derived.script;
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
            added.inherited = false;
            result.pages.append(added);
            target = &result.pages.last();
        } else if (!page.inherited) {
            const QList<Band> bands = target->bands;
            *target = page;
            target->bands = bands;
        }
        mergeBands(result, *target, page);
    }
    for (const DialogPage &dialog : derived.dialogs) {
        DialogPage *target = byName(result.dialogs, dialog.name);
        // A dialog new to the base is copied whole, controls included. Controls of an existing
        // dialog are matched by name only within that dialog, unlike objects.
        if (!target) {
            result.dialogs.append(dialog);
            result.dialogs.last().inherited = false;
            continue;
        }
        if (!dialog.inherited) {
            const QList<DialogControl> controls = target->controls;
            *target = dialog;
            target->controls = controls;
        }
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
