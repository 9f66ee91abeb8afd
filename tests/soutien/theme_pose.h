// Applies a display mode to the whole application for the life of the object, then puts back
// the mode applied before, even when an assertion ends the test early: the next tests of the
// executable see the look they started with. The test executables apply no theme at start, so
// `theme::Theme::actuel()` is the dark mode and that is what comes back after the first switch.
// For widget tests only (needs the application and the theme module).
#pragma once

#include "ui/kit/theme.h"

#include <QApplication>
#include <QImage>
#include <QString>
#include <QWidget>

namespace soutien {

class ThemePose {
public:
    explicit ThemePose(const QString& mode, const QString& accent = QString())
        : avant_(theme::Theme::actuel().mode),
          theme_(theme::appliquer(application(), mode, accent)) {}
    ~ThemePose() { theme::appliquer(application(), avant_); }
    ThemePose(const ThemePose&) = delete;
    ThemePose& operator=(const ThemePose&) = delete;

    // The theme applied while the object lives.
    const theme::Theme& theme() const { return theme_; }

private:
    static QApplication& application() { return *qobject_cast<QApplication*>(QCoreApplication::instance()); }

    QString avant_;
    const theme::Theme& theme_;
};

// The picture of `widget` for the manual: the look the workstation starts with (its dark mode)
// applied to the whole application, the widgets polished and laid out again under it, then the
// widget grabbed. The mode stays applied for the rest of the executable, so call it only for a
// picture asked for (the next tests of that run see the workstation's look).
inline QImage image_au_theme_du_poste(QWidget& widget) {
    theme::appliquer(*qobject_cast<QApplication*>(QCoreApplication::instance()), QStringLiteral("sombre"));
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    widget.update();
    QCoreApplication::processEvents();
    return widget.grab().toImage();
}

}  // namespace soutien
