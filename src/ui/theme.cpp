/*
 * Keeps the two sets of colour tokens and pushes the chosen one into Qt's style, palette and style
 * sheet. appliquer looks the mode up in MODES, works on a copy, and stores that copy as the
 * current theme once the application has been updated. Theme::actuel hands out this shared copy,
 * so a reference obtained earlier shows the new colours after the next call.
 */
#include "ui/theme.h"

#include "erreurs.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

namespace theme {

namespace {

// Values are positional and follow the field order of Theme: mode, fond, fond_2, texte,
// texte_faible, accent, bord, erreur, erreur_fond.
Theme sombre() {
    return {QStringLiteral("sombre"), QColor(0x16, 0x18, 0x1d), QColor(0x1f, 0x22, 0x29), QColor(0xe8, 0xea, 0xed),
            QColor(0x9a, 0xa0, 0xa6), QColor(0x4f, 0x8c, 0xff), QColor(0x30, 0x34, 0x3c), QColor(0xff, 0x6b, 0x6b),
            QColor(0x3a, 0x1d, 0x20)};
}

Theme clair() {
    return {QStringLiteral("clair"), QColor(0xf7, 0xf8, 0xfa), QColor(0xff, 0xff, 0xff), QColor(0x1b, 0x1e, 0x24),
            QColor(0x5f, 0x66, 0x6d), QColor(0x1f, 0x5f, 0xd6), QColor(0xd9, 0xdd, 0xe2), QColor(0xc6, 0x28, 0x28),
            QColor(0xfd, 0xec, 0xec)};
}

Theme& courant() {
    // A static local is built at its first use, so actuel() has the dark theme to return before
    // appliquer has run.
    static Theme theme = sombre();
    return theme;
}

}  // namespace

const std::map<QString, Theme> MODES = {{QStringLiteral("sombre"), sombre()}, {QStringLiteral("clair"), clair()}};

const Theme& appliquer(QApplication& application, const QString& mode, const QString& accent) {
    const auto trouve = MODES.find(mode);
    if (trouve == MODES.end()) {
        // Thrown before anything is changed, so the application keeps its present look.
        throw ValeurRefusee(QStringLiteral("Le mode d'affichage « %1 » n'existe pas.").arg(mode));
    }
    Theme theme = trouve->second;
    // An empty or unreadable accent is ignored and the mode's own stays; the entry in MODES is not
    // touched.
    if (!accent.isEmpty() && QColor::isValidColorName(accent)) theme.accent = QColor::fromString(accent);

    if (QStyle* style = QStyleFactory::create(QStringLiteral("Fusion"))) application.setStyle(style);
    QPalette palette;
    palette.setColor(QPalette::Window, theme.fond);
    palette.setColor(QPalette::WindowText, theme.texte);
    palette.setColor(QPalette::Base, theme.fond_2);
    palette.setColor(QPalette::AlternateBase, theme.fond);
    palette.setColor(QPalette::Text, theme.texte);
    palette.setColor(QPalette::PlaceholderText, theme.texte_faible);
    palette.setColor(QPalette::Button, theme.fond_2);
    palette.setColor(QPalette::ButtonText, theme.texte);
    palette.setColor(QPalette::ToolTipBase, theme.fond_2);
    palette.setColor(QPalette::ToolTipText, theme.texte);
    palette.setColor(QPalette::Highlight, theme.accent);
    palette.setColor(QPalette::HighlightedText, QColor(0xff, 0xff, 0xff));
    palette.setColor(QPalette::Link, theme.accent);
    application.setPalette(palette);
    application.setStyleSheet(QStringLiteral("QToolTip { color: %1; background: %2; border: 1px solid %3; }")
                                  .arg(theme.texte.name(), theme.fond_2.name(), theme.bord.name()));
    courant() = theme;
    return courant();
}

}  // namespace theme

const Theme& Theme::actuel() { return theme::courant(); }
