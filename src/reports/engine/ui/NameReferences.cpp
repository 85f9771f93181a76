/*
 * Rewrites and finds references to an item's name in a layout. renameInExpression() scans
 * expression text character by character, copying quoted text and comments untouched and replacing
 * only whole identifiers that are not members after a dot; renameInMemo() applies it to the
 * bracketed parts of memo text. renameReferences() walks bands, objects, variables and the script
 * through these two, and referencesTo() reuses them to detect a mention by checking whether a
 * rename would change the text. renameItem() renames the item itself and then its references.
 */
#include "reports/engine/ui/NameReferences.h"

#include "reports/engine/ExpressionTranslator.h"
#include "reports/engine/MemoTemplate.h"
#include "reports/engine/ui/DesignerEdits.h"

#include <algorithm>

namespace rpt::designer {

namespace {

// As the expression translator reads identifiers and quoted text.
bool isIdentifierStart(QChar c)
{
    return ExpressionTranslator::isIdentifierStart(c);
}

bool isIdentifierChar(QChar c)
{
    return ExpressionTranslator::isIdentifierChar(c);
}

// The index just after the quoted text starting at `open`; the end of the
// text when the quote is not closed.
qsizetype afterQuoted(const QString &s, qsizetype open)
{
    const qsizetype end = ExpressionTranslator::endOfQuoted(s, open);
    return end < 0 ? s.size() : end;
}

// The index just after the comment starting at `open` ("//" to the end of the
// line, "/* */"); `open` itself when no comment starts there.
qsizetype afterComment(const QString &s, qsizetype open)
{
    // A lone '/', such as division, returns open, so the caller copies it as one ordinary
    // character.
    if (s[open] != QLatin1Char('/') || open + 1 >= s.size())
        return open;
    if (s[open + 1] == QLatin1Char('/')) {
        // A line comment ends before its newline, which is then copied as ordinary text.
        const qsizetype end = s.indexOf(QLatin1Char('\n'), open);
        return end < 0 ? s.size() : end;
    }
    if (s[open + 1] == QLatin1Char('*')) {
        const qsizetype end = s.indexOf(QStringLiteral("*/"), open + 2);
        return end < 0 ? s.size() : end + 2;
    }
    return open;
}

// Skips spaces backwards from `i` (exclusive); the index of the character
// before them, or -1.
qsizetype previousNonSpace(const QString &s, qsizetype i)
{
    // Returns -1 when only spaces, or nothing, precede i.
    while (--i >= 0 && s[i].isSpace()) {
    }
    return i;
}

} // namespace

bool isIdentifier(const QString &name)
{
    // Digits may follow but not start: every character must be an identifier character and the
    // first also an identifier start.
    return !name.isEmpty() && isIdentifierStart(name[0]) && std::all_of(name.cbegin(), name.cend(), isIdentifierChar);
}

QString renameInExpression(const QString &expression, const QString &oldName, const QString &newName)
{
    // Text that does not contain oldName anywhere needs no scan and is returned unchanged.
    if (oldName.isEmpty() || !expression.contains(oldName))
        return expression;
    QString out;
    out.reserve(expression.size());
    qsizetype i = 0;
    while (i < expression.size()) {
        const QChar c = expression[i];
        qsizetype next = i;
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`'))
            next = afterQuoted(expression, i);
        else if (c == QLatin1Char('/'))
            next = afterComment(expression, i);
        // Only when nothing quoted or commented starts here. The whole run of identifier
        // characters is taken as one token, even one beginning with a digit, so renaming
        // MasterData1 compares all of "MasterData10" or "1MasterData1" and leaves them.
        if (next == i && isIdentifierChar(c)) {
            next = i;
            while (next < expression.size() && isIdentifierChar(expression[next]))
                ++next;
            const qsizetype before = previousNonSpace(expression, i);
            // A dot before the token, even across spaces, makes it a member: in "ds . MasterData1"
            // the name stays.
            const bool member = before >= 0 && expression[before] == QLatin1Char('.');
            if (!member && QStringView(expression).mid(i, next - i) == oldName) {
                out += newName;
                i = next;
                continue;
            }
        }
        // Any other single character, such as an operator or a space, is copied as it is.
        if (next == i)
            next = i + 1;
        out += QStringView(expression).mid(i, next - i);
        i = next;
    }
    return out;
}

QString renameInMemo(const QString &text, const QString &oldName, const QString &newName)
{
    if (oldName.isEmpty() || !text.contains(oldName))
        return text;
    QString out;
    // Expression parts come without their brackets, so the brackets are written back around the
    // renamed text.
    for (const MemoPart &part : splitMemo(text))
        out += part.isExpression ? QLatin1Char('[') + renameInExpression(part.text, oldName, newName) + QLatin1Char(']') : part.text;
    return out;
}

void renameReferences(Layout &layout, const QString &oldName, const QString &newName)
{
    const auto expression = [&](QString &text) { text = renameInExpression(text, oldName, newName); };
    for (ReportPage &page : layout.pages)
        for (Band &band : page.bands) {
            // Band attributes hold a bare name and are compared whole, not scanned as expressions.
            for (QString *reference : {&band.master, &band.group, &band.dataBand, &band.child})
                if (*reference == oldName)
                    *reference = newName;
            expression(band.condition);
            expression(band.visible);
            for (ReportObject &object : band.objects) {
                expression(object.visible);
                for (StyleRule &rule : object.rules)
                    expression(rule.condition);
                // Memo kinds embed expressions in brackets; barcode, check-box and picture texts
                // are whole expressions; the text of any other kind is left alone.
                switch (object.kind) {
                case ObjectKind::Text:
                case ObjectKind::RichText: object.text = renameInMemo(object.text, oldName, newName); break;
                case ObjectKind::Barcode:
                case ObjectKind::CheckBox:
                case ObjectKind::Picture: expression(object.text); break;
                default: break;
                }
            }
        }
    for (Variable &variable : layout.variables)
        expression(variable.expression);
    expression(layout.script);
}

QStringList referencesTo(const Layout &layout, const QString &name, const QStringList &leaving)
{
    // a mention is whatever renaming would change
    const QString marked = name + QChar(0x1);
    // Appending a character to name makes the replacement differ from name, so the text changes
    // exactly where a rename would act; the renamed text itself is discarded.
    const auto mentions = [&](const QString &text) { return renameInExpression(text, name, marked) != text; };
    QStringList found;
    // Keeps each entry once, in the order first found, since one band or object can mention the
    // name in several places.
    const auto add = [&](const QString &entry) {
        if (!found.contains(entry))
            found.append(entry);
    };
    for (const ReportPage &page : layout.pages)
        for (const Band &band : page.bands) {
            // Skipping a band that is in leaving also skips the objects it holds.
            if (leaving.contains(band.name))
                continue;
            for (const auto &[value, what] : {std::pair{&band.master, "master"}, std::pair{&band.group, "group"},
                                              std::pair{&band.dataBand, "dataBand"}, std::pair{&band.child, "child"}})
                if (*value == name)
                    add(QStringLiteral("%1 (%2)").arg(band.name, QLatin1String(what)));
            if (mentions(band.condition) || mentions(band.visible))
                add(QStringLiteral("%1 (expressão)").arg(band.name));
            for (const ReportObject &object : band.objects) {
                if (leaving.contains(object.name))
                    continue;
                const bool memo = object.kind == ObjectKind::Text || object.kind == ObjectKind::RichText;
                // Lines and rectangles are not checked for text mentions; other non-memo kinds
                // have their text read as one expression.
                const bool text = memo ? renameInMemo(object.text, name, marked) != object.text
                                       : object.kind != ObjectKind::Line && object.kind != ObjectKind::Rect && mentions(object.text);
                const bool inRules = std::any_of(object.rules.begin(), object.rules.end(),
                                                 [&](const StyleRule &rule) { return mentions(rule.condition); });
                if (text || inRules || mentions(object.visible))
                    add(QStringLiteral("%1 (expressão)").arg(object.name));
            }
        }
    for (const Variable &variable : layout.variables)
        if (mentions(variable.expression))
            add(QStringLiteral("variável %1").arg(variable.name));
    if (mentions(layout.script))
        add(QStringLiteral("script do relatório"));
    return found;
}

void renameItem(Layout &layout, const QString &oldName, const QString &newName)
{
    // Names are looked up in this order and the first kind that holds oldName is renamed; when
    // none does, references are left untouched too.
    if (ReportObject *object = layout.findObject(oldName))
        object->name = newName;
    else if (Band *band = layout.findBand(oldName))
        band->name = newName;
    else if (DialogPage *dialog = findDialog(layout, oldName))
        dialog->name = newName;
    else if (DialogControl *control = findControl(layout, oldName))
        control->name = newName;
    else
        return;
    renameReferences(layout, oldName, newName);
}

} // namespace rpt::designer
