// The import engine base: the kind's descriptor, rights and columns, the required values, and the
// analysis of a table into judged lines.
#include "regles/importation/importation_moteur.h"
#include "regles/tableur/tableur_cles.h"
#include "socle/litteral.h"

#include "catalogue/ressources.h"

namespace importation {

namespace {

using litteral::u;

bool en_commun(const QStringList& droits, const QSet<QString>& tenus) {
    for (const QString& d : droits) {
        if (tenus.contains(d)) return true;
    }
    return false;
}

}  // namespace

// ---- Descripteur ----

bool Descripteur::permis(const Droits& droits_utilisateur) const {
    return !droits_utilisateur || en_commun(droits, *droits_utilisateur);
}

bool Descripteur::disponible(Connu& connu) const { return !disponibilite || disponibilite(connu); }

std::unique_ptr<Moteur> Descripteur::fabriquer(Connu& connu, const QString& annee, const Droits& droits_utilisateur,
                                               const Json& options) const {
    if (!fabrique) return nullptr;
    return fabrique(connu, annee, droits_utilisateur, options);
}

// ---- Moteur ----

Moteur::Moteur(const Descripteur& descripteur, Connu& connu_, const QString& annee_, const Droits& droits,
               const Json& options_)
    : connu(connu_),
      annee(annee_),
      droits_poste(droits),
      options(options_.is_object() ? options_ : Json::object()),
      descripteur_(descripteur) {}

Moteur::~Moteur() = default;

bool Moteur::permis_a(const QStringList& droits) const { return !droits_poste || en_commun(droits, *droits_poste); }

QList<tableur::Colonne> Moteur::colonnes() const {
    QList<tableur::Colonne> sortie;
    for (const tableur::Colonne& c : type_import().colonnes) {
        const auto it = descripteur_.colonnes_restreintes.constFind(c.cle);
        if (it == descripteur_.colonnes_restreintes.constEnd() || permis_a(*it)) sortie << c;
    }
    return sortie;
}

QSet<QString> Moteur::fournies() const { return {}; }

QList<tableur::Colonne> Moteur::manquantes(const Association& association) const {
    const QList<tableur::Colonne> offertes = colonnes();
    QSet<QString> cles_offertes;
    for (const tableur::Colonne& c : offertes) cles_offertes.insert(c.cle);
    QSet<QString> associees;
    for (const QString& cle : association) associees.insert(cle);
    QList<tableur::Colonne> sortie;
    for (const QString& cle : tableur::manquantes(type_import(), associees, fournies())) {
        if (!cles_offertes.contains(cle)) continue;
        if (const tableur::Colonne* c = type_import().colonne(cle)) sortie << *c;
    }
    return sortie;
}

void Moteur::preparer() {}

void Moteur::exiger(LigneLue& ligne, const QStringList& cles) const {
    for (const QString& cle : cles) {
        const auto it = ligne.donnees.constFind(cle);
        const bool absente = it == ligne.donnees.constEnd() || vide(*it);
        if (!absente || ligne.refusees.contains(cle)) continue;
        const tableur::Colonne* colonne = type_import().colonne(cle);
        ligne.erreur((colonne ? colonne->libelle : cle) + u(" : obligatoire, et vide ici."));
    }
}

Lecture Moteur::analyser(const tableur::Tableau& tableau, const Association& association,
                         const Progression& progression) {
    // Only the columns this user may see are read.
    QSet<QString> offertes;
    for (const tableur::Colonne& c : colonnes()) offertes.insert(c.cle);
    QList<std::pair<int, const tableur::Colonne*>> lues;
    bool prenom_d_abord = false;
    // A guardian's name in one cell: given names first, as the template asks, unless its header
    // puts the surname first (« Nom et prénom du tuteur »); where the country's register writes
    // the given name last, its order unless the header gives one.
    bool tuteur_prenom_d_abord = true;
    bool ordre_du_nom = false, ordre_du_tuteur = false;
    for (auto it = association.constBegin(); it != association.constEnd(); ++it) {
        if (!offertes.contains(it.value())) continue;
        const tableur::Colonne* colonne = type_import().colonne(it.value());
        if (!colonne) continue;
        lues.append({it.key(), colonne});
        const QString entete =
            it.key() >= 0 && it.key() < tableau.entetes.size() ? tableau.entetes.at(it.key()) : QString();
        const bool prenom_devant = tableur::prenom_d_abord(entete), nom_devant = tableur::nom_d_abord(entete);
        if (it.value() == u("nom_complet")) {
            prenom_d_abord = prenom_devant;
            ordre_du_nom = prenom_devant || nom_devant;
        }
        if (it.value() == u("tuteur_nom")) {
            if (nom_devant && !prenom_devant) tuteur_prenom_d_abord = false;
            ordre_du_tuteur = prenom_devant || nom_devant;
        }
    }
    preparer();
    const int total = static_cast<int>(tableau.lignes.size());
    // The names are read with the words of the school's country (its honorifics and given names).
    const QString pays = connu.pays_de_l_ecole(annee);

    Lecture lecture;
    lecture.type_import = descripteur_.type_import;
    lecture.entetes = tableau.entetes;
    lecture.exemple_ignore = tableau.exemple_ignore;
    lecture.remarques = tableau.remarques;
    lecture.lignes.reserve(total);
    const QString NOM = u("nom"), PRENOM = u("prenom"), NOM_COMPLET = u("nom_complet"), TUTEUR = u("tuteur_nom"),
                  POST_NOM = u("post_nom");
    for (int rang = 0; rang < total; ++rang) {
        const auto& [numero, valeurs] = tableau.lignes.at(rang);
        LigneLue ligne;
        ligne.numero = numero;
        ligne.valeurs = valeurs;
        for (const auto& [indice, colonne] : lues) {
            const tableur::Valeur cellule =
                indice >= 0 && indice < valeurs.size() ? valeurs.at(indice) : tableur::Valeur(QString());
            try {
                ligne.donnees.insert(colonne->cle, tableur::lire_valeur(*colonne, cellule));
            } catch (const ValeurRefusee& refus) {
                ligne.erreur(refus.message());
                ligne.donnees.insert(colonne->cle, std::nullopt);
                ligne.refusees.insert(colonne->cle);
            }
        }
        const auto complet = ligne.donnees.value(NOM_COMPLET);
        const auto nom = ligne.donnees.value(NOM);
        const auto prenom = ligne.donnees.value(PRENOM);
        if (!vide(complet) && (vide(nom) || vide(prenom))) {
            const auto [prenom_lu, nom_lu] =
                tableur::separer_nom_complet(texte_lu(complet), prenom_d_abord, pays, ordre_du_nom);
            ligne.donnees.insert(PRENOM, vide(prenom) ? tableur::ValeurLue(prenom_lu) : *prenom);
            ligne.donnees.insert(NOM, vide(nom) ? tableur::ValeurLue(nom_lu) : *nom);
        }
        // The post-name stays with the surname, behind it: « Kabasele Mbuyi ».
        if (const auto post_nom = ligne.donnees.value(POST_NOM); !vide(post_nom)) {
            const QString devant = texte_lu(ligne.donnees.value(NOM));
            const QString entier =
                devant.isEmpty() ? texte_lu(post_nom) : devant + QLatin1Char(' ') + texte_lu(post_nom);
            ligne.donnees.insert(NOM, tableur::ValeurLue(tableur::nom_propre(tableur::Valeur(entier))));
        }
        // The guardian's name split here, from the text as typed, and written so that the server's
        // rule reads it the same way: « Aminata THIAW ».
        if (const auto tuteur = ligne.donnees.value(TUTEUR); !vide(tuteur)) {
            const auto [prenom_lu, nom_lu] =
                tableur::separer_nom_complet(texte_lu(tuteur), tuteur_prenom_d_abord, pays, ordre_du_tuteur);
            ligne.donnees.insert(TUTEUR, tableur::ValeurLue(tableur::nom_a_transmettre(prenom_lu, nom_lu)));
        }
        QStringList libelle;
        for (const QString& cle : {PRENOM, NOM}) {
            const QString t = texte_lu(ligne.donnees.value(cle));
            if (!t.isEmpty()) libelle << t;
        }
        ligne.libelle = libelle.join(QLatin1Char(' '));
        juger(ligne);
        lecture.lignes.append(std::move(ligne));
        if (progression && rang % 50 == 0) progression(rang, total);
    }
    return lecture;
}

void exiger_le_formulaire(Lecture& lecture, const Moteur& moteur) {
    const ressources::Ressource* r = ressources::trouver(moteur.descripteur().ressource);
    if (!r) return;
    // The plain values the school's form requires and the kind reads from a column; references are
    // the engines' to resolve, and what the import supplies is not the file's to give.
    const QSet<QString> fournies = moteur.fournies();
    QList<const tableur::Colonne*> exigees;
    for (const ressources::Champ& champ : r->champs) {
        if (!champ.requis || champ.lecture_seule || champ.type == u("ref") || champ.type == u("refs") ||
            champ.type == u("booleen") || fournies.contains(champ.cle))
            continue;
        if (const tableur::Colonne* c = moteur.type_import().colonne(champ.cle)) exigees << c;
    }
    for (LigneLue& ligne : lecture.lignes) {
        // Only a creation sends the whole record; an update leaves an empty cell as it was.
        if (ligne.statut != CREER) continue;
        for (const tableur::Colonne* c : exigees) {
            const auto it = ligne.donnees.constFind(c->cle);
            if (ligne.refusees.contains(c->cle) || (it != ligne.donnees.constEnd() && !vide(*it))) continue;
            const QString phrase = c->libelle + u(" : obligatoire, et vide ici.");
            if (!ligne.erreurs.contains(phrase)) ligne.erreur(phrase);
        }
    }
}

// ---- Emptiness and text of a read value ----

bool vide(const std::optional<tableur::ValeurLue>& valeur) {
    if (!valeur) return true;
    return std::visit(
        [](const auto& v) -> bool {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, QString> || std::is_same_v<T, QStringList>) {
                return v.isEmpty();
            } else if constexpr (std::is_same_v<T, bool>) {
                return !v;
            } else if constexpr (std::is_same_v<T, std::optional<long long>>) {
                return !v || *v == 0;
            } else if constexpr (std::is_same_v<T, std::optional<QDate>>) {
                return !v || !v->isValid();
            } else {
                // A mark: empty when neither the mark nor its scale was written.
                return !v.first && !v.second;
            }
        },
        *valeur);
}

QString texte_lu(const std::optional<tableur::ValeurLue>& valeur) {
    if (!valeur) return {};
    if (const auto* t = std::get_if<QString>(&*valeur)) return *t;
    return {};
}

}  // namespace importation
