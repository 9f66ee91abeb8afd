// Design tokens per mode and their application to the whole Qt application.
#pragma once

#include <QColor>
#include <QString>

#include <map>

class QApplication;

// The tokens of one mode.
struct Theme {
    QString mode;
    QColor fond;
    QColor fond_2;
    QColor texte;
    QColor texte_faible;
    QColor accent;
    QColor bord;
    QColor erreur;
    QColor erreur_fond;

    // The theme last applied (the dark one before any).
    static const Theme& actuel();
};

namespace theme {

// The modes by name: "sombre" (dark) and "clair" (light).
extern const std::map<QString, Theme> MODES;

// Applies the tokens of `mode` (recoloured with `accent` when it is a colour) to the whole
// application: palette and style sheet, so that tool tips, menus and dialogs follow. Returns the
// theme, now current. A mode that is not a key of MODES throws ValeurRefusee.
const Theme& appliquer(QApplication& application, const QString& mode = QStringLiteral("sombre"),
                       const QString& accent = QString());

}  // namespace theme
