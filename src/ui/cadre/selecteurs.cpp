// The viewing scope of the workspace: the school selector and the year selector that stand in the
// open screen's header, the archive banner under the breadcrumb, the status bar's context, and
// the remembering of the viewed school and year for the account. A choice is offered only when
// there is one to make; the detected school and year are set on the client all the same.
#include "ui/cadre/espace.h"

#include "api/annees.h"
#include "api/client.h"
#include "api/instance.h"
#include "regles/annee_comptee.h"
#include "socle/valeurs.h"
#include "stockage/miroir.h"
#include "ui/kit/ecran.h"
#include "ui/kit/modale.h"
#include "ui/kit/occupation.h"
#include "ui/kit/selecteur.h"
#include "ui/kit/widgets.h"

#include <QSignalBlocker>

#include <vector>

namespace espace {

namespace {

const QString ANNEE_REGARDEE = QStringLiteral("L'année scolaire que vous regardez");
const QString ECOLE_REGARDEE = QStringLiteral("L'école que vous regardez");
const QString TOUTES_LES_ECOLES = QStringLiteral("Toutes les écoles de votre périmètre");

std::vector<annees::AnneeRegardee> en_vecteur(const QList<annees::AnneeRegardee>& liste) {
    return {liste.cbegin(), liste.cend()};
}

}  // namespace

// ---- The school ----------------------------------------------------------------------------------

selecteur::Selecteur* Espace::_fabriquer_selecteur() {
    if (!compte || !compte->choix_ecole) {
        if (compte && client)
            if (const auto unique = compte->ecole_unique()) client->ecole = unique->id;
        return nullptr;
    }
    auto* boite = new selecteur::Selecteur(this, QStringLiteral("École…"));
    boite->setObjectName(QStringLiteral("selecteur_ecole"));
    boite->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // 260 to 460 pixels wide; down to 150 only where the header has no other room.
    boite->largeurs(260, 150);
    boite->setMaximumWidth(460);
    boite->addItem(TOUT_LE_PERIMETRE, QVariant());
    for (const api::enseignant::Ecole& e : compte->ecoles) boite->addItem(e.nom, e.id);
    boite->setToolTip(ECOLE_REGARDEE);
    // A school already on the client wins over the remembered one, which must still be the account's.
    if (client && client->ecole.isEmpty() && !_regard_retenu.first.isEmpty()) {
        for (const api::enseignant::Ecole& e : compte->ecoles)
            if (e.id == _regard_retenu.first) client->ecole = e.id;
    }
    if (client && !client->ecole.isEmpty())
        if (const int rang = boite->findData(client->ecole); rang > 0) boite->setCurrentIndex(rang);
    // Connected last: building switches, reloads and writes nothing.
    connect(boite, &QComboBox::currentIndexChanged, this, &Espace::_sur_ecole);
    return boite;
}

void Espace::_sur_ecole(int rang) {
    if (!selecteur || !client) return;
    if (!laisser_perdre(QStringLiteral("Changer d'école"), QStringLiteral("Changer d'école sans enregistrer"))) {
        // « Annuler »: the school viewed stays, and its entry with it.
        const QSignalBlocker silence(selecteur);
        for (int i = 0; i < selecteur->count(); ++i)
            if (selecteur->itemData(i).toString() == client->ecole) selecteur->setCurrentIndex(i);
        return;
    }
    client->ecole = selecteur->itemData(rang).toString();
    _remplir_les_annees();
    _retenir_le_regard();
    _regrouper_le_volet();
    const QString nom = client->ecole.isEmpty() ? QString() : selecteur->itemText(rang);
    selecteur->setToolTip(nom.isEmpty() ? TOUTES_LES_ECOLES : nom);
    _dire_l_ecole(nom);
    _recharger_l_ecran_ouvert(QStringLiteral("Changement d'école…"));
}

bool Espace::choisir_l_ecole(const QString& identifiant) {
    if (!selecteur) return false;
    const int rang = identifiant.isEmpty() ? 0 : selecteur->findData(identifiant);
    if (rang < 0) return false;
    // The selector's own change does the switch, as a click would; an unchanged entry does nothing.
    selecteur->setCurrentIndex(rang);
    return true;
}

QString Espace::_nom_de_l_ecole_regardee() const {
    if (!compte || !client || client->ecole.isEmpty()) return {};
    for (const api::enseignant::Ecole& e : compte->ecoles)
        if (e.id == client->ecole) return e.nom;
    return {};
}

void Espace::_dire_l_ecole(const QString& nom) {
    if (!barre) return;
    const QString la_marque = marque ? marque->nom : QString();
    QString texte;
    if (!nom.isEmpty())
        texte = !la_marque.isEmpty() && la_marque != nom ? la_marque + QStringLiteral(" · ") + nom : nom;
    else
        texte = la_marque.isEmpty() ? TOUT_LE_PERIMETRE : la_marque + QStringLiteral(" · ") + TOUT_LE_PERIMETRE;
    if (_annee_au_choix() && client->annee) texte += QStringLiteral(" · ") + client->annee->libelle_court();
    barre->contexte(texte);
}

// ---- The year ------------------------------------------------------------------------------------

void Espace::_lire_les_annees() {
    _lignes_annees.clear();
    _annees_proposees.clear();
    if (!miroir) return;
    try {
        _lignes_annees = miroir->lister(QStringLiteral("annees-scolaires"));
    } catch (...) {
        // An unreadable year list leaves no year to choose and no year filter.
        _lignes_annees.clear();
    }
    const std::vector<annees::AnneeRegardee> choix =
        annees::regardables(_lignes_annees, client ? client->ecole : QString());
    _annees_proposees = QList<annees::AnneeRegardee>(choix.cbegin(), choix.cend());
}

selecteur::Selecteur* Espace::_fabriquer_selecteur_annee() {
    _lire_les_annees();
    const std::vector<annees::AnneeRegardee> choix = en_vecteur(_annees_proposees);
    std::optional<annees::AnneeRegardee> voulue = annees::trouver(choix, _regard_retenu.second);
    // A workspace built again on the same client keeps the year it viewed.
    if (client && client->annee)
        if (auto tenue = annees::trouver(choix, client->annee->libelle)) voulue = std::move(tenue);
    if (client) client->annee = voulue ? voulue : annees::par_defaut(choix, _lignes_annees);
    if (_annees_proposees.size() < 2) return nullptr;
    return _creer_le_selecteur_annee();
}

selecteur::Selecteur* Espace::_creer_le_selecteur_annee() {
    auto* boite = new selecteur::Selecteur(this, QStringLiteral("Année…"));
    boite->setObjectName(QStringLiteral("selecteur_annee"));
    boite->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    boite->largeurs(150, 110);
    boite->setToolTip(ANNEE_REGARDEE);
    _garnir(boite);
    connect(boite, &QComboBox::currentIndexChanged, this, &Espace::_sur_annee);
    return boite;
}

void Espace::_garnir(selecteur::Selecteur* boite) {
    if (!boite) return;
    const QSignalBlocker silence(boite);
    boite->clear();
    for (const annees::AnneeRegardee& a : std::as_const(_annees_proposees))
        boite->addItem(a.libelle_court(), a.libelle);
    const int rang = client && client->annee ? boite->findData(client->annee->libelle) : -1;
    if (boite->count() > 0) boite->setCurrentIndex(rang >= 0 ? rang : 0);
}

void Espace::_remplir_les_annees() {
    const std::optional<annees::AnneeRegardee> avant = client ? annees::regardee(*client) : std::nullopt;
    _lire_les_annees();
    const std::vector<annees::AnneeRegardee> choix = en_vecteur(_annees_proposees);
    if (client) {
        std::optional<annees::AnneeRegardee> meme = avant ? annees::trouver(choix, avant->libelle) : std::nullopt;
        client->annee = meme ? meme : annees::par_defaut(choix, _lignes_annees);
    }
    if (selecteur_annee) {
        _garnir(selecteur_annee);
        selecteur_annee->setVisible(_annees_proposees.size() >= 2);
    } else if (_annees_proposees.size() >= 2) {
        // A workspace built over a single year meets a school with several: the choice is made now,
        // in the open screen's header, so that the year it views is said and can be changed.
        selecteur_annee = _creer_le_selecteur_annee();
        if (auto* e = qobject_cast<ecran::EcranMetier*>(ecran_courant())) _poser_les_selecteurs(e);
    }
    _dire_l_annee();
}

void Espace::_sur_annee(int rang) {
    if (!selecteur_annee || !client) return;
    if (!laisser_perdre(QStringLiteral("Changer d'année"), QStringLiteral("Changer d'année sans enregistrer"))) {
        const QSignalBlocker silence(selecteur_annee);
        const int avant = client->annee ? selecteur_annee->findData(client->annee->libelle) : -1;
        if (avant >= 0) selecteur_annee->setCurrentIndex(avant);
        return;
    }
    const QString libelle = selecteur_annee->itemData(rang).toString();
    std::optional<annees::AnneeRegardee> annee = annees::trouver(en_vecteur(_annees_proposees), libelle);
    if (!annee) return;
    client->annee = std::move(annee);
    _retenir_le_regard();
    _dire_l_annee();
    _dire_l_ecole(_nom_de_l_ecole_regardee());
    _recharger_l_ecran_ouvert(QStringLiteral("Changement d'année…"));
}

bool Espace::choisir_l_annee(const QString& libelle) {
    if (!selecteur_annee) return false;
    const int rang = selecteur_annee->findData(libelle);
    if (rang < 0) return false;
    selecteur_annee->setCurrentIndex(rang);
    return true;
}

void Espace::revenir_a_l_annee_ouverte() {
    if (const auto ouverte = annees::par_defaut(en_vecteur(_annees_proposees), _lignes_annees))
        choisir_l_annee(ouverte->libelle);
}

bool Espace::_annee_au_choix() const { return selecteur_annee && client && _annees_proposees.size() >= 2; }

bool Espace::a_le_choix_de_l_ecole() const { return selecteur != nullptr && compte.has_value(); }

QList<annees::AnneeRegardee> Espace::annees_a_choisir() const {
    if (_annee_au_choix()) return _annees_proposees;
    return {};
}

QString Espace::_annee_pas_encore_active() const {
    if (!compte || !client) return {};
    QStringList dits;
    for (const api::enseignant::Ecole& ecole : compte->ecoles) {
        if (!client->ecole.isEmpty() && ecole.id != client->ecole) continue;
        std::vector<Json> siennes;
        for (const Json& a : _lignes_annees)
            if (valeurs::texte_de(a, "ecole") == ecole.id) siennes.push_back(a);
        const QString dit = annee_comptee::pas_encore_active(siennes);
        if (dit.isEmpty()) continue;
        // Over the whole perimeter, each school it concerns is named.
        dits << (client->ecole.isEmpty() ? ecole.nom + QStringLiteral(" — ") + dit : dit);
    }
    return dits.join(QLatin1Char(' '));
}

void Espace::_dire_l_annee() {
    if (!bandeau_annee) return;
    const std::optional<annees::AnneeRegardee> annee = client ? annees::regardee(*client) : std::nullopt;
    // A school between a closure and its next year made active says which year its head count is of.
    const QString pas_active = _annee_pas_encore_active();
    if (!annee || annee->active || !_annee_au_choix()) {
        bandeau_annee->poser(pas_active, QStringLiteral("info"));
        // The open year is viewed already: nothing to go back to.
        bandeau_annee->bouton()->setVisible(false);
        if (selecteur_annee) selecteur_annee->setToolTip(ANNEE_REGARDEE);
        return;
    }
    const QString etiquette = annee->etiquette();
    bandeau_annee->poser(pas_active.isEmpty() ? etiquette : etiquette + QStringLiteral(" · ") + pas_active,
                         annee->cloturee ? QStringLiteral("alerte") : QStringLiteral("info"));
    bandeau_annee->bouton()->setVisible(true);
    selecteur_annee->setToolTip(etiquette);
}

// ---- What the two share ----------------------------------------------------------------------------

void Espace::_retenir_le_regard() {
    if (!retenir || !client) return;
    try {
        retenir(client->ecole.isEmpty() ? std::nullopt : std::optional<QString>(client->ecole),
                annees::empreinte(*client));
    } catch (...) {
        // The view changed all the same; only the next launch will not know it.
    }
}

void Espace::_poser_les_selecteurs(ecran::EcranMetier* e) {
    if (!e || !e->entete) return;
    // Each header action goes in front of the screen's own: the year first, then the school before it.
    if (selecteur_annee) {
        e->entete->outil(selecteur_annee);
        selecteur_annee->setVisible(_annees_proposees.size() >= 2);
    }
    if (selecteur) e->entete->outil(selecteur);
}

void Espace::_recharger_l_ecran_ouvert(const QString& texte) {
    auto* e = qobject_cast<ecran::EcranMetier*>(ecran_courant());
    // A page stacked over a screen (the import page over its list): the screen it stands on reads
    // its rows again, and the page that follows them with it.
    if (auto* page = qobject_cast<modale::Page*>(ecran_courant()); !e && page)
        e = qobject_cast<ecran::EcranMetier*>(page->origine.data());
    if (!e) return;
    occupation::occupe(this, texte, true, [e] { e->charger(); });
}

}  // namespace espace
