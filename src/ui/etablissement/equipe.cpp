/*
 * Shows who teaches each subject of one class and turns the user's changes into writes. A load
 * lists the classes and teachers, then _dessiner builds the grid for the class chosen; picking
 * another class runs that same redraw. Saving sets the choosers against rangees, the state last
 * read, so table rows and rangees must stay index for index in step. Each write goes through
 * api::envoi::poser and its outcome into the mirror before the next one starts, and a final reload
 * redraws from there. A refusal stops the save and leaves the earlier writes in place.
 */
#include "ui/etablissement/equipe.h"

#include "api/client.h"
#include "api/envoi.h"
#include "socle/compte_fr.h"
#include "socle/erreurs.h"
#include "socle/valeurs.h"
#include "stockage/attente.h"
#include "stockage/miroir.h"
#include "ui/kit/classes_vues.h"
#include "ui/kit/role.h"
#include "ui/kit/selecteur.h"
#include "ui/kit/tableau.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QUuid>
#include <QVBoxLayout>

namespace ui::equipe {

namespace {

using selecteur::Selecteur;

QString texte(const Json& o, std::string_view cle) { return valeurs::texte_ou_vide(o, cle); }

QLabel* etiquette(const QString& t) {
    auto* l = new QLabel(t);
    l->setProperty("role", QStringLiteral("discret"));
    return l;
}

// "—" with no data, then every listed teacher: full name (the id when it has none), the id as data.
void remplir(Selecteur* s, const std::vector<Json>& enseignants) {
    // This entry must stay first: pointer takes index 0 to mean nobody.
    s->addItem(QStringLiteral("\u2014"), QString());
    for (const Json& e : enseignants) {
        const QString nom = texte(e, "nom_complet");
        s->addItem(nom.isEmpty() ? texte(e, "id") : nom, texte(e, "id"));
    }
}

// Puts the chooser on `courant`; a holder who is not listed is added under his name first.
void pointer(Selecteur* s, const QString& courant, const QString& nom_hors_liste) {
    // Expects a chooser that remplir has just filled. An empty id goes straight to index 0; an
    // unknown id gives -1 and is appended, so with 4 entries the newcomer becomes index 4. Without
    // that entry the chooser could not show the present holder, and a save would take the row for
    // changed.
    int i = courant.isEmpty() ? 0 : s->findData(courant);
    if (i < 0) {
        s->addItem(nom_hors_liste.isEmpty() ? courant : nom_hors_liste, courant);
        i = s->count() - 1;
    }
    s->setCurrentIndex(i);
}

// French keeps the singular for 0 as well as 1: both give an empty string, and 2 gives "s".
QString pluriel(long long n) { return n > 1 ? QStringLiteral("s") : QString(); }

}  // namespace

EcranEquipe::EcranEquipe(api::client::ClientApi* client_, const capacites::Capacites* capacites_, cache::Cache* cache_,
                         QWidget* parent)
    : EcranMetier(TITRE, client_, capacites_, cache_, parent) {
    auto* rangee = new QHBoxLayout;
    rangee->setSpacing(10);
    rangee->addWidget(etiquette(QStringLiteral("Classe")));
    choix_classe_ = new Selecteur(nullptr, QStringLiteral("Classe…"));
    choix_classe_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    choix_classe_->setMinimumContentsLength(14);
    rangee->addWidget(choix_classe_, 1);
    // This signal also fires while peupler refills the chooser; remplissage_ makes _dessiner
    // return at once in that case.
    connect(choix_classe_, &QComboBox::currentIndexChanged, this, [this](int) { _dessiner(); });
    rangee->addWidget(etiquette(QStringLiteral("Professeur principal")));
    choix_principal = new Selecteur(nullptr, QStringLiteral("Personne"));
    choix_principal->setMinimumContentsLength(16);
    rangee->addWidget(choix_principal, 1);
    rangee->addStretch(1);
    bouton_enregistrer = new QPushButton(QStringLiteral("Enregistrer l'équipe"));
    role::poser(bouton_enregistrer, role::PRINCIPAL);
    connect(bouton_enregistrer, &QPushButton::clicked, this, [this] { enregistrer(); });
    rangee->addWidget(bouton_enregistrer);
    corps->addLayout(rangee);

    tableau = new QTableWidget(0, static_cast<int>(COLONNES.size()));
    tableau::habiller(tableau, COLONNES, 0);
    // Tab leaves the grid for the teacher choosers of its rows rather than walking its cells.
    tableau->setTabKeyNavigation(false);
    corps->addWidget(tableau, 1);
    poser_tableau_principal(tableau);
}

QComboBox* EcranEquipe::choix_classe() const { return choix_classe_; }

QStringList EcranEquipe::classes() const { return classes_vues::identifiants(lignes_classes); }

void EcranEquipe::peupler(const ecran::Demande&) {
    if (!miroir) {
        preciser(RIEN_EN_MEMOIRE);
        return;
    }
    const classes_vues::Portee portee = classes_vues::portee(client);
    lignes_classes = classes_vues::lister(*miroir, portee);
    // Read under the same school and years as the classes. A class can still have a holder from
    // outside this list, which is why the choosers accept an extra name.
    enseignants = miroir->lister(QStringLiteral("enseignants"), portee.ecole, Json(), QStringLiteral("nom_complet"),
                                 std::nullopt, portee.annees);
    // Refilling moves the chooser's current index, and each move would redraw the grid from a
    // half-filled list. The flag mutes those calls and the explicit one below draws once.
    remplissage_ = true;
    classes_vues::remplir(*choix_classe_, lignes_classes);
    remplissage_ = false;
    Q_EMIT reseau(true, QString());
    _dessiner();
}

// Hands out a copy of the row, so enregistrer can go on reading the class as it was while it
// changes the mirror.
std::optional<Json> EcranEquipe::classe() const {
    const QString id = choix_classe_->currentData().toString();
    if (id.isEmpty()) return std::nullopt;
    for (const Json& c : lignes_classes)
        if (texte(c, "id") == id) return c;
    return std::nullopt;
}

// Used for the rows this screen writes into the mirror itself, when no answer from the server
// supplies the name.
QString EcranEquipe::_nom(const QString& enseignant) const {
    for (const Json& e : enseignants)
        if (texte(e, "id") == enseignant) return texte(e, "nom_complet");
    return {};
}

Selecteur* EcranEquipe::_selecteur(const QString& courant, const QString& nom_hors_liste) const {
    // Created without a parent: the table becomes its owner when _dessiner passes it to
    // setCellWidget, and deletes it with its row.
    auto* s = new Selecteur(nullptr, QStringLiteral("Personne"));
    remplir(s, enseignants);
    pointer(s, courant, nom_hors_liste);
    return s;
}

QString EcranEquipe::sous_titre(const QString& nom, const std::vector<::equipe::Rangee>& rangees_) {
    if (rangees_.empty()) return nom + QStringLiteral(" \u00B7 aucune matière au programme de ce niveau");
    const auto n = static_cast<long long>(rangees_.size());
    // A row counts as held once it has a teacher id, so one subject with nobody reads « 1 matière
    // au programme · 0 tenue ».
    long long t = 0;
    for (const auto& r : rangees_)
        if (!r.enseignant.isEmpty()) ++t;
    return nom + QStringLiteral(" \u00B7 ") + compte_fr::entier(n) + QStringLiteral(" matière") + pluriel(n) +
           QStringLiteral(" au programme \u00B7 ") + compte_fr::entier(t) + QStringLiteral(" tenue") + pluriel(t);
}

QString EcranEquipe::bilan(int faits, int differes) {
    // Both sentences count sent and waiting writes together; the first is used only when nothing
    // waits.
    const int total = faits + differes;
    const QString s = pluriel(total);
    if (differes == 0)
        return compte_fr::entier(total) + QStringLiteral(" changement") + s + QStringLiteral(" enregistré") + s +
               QLatin1Char('.');
    return compte_fr::entier(total) + QStringLiteral(" changement") + s + QStringLiteral(" gardé") + s +
           QStringLiteral(" sur ce poste, envoyé") + s + QStringLiteral(" au retour de la connexion.");
}

// Rebuilds the grid and the head teacher's chooser, dropping any choice not yet saved. Assignments
// are read afresh from the mirror, but the class row comes from lignes_classes, as of the last
// load.
void EcranEquipe::_dessiner() {
    if (remplissage_ || !miroir) return;
    const std::optional<Json> c = classe();
    if (!c) {
        // Rows, names and table are emptied together, so that choix() finds no row without its
        // chooser.
        rangees.clear();
        noms_des_titulaires_.clear();
        tableau->setRowCount(0);
        preciser(AUCUNE_CLASSE);
        return;
    }
    const QString id = texte(*c, "id");
    const std::vector<Json> affectations = miroir->lister(QStringLiteral("affectations-enseignant"), QString(),
                                                          Json{{"classe", miroir::meme_texte(json::utf8(id))}});
    // grille decides the rows and their order. From here on, table row r stands for rangees[r],
    // which choix() and the save rely on.
    rangees = ::equipe::grille(*c, miroir->lister(QStringLiteral("matieres-niveau")), affectations);
    noms_des_titulaires_.clear();
    for (const Json& a : affectations) noms_des_titulaires_.emplace_back(texte(a, "id"), texte(a, "enseignant_nom"));

    // Passing through zero removes the old rows with their choosers, so none from the previous
    // class remains in a row both classes would have.
    tableau->setRowCount(0);
    tableau->setRowCount(static_cast<int>(rangees.size()));
    for (int r = 0; r < static_cast<int>(rangees.size()); ++r) {
        const ::equipe::Rangee& g = rangees[static_cast<std::size_t>(r)];
        tableau::poser_cellule(tableau, r, 0, tableau::Cellule{.texte = g.matiere_nom, .fort = true});
        tableau::poser_cellule(tableau, r, 1, tableau::Cellule{.fixe = true});
        QString nom;
        // Looked up by assignment and not by teacher, because the name matters precisely when the
        // holder is missing from enseignants. A subject without an assignment keeps an empty name.
        for (const auto& [affectation, titulaire] : noms_des_titulaires_)
            if (affectation == g.affectation) nom = titulaire;
        tableau->setCellWidget(r, 1, _selecteur(g.enseignant, nom));
        if (r == 0)
            tableau::aligner_entete(tableau,
                                    {tableau::Cellule{.texte = g.matiere_nom}, tableau::Cellule{.fixe = true}});
    }
    tableau->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    // The keyboard's road, redrawn with the choosers: from the grid to each subject's teacher in
    // the rows' order. New choosers would otherwise come last in the window, after the workspace's
    // rail and everything around the screen.
    QWidget* precedent = tableau;
    for (int r = 0; r < tableau->rowCount(); ++r)
        if (QWidget* choix = tableau->cellWidget(r, 1)) {
            QWidget::setTabOrder(precedent, choix);
            precedent = choix;
        }

    // remplir only appends, so the old entries go first, including a head teacher added for the
    // previous class alone.
    choix_principal->clear();
    remplir(choix_principal, enseignants);
    pointer(choix_principal, texte(*c, "professeur_principal"), texte(*c, "professeur_principal_nom"));

    preciser(sous_titre(texte(*c, "nom"), rangees));
    // A class without subjects can still be given a head teacher, so either list is enough to
    // allow saving.
    bouton_enregistrer->setEnabled(!rangees.empty() || !enseignants.empty());
}

Json EcranEquipe::choix() const {
    // Keyed by subject and not by row, so that choices can be put back after a redraw whatever the
    // order of the rows. A row without a chooser counts as nobody.
    Json choix_ = Json::object();
    for (int r = 0; r < static_cast<int>(rangees.size()); ++r) {
        const auto* s = qobject_cast<Selecteur*>(tableau->cellWidget(r, 1));
        choix_[json::utf8(rangees[static_cast<std::size_t>(r)].matiere)] =
            json::utf8(s ? s->currentData().toString() : QString());
    }
    return choix_;
}

void EcranEquipe::_relire_en_gardant_les_choix() {
    // The choices must be read before _dessiner, which destroys the choosers that hold them.
    const Json gardes = choix();
    const QString principal = choix_principal->currentData().toString();
    _dessiner();
    for (int r = 0; r < static_cast<int>(rangees.size()); ++r) {
        auto* s = qobject_cast<Selecteur*>(tableau->cellWidget(r, 1));
        const QString voulu = valeurs::texte_ou_vide(gardes, json::utf8(rangees[static_cast<std::size_t>(r)].matiere));
        // When the new chooser no longer offers the wanted teacher, the row stays on the holder
        // the mirror gives.
        if (const int i = s ? s->findData(voulu) : -1; i >= 0) s->setCurrentIndex(i);
    }
    if (const int i = choix_principal->findData(principal); i >= 0) choix_principal->setCurrentIndex(i);
}

void EcranEquipe::enregistrer() {
    const std::optional<Json> c = classe();
    if (!c || !file || !miroir) return;
    const QString identifiant = texte(*c, "id");
    const QString nom = texte(*c, "nom");
    // Worked out in full before the first write, from the rows as last read and the choosers as
    // they stand.
    const std::vector<::equipe::Geste> gestes = ::equipe::gestes(identifiant, rangees, choix());
    const QString principal = choix_principal->currentData().toString();
    // The "—" entry carries an empty id, so leaving it on a class that has no head teacher is no
    // change.
    const bool principal_change = principal != texte(*c, "professeur_principal");
    if (gestes.empty() && !principal_change) {
        dire(RIEN_N_A_CHANGE, QStringLiteral("info"));
        return;
    }
    int faits = 0, differes = 0;
    // Writes that went through before the refusal are already in the mirror. The redraw takes them
    // in, so the next save starts from them and the refused choice is still on screen to be
    // corrected.
    const auto refuser = [this](const ErreurApi& e) {
        dire(ecran::PREFIXE_REFUS + e.message(), QStringLiteral("erreur"));
        _relire_en_gardant_les_choix();
    };
    const QString ressource = QStringLiteral("affectations-enseignant");
    for (const ::equipe::Geste& g : gestes) {
        // A new assignment gets its id here, so that it can enter the mirror and be named by later
        // writes before the server has answered.
        const QString objet = g.objet.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : g.objet;
        Json corps_ = g.corps;
        if (g.creation) {
            corps_["id"] = json::utf8(objet);
            corps_["reference_client"] = json::utf8(objet);
        }
        const bool suppression = g.methode == QLatin1String("DELETE");
        api::envoi::Resultat r;
        try {
            // r.envoye tells a write that left from one kept waiting. The identifier is built on
            // the object's id, so an existing assignment has the same one at each save, and the
            // prefix keeps a deletion apart from other writes on that object.
            r = api::envoi::poser(
                client, *file,
                api::envoi::Geste{
                    .libelle = QStringLiteral("Équipe ") + nom + QStringLiteral(" : ") + g.methode.toLower(),
                    .methode = g.methode,
                    .url = g.url,
                    .corps = corps_,
                    .identifiant = (suppression ? QStringLiteral("suppr:") : QStringLiteral("equipe:")) + objet,
                    .ressource = ressource,
                    .objet = objet,
                    .creation = g.creation});
        } catch (const ErreurApi& e) {
            refuser(e);
            return;
        }
        // The row leaves the mirror even if the deletion still waits, so the grid shows the
        // subject as the user left it.
        if (suppression) {
            miroir->retirer(ressource, {objet});
        } else if (r.envoye && r.charge && r.charge->is_object()) {
            // The server's row is preferred when there is one, since it holds the values as the
            // server recorded them.
            miroir->poser(ressource, std::vector<Json>{*r.charge});
        } else {
            // Reached when the write waits, or when it left but the answer held no object. The row
            // is then built from the body, with the display names added, because _dessiner reads
            // enseignant_nom from it for a holder who is not listed.
            Json ligne = corps_;
            ligne["id"] = json::utf8(objet);
            ligne["_local"] = true;
            ligne["classe_nom"] = c->contains("nom") ? (*c)["nom"] : Json();
            ligne["enseignant_nom"] = json::utf8(_nom(valeurs::texte_ou_vide(corps_, "enseignant")));
            QString matiere_nom;
            const QString matiere = valeurs::texte_ou_vide(corps_, "matiere");
            for (const auto& rg : rangees)
                if (rg.matiere == matiere) {
                    matiere_nom = rg.matiere_nom;
                    break;
                }
            ligne["matiere_nom"] = json::utf8(matiere_nom);
            miroir->poser(ressource, std::vector<Json>{ligne}, true);
        }
        ++(r.envoye ? faits : differes);
    }
    if (principal_change) {
        // The class's updated_at, as loaded, travels with the change, or null when it is empty.
        // Removing the head teacher likewise sends null and not an empty string.
        const Json& modifie = valeurs::champ(*c, "updated_at");
        const Json corps_{{"professeur_principal", principal.isEmpty() ? Json() : Json(json::utf8(principal))},
                          {"si_inchange_depuis", valeurs::vide(modifie) ? Json() : modifie}};
        api::envoi::Resultat r;
        try {
            r = api::envoi::poser(
                client, *file,
                api::envoi::Geste{.libelle = QStringLiteral("Professeur principal ") + nom,
                                  .methode = QStringLiteral("PATCH"),
                                  .url = QStringLiteral("/ressources/classes/") + identifiant + QLatin1Char('/'),
                                  .corps = corps_,
                                  .identifiant = QStringLiteral("principal:") + identifiant,
                                  .ressource = QStringLiteral("classes"),
                                  .objet = identifiant});
        } catch (const ErreurApi& e) {
            refuser(e);
            return;
        }
        // Without a row in the answer, only the fields this change touches are given to the
        // mirror; the class has many others this screen does not know.
        if (r.envoye && r.charge && r.charge->is_object())
            miroir->poser(QStringLiteral("classes"), std::vector<Json>{*r.charge});
        else
            miroir->modifier_localement(
                QStringLiteral("classes"), identifiant,
                Json{{"professeur_principal", principal.isEmpty() ? Json() : Json(json::utf8(principal))},
                     {"professeur_principal_nom", json::utf8(_nom(principal))},
                     {"_local", true}});
        ++(r.envoye ? faits : differes);
    }
    // One waiting write is enough to report the connection as down, even if others left.
    if (differes > 0) {
        Q_EMIT file_changee();
        Q_EMIT reseau(false, GARDE);
    } else {
        Q_EMIT reseau(true, QString());
    }
    // The reload replaces rangees and lignes_classes, so the next save compares with what has just
    // been written.
    invalider();
    charger();
    dire(bilan(faits, differes), differes == 0 ? QStringLiteral("info") : QStringLiteral("alerte"));
}

}  // namespace ui::equipe
