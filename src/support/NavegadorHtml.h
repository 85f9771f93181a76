#pragma once

#include <QTextBrowser>

// A read-only HTML view for texts that come from outside: it loads nothing
// the text refers to (no remote or local images, style sheets or pages),
// follows no link and runs no script.
class TNavegadorHtml : public QTextBrowser {
    Q_OBJECT
public:
    explicit TNavegadorHtml(QWidget *parent = nullptr);

    QVariant loadResource(int type, const QUrl &name) override;
    // Resources the text asked for and did not get (for checks).
    int RecursosRecusados() const { return m_recusados; }

private:
    int m_recusados = 0;
};
