// The workspace's search and the opening of rows: the floating search button, the palette opened
// on the current context, a row found opened in its screen (its record too), a resource opened
// from another screen (a new row, a filtered list, a class), and what is in view.
#include "ui/cadre/espace.h"
#include "ui/cadre/espace_interne.h"

#include "api/client.h"
#include "catalogue/ressources.h"
#include "socle/valeurs.h"
#include "stockage/miroir.h"
#include "ui/cadre/recherche.h"
#include "ui/enseignant/classes.h"
#include "ui/enseignant/fiche_lue.h"
#include "ui/kit/logo.h"
#include "ui/kit/modale.h"
#include "ui/kit/occupation.h"
#include "ui/kit/widgets.h"
#include "ui/ressource/ressource.h"

#include <QComboBox>
#include <QIcon>
#include <QLineEdit>
#include <QPushButton>

namespace espace {

using interne::prefixe;

namespace {

const QString PAS_DE_MIROIR_POUR_CHERCHER = QStringLiteral(
    "La recherche lit les données de l'école sur ce poste, et elles n'y sont pas encore : reconnectez-vous une fois "
    "avec le réseau pour les tirer. La palette propose en attendant les commandes du poste.");
const QString LIGNE_ABSENTE = QStringLiteral(
    "Cette ligne n'est pas dans ce que ce poste montre de l'école regardée — changez d'école, ou synchronisez.");
const QString ECRAN_FERME = QStringLiteral("Cet écran n'est pas ouvert à votre rôle sur ce poste.");

const QString ELEVES = QStringLiteral("eleves");
const QString MES_CLASSES = QStringLiteral("classes");

}  // namespace

// ---- Search and opening rows ---------------------------------------------------------------

QPushButton* Espace::_poser_le_bouton_de_recherche() {
    auto* bouton = new QPushButton(pages);
    bouton->setObjectName(QStringLiteral("BoutonRecherche"));
    const QPixmap dessin = logo::icone(QStringLiteral("search"), QStringLiteral("#FFFFFF"), 22);
    if (!dessin.isNull()) {
        bouton->setIcon(QIcon(dessin));
        bouton->setIconSize(QSize(22, 22));
    } else {
        bouton->setText(QStringLiteral("⌕"));
    }
    bouton->setToolTip(QStringLiteral("Rechercher (") + widgets::touche_de(QStringLiteral("palette")) +
                       QStringLiteral(")"));
    bouton->setAccessibleName(QStringLiteral("Rechercher"));
    bouton->setCursor(Qt::PointingHandCursor);
    connect(bouton, &QPushButton::clicked, this, &Espace::_sur_bouton_flottant);
    pages->poser_flottant(bouton);
    return bouton;
}

void Espace::_sur_bouton_flottant() { rechercher(QString(), contexte_courant()); }

QString Espace::contexte_courant() const {
    QString code = code_courant();
    QWidget* temoin = nullptr;
    if (auto* page = qobject_cast<modale::Page*>(ecran_courant())) temoin = page->origine;
    while (code.isEmpty() && temoin) {
        for (auto it = ecrans.cbegin(); it != ecrans.cend(); ++it) {
            if (it.value() == temoin) {
                code = it.key();
                break;
            }
        }
        temoin = temoin->parentWidget();
    }
    // A teacher's « Mes classes » lists his pupils: its search is among them.
    if (code == MES_CLASSES && _les_classes_ouvrent_les_fiches()) return ELEVES;
    return ::recherche::contexte_de(code, prefixe());
}

void Espace::rechercher(const QString& texte, const QString& contexte) {
    if (!miroir) _dire_sur_l_ecran(PAS_DE_MIROIR_POUR_CHERCHER, QStringLiteral("alerte"));
    const QList<commandes::Commande> toutes = repartiteur_->commandes();
    auto [recentes, frequentes] = commandes::suggestions(toutes, recents, repartiteur_->usages, code_courant());
    ui::recherche::OptionsPalette options{.commandes = toutes,
                                          .recents = recentes,
                                          .frequentes = frequentes,
                                          .texte = texte,
                                          .annees = client ? annees::ids(*client) : std::nullopt,
                                          .contexte = contexte,
                                          .ouvrable = [this](const QString& nom) { return sait_ouvrir(nom); }};
    auto* nouvelle =
        new ui::recherche::PaletteRecherche(miroir, client ? client->ecole : QString(), this, std::move(options));
    // Closed, the palette is deleted later, by the event loop; and what it chose runs once its key
    // or click has returned, queued: a screen opened from inside the palette's own event would
    // turn loops (busy scope, network wait) in which the closed palette could be deleted under
    // the very event still being delivered to it.
    nouvelle->setAttribute(Qt::WA_DeleteOnClose);
    connect(nouvelle, &ui::recherche::PaletteRecherche::ouvre, this, &Espace::ouvrir_la_ligne, Qt::QueuedConnection);
    connect(
        nouvelle, &ui::recherche::PaletteRecherche::commande, this, [this](const QString& c) { executer(c); },
        Qt::QueuedConnection);
    palette = nouvelle;
    nouvelle->open();
}

void Espace::_dire_sur_l_ecran(const QString& texte, const QString& ton) {
    QWidget* w = ecran_courant();
    if (auto* e = qobject_cast<ecran::EcranMetier*>(w)) {
        e->dire(texte, ton);
        return;
    }
    if (auto* page = qobject_cast<modale::Page*>(w)) {
        page->dire(texte, ton);
        return;
    }
    if (barre) barre->setToolTip(texte);
}

bool Espace::_les_classes_ouvrent_les_fiches() const {
    if (a_l_ecran(prefixe() + ELEVES) || !a_l_ecran(MES_CLASSES)) return false;
    return fiche_lue::ouvre_les_fiches(compte ? std::optional<QSet<QString>>(compte->droits) : std::nullopt);
}

void Espace::ouvrir_la_ligne(const QString& nom, const QString& identifiant) {
    const QString code = prefixe() + nom;
    // A teacher's pupil, found by the search: his record opens over « Mes classes », read only,
    // as from the class's list.
    auto* classes = nom == ELEVES && _les_classes_ouvrent_les_fiches()
                        ? qobject_cast<ui::classes::EcranClasses*>(ecran_de(MES_CLASSES))
                        : nullptr;
    if (classes) {
        const std::optional<Json> ligne = miroir ? miroir->lire(ELEVES, identifiant) : std::nullopt;
        if (!ligne) {
            _dire_sur_l_ecran(LIGNE_ABSENTE, QStringLiteral("alerte"));
            return;
        }
        aller_a(MES_CLASSES);
        fiche_lue::ouvrir(*classes, classes->fiche,
                          fiche_lue::Eleve{.identifiant = identifiant,
                                           .nom_complet = valeurs::texte_de(*ligne, "nom_complet"),
                                           .matricule = valeurs::texte_de(*ligne, "matricule"),
                                           .nom = valeurs::texte_de(*ligne, "nom"),
                                           .prenom = valeurs::texte_de(*ligne, "prenom")});
        return;
    }
    ecran::EcranMetier* e = ecran_de(code);
    if (!e) {
        _dire_sur_l_ecran(_pourquoi_pas(nom), QStringLiteral("alerte"));
        return;
    }
    auto* r = qobject_cast<ressource::EcranRessource*>(e);
    // From a record, the other record opens over it, and its « Fermer » comes back to it.
    const bool sur_une_page = r && !r->ressource.fiche.isEmpty() && qobject_cast<modale::Page*>(ecran_courant());
    if (!sur_une_page) aller_a(code);
    if (!r) return;
    r->charger();
    r->selectionner(identifiant);
    if (r->courant != identifiant && (!r->recherche->text().isEmpty() || !r->filtres.empty())) {
        // A search or a column filter left on the list hides the row: they go, so that the row
        // asked for is shown, as from anywhere else.
        r->recherche->clear();
        r->retirer_les_filtres();
        r->selectionner(identifiant);
    }
    if (r->courant != identifiant) {
        // A row the list does not show: the list says so, as from anywhere else.
        if (sur_une_page) aller_a(code);
        r->dire(LIGNE_ABSENTE, QStringLiteral("alerte"));
        return;
    }
    if (!r->ressource.fiche.isEmpty()) r->ouvrir_fiche();
}

QString Espace::_pourquoi_pas(const QString& nom) const {
    const ressources::Ressource* r = ressources::PAR_NOM().value(nom, nullptr);
    const QString titre = r ? r->titre : nom;
    return QStringLiteral("« ") + titre +
           (miroir
                ? QStringLiteral(" » n'est pas ouvert à votre rôle sur ce poste.")
                : QStringLiteral(" » s'ouvre depuis les données de l'école sur ce poste, qui ne sont pas encore là."));
}

bool Espace::sait_ouvrir(const QString& nom, const QVariantMap& defauts) const {
    const QString entree = defauts.value(QStringLiteral("_entree")).toString();
    if (!entree.isEmpty()) return a_l_ecran(entree);
    if (nom == ELEVES && defauts.isEmpty() && _les_classes_ouvrent_les_fiches()) return true;
    return a_l_ecran(prefixe() + nom);
}

void Espace::_ouvrir_ressource_avec(const QString& nom, const QVariantMap& defauts) {
    const QVariantMap d = defauts;
    const QString entree = d.value(QStringLiteral("_entree")).toString();
    if (!entree.isEmpty()) {
        aller_a_la_classe(entree, d.value(QStringLiteral("classe")).toString());
        return;
    }
    const QString voir = d.value(QStringLiteral("_voir")).toString();
    if (!voir.isEmpty()) {
        ouvrir_la_ligne(nom, voir);
        return;
    }
    const QString code = prefixe() + nom;
    ecran::EcranMetier* e = ecran_de(code);
    if (!e) {
        _dire_sur_l_ecran(_pourquoi_pas(nom), QStringLiteral("alerte"));
        return;
    }
    const QVariant filtre = d.value(QStringLiteral("_filtre"));
    if (filtre.metaType().id() == QMetaType::QVariantMap) {
        _ouvrir_la_liste(e, nom, filtre.toMap(), d.value(QStringLiteral("_titre")).toString());
        return;
    }
    auto* r = qobject_cast<ressource::EcranRessource*>(e);
    // A form asked from a record (« Encaisser ») opens over it: « Annuler » and its save come
    // back to the record.
    if (!r || !qobject_cast<modale::Page*>(ecran_courant())) aller_a(code);
    if (r) r->nouveau(d);
}

void Espace::_ouvrir_la_liste(ecran::EcranMetier* e, const QString& nom, const QVariantMap& filtre,
                              const QString& titre) {
    const ressources::Ressource* r = ressources::PAR_NOM().value(nom, nullptr);
    if (filtre.isEmpty() || !r || !e) return;
    // A dictionary of one pair in practice; of several, the first is kept.
    const QString champ = filtre.firstKey();
    const QString valeur = filtre.first().toString();
    occupation::occupe(this, QStringLiteral("Ouverture — ") + r->titre + QStringLiteral("…"), true, [&] {
        Json ligne = Json::object();
        ligne["id"] = valeur.toStdString();
        ligne["nom"] = (titre.isEmpty() ? QStringLiteral("—") : titre).toStdString();
        auto* page = new ressource::PageDesEnfants(e, *r, champ, ligne);
        page->open();
    });
}

void Espace::aller_a_la_classe(const QString& code, const QString& classe) {
    if (!a_l_ecran(code)) {
        _dire_sur_l_ecran(ECRAN_FERME, QStringLiteral("alerte"));
        return;
    }
    aller_a(code);
    if (!classe.isEmpty()) choisir_la_classe(ecran_de(code), classe);
}

bool choisir_la_classe(QWidget* ecran_, const QString& classe) {
    auto* e = qobject_cast<ecran::EcranMetier*>(ecran_);
    QComboBox* choix = e ? e->choix_classe() : nullptr;
    if (!choix) return false;
    int i = -1;
    for (int n = 0; n < choix->count(); ++n) {
        const QVariant donnee = choix->itemData(n);
        if (donnee.isValid() && donnee.toString() == classe) {
            i = n;
            break;
        }
    }
    if (i < 0) i = static_cast<int>(e->classes().indexOf(classe));
    if (i < 0) return false;
    choix->setCurrentIndex(i);
    return true;
}

QWidget* Espace::ecran_courant() const { return pages ? pages->currentWidget() : nullptr; }

QString Espace::code_courant() const {
    QWidget* w = ecran_courant();
    if (!w) return {};
    for (auto it = ecrans.cbegin(); it != ecrans.cend(); ++it)
        if (it.value() == w) return it.key();
    return {};
}

}  // namespace espace
