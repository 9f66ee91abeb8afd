#include "ui/recherche.h"

#include "miroir.h"

#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

namespace ui::recherche {

namespace {

constexpr int ROLE_GENRE = Qt::UserRole;
constexpr int ROLE_ID = Qt::UserRole + 1;
constexpr int ROLE_RESSOURCE = Qt::UserRole + 2;

}  // namespace

PaletteRecherche::PaletteRecherche(miroir::Miroir* miroir_, const QString& ecole_, QWidget* parent,
                                   OptionsPalette options_)
    : Dialogue(QStringLiteral("Rechercher ou commander"), QString(), parent),
      miroir(miroir_),
      ecole(ecole_),
      options(std::move(options_)) {
    setObjectName(QStringLiteral("PaletteRecherche"));
    champ = new QLineEdit(this);
    champ->setPlaceholderText(QStringLiteral("Une commande, un nom, un numéro…"));
    champ->setText(options.texte);
    liste = new QListWidget(this);
    corps->addWidget(champ);
    corps->addWidget(liste, 1);
    connect(champ, &QLineEdit::textChanged, this, &PaletteRecherche::chercher);
    connect(champ, &QLineEdit::returnPressed, this, [this] {
        if (liste->count() > 0) choisir(liste->currentItem() ? liste->currentItem() : liste->item(0));
    });
    connect(liste, &QListWidget::itemActivated, this, &PaletteRecherche::choisir);
    chercher(options.texte);
}

void PaletteRecherche::chercher(const QString& texte) {
    liste->clear();
    resultats.clear();
    QList<commandes::Commande> lignes;
    if (texte.trimmed().isEmpty()) {
        lignes = options.recents + options.frequentes;
        if (lignes.isEmpty()) lignes = options.commandes;
    } else {
        lignes = commandes::filtrer(options.commandes, commandes::analyser(texte).second);
    }
    for (const commandes::Commande& c : lignes) {
        auto* ligne = new QListWidgetItem(c.libelle, liste);
        ligne->setData(ROLE_GENRE, QStringLiteral("commande"));
        ligne->setData(ROLE_ID, c.id);
    }
    if (!miroir || texte.trimmed().isEmpty() || !commandes::analyser(texte).first.isEmpty()) return;
    const ::recherche::Portee portee{.ecole = ecole, .annees = options.annees.value_or(QStringList())};
    const QStringList seules = options.contexte.isEmpty() ? QStringList() : QStringList{options.contexte};
    resultats = ::recherche::chercher(*miroir, texte, portee, seules);
    for (const ::recherche::Resultat& r : resultats) {
        auto* ligne = new QListWidgetItem(r.genre + QStringLiteral(" · ") + r.titre, liste);
        ligne->setData(ROLE_GENRE, QStringLiteral("ligne"));
        ligne->setData(ROLE_ID, r.identifiant);
        ligne->setData(ROLE_RESSOURCE, r.ressource);
    }
}

void PaletteRecherche::choisir(QListWidgetItem* ligne) {
    if (!ligne) return;
    const QString id = ligne->data(ROLE_ID).toString();
    if (ligne->data(ROLE_GENRE).toString() == QStringLiteral("ligne")) {
        Q_EMIT ouvre(ligne->data(ROLE_RESSOURCE).toString(), id);
        accept();
        return;
    }
    accept();
    Q_EMIT commande(id);
}

}  // namespace ui::recherche
