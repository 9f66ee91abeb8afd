// The main window of the workstation.
#pragma once

#include "config.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>

namespace widgets {
class Bandeau;
}
class QStackedWidget;

class Fenetre : public QMainWindow {
    Q_OBJECT
public:
    // `dossier`: the data folder (the user's when empty). Does not show itself.
    explicit Fenetre(const QString& dossier = QString());

    // Says `texte` in the error band at the top of the window, above every page, without
    // blocking anything; the band's "Fermer" empties and hides it.
    void signaler(const QString& texte);

    // The error band and the page stack under it.
    QPointer<widgets::Bandeau> bandeau_erreur;
    QPointer<QStackedWidget> pages;
    // The configuration in use, read by the window itself.
    config::Configuration configuration;

private:
    QString dossier_;
};
