#include "ui/fenetre.h"

#include "identite.h"
#include "ui/widgets.h"

#include <QStackedWidget>
#include <QVBoxLayout>

Fenetre::Fenetre(const QString& dossier) : dossier_(dossier) {
    setWindowTitle(identite::NOM_AFFICHE);
    configuration = config::charger(dossier_);
    resize(1180, 760);
    pages = new QStackedWidget();
    pages->addWidget(new QWidget());
    bandeau_erreur = new widgets::Bandeau(QString(), QStringLiteral("erreur"), QStringLiteral("Fermer"));
    bandeau_erreur->setObjectName(QStringLiteral("bandeau_erreur"));
    connect(bandeau_erreur, &widgets::Bandeau::declenche, this, [this] {
        if (bandeau_erreur) bandeau_erreur->poser(QString(), QStringLiteral("erreur"));
    });
    auto* hote = new QWidget();
    auto* disposition = new QVBoxLayout(hote);
    disposition->setContentsMargins(0, 0, 0, 0);
    disposition->setSpacing(0);
    disposition->addWidget(bandeau_erreur);
    disposition->addWidget(pages, 1);
    setCentralWidget(hote);
}

void Fenetre::signaler(const QString& texte) {
    if (bandeau_erreur) bandeau_erreur->poser(texte, QStringLiteral("erreur"));
}
