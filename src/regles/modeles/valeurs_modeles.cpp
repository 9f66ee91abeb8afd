/*
 * Gathers the texts that fill a pupil card and finds the template to print it with. valeurs_carte
 * starts from the pupil row, follows identifiers through the mirror to the class, the school and
 * the school year, then merges the results of valeurs_ecole and valeurs_eleve with the class, year
 * and date fields. The keys are those written between braces in a template, so renaming one here
 * empties that field on the card. modele_actif is separate and takes the school identifier that
 * valeurs_carte returns.
 */
#include "regles/modeles/valeurs_modeles.h"
#include "socle/litteral.h"

#include "socle/dates_iso.h"
#include "socle/horloge.h"
#include "socle/jour_de_l_ecole.h"
#include "socle/valeurs.h"

#include <QDate>

namespace valeurs_modeles {

namespace {

using litteral::u;

// The text rule: an empty value gives "", a text as it is, anything else its text form.
QString texte(const Json& objet, const char* cle) { return valeurs::texte_ou_vide(objet, cle); }

std::string s(const QString& t) { return json::utf8(t); }

// Day and month are padded to two digits and the year to four: 8 March 2014 gives 08/03/2014.
QString jj_mm_aaaa(const QDate& d) {
    const auto deux = [](int n) { return QString::number(n).rightJustified(2, QLatin1Char('0')); };
    return deux(d.day()) + QLatin1Char('/') + deux(d.month()) + QLatin1Char('/') +
           QString::number(d.year()).rightJustified(4, QLatin1Char('0'));
}

}  // namespace

QString _date(const Json& valeur) {
    // Cutting at ten characters lets a date followed by a time be read: "2013-03-14T08:00" gives
    // 14/03/2013.
    const QDate d = dates_iso::lire(valeurs::debut(valeurs::texte_ou_vide(valeur), 10));
    return d.isValid() && d.year() >= 1 && d.year() <= 9999 ? jj_mm_aaaa(d) : QString();
}

Json valeurs_ecole(const Json& ecole) {
    Json v = Json::object();
    for (const char* cle :
         {"nom", "sigle", "ville", "adresse", "telephone", "email", "directeur", "numero_autorisation", "pays"})
        v[std::string("ecole.") + cle] = s(texte(ecole, cle));
    return v;
}

Json valeurs_eleve(const Json& eleve) {
    const QString nom = texte(eleve, "nom");
    const QString sexe = texte(eleve, "sexe");
    // Only the exact text "F" selects the feminine forms; an empty or different value gives "né",
    // "Il" and no ending.
    const bool f = sexe == u("F");
    QString complet = texte(eleve, "nom_complet");
    // Without a first name the joining blank would stand in front of the surname, hence the
    // cleaning.
    if (complet.isEmpty()) complet = valeurs::sans_blancs(texte(eleve, "prenom") + QLatin1Char(' ') + nom);
    return Json{
        {"eleve.nom", s(nom)},
        {"eleve.nom_majuscules", s(nom.toUpper())},
        {"eleve.prenom", s(texte(eleve, "prenom"))},
        {"eleve.nom_complet", s(complet)},
        {"eleve.matricule", s(texte(eleve, "matricule"))},
        {"eleve.sexe", s(sexe)},
        {"eleve.ne", f ? "née" : "né"},
        {"eleve.il", f ? "Elle" : "Il"},
        {"eleve.e", f ? "e" : ""},
        {"eleve.date_naissance", s(_date(valeurs::champ(eleve, "date_naissance")))},
        {"eleve.lieu_naissance", s(texte(eleve, "lieu_naissance"))},
        {"eleve.nationalite", s(texte(eleve, "nationalite"))},
        {"eleve.adresse", s(texte(eleve, "adresse"))},
        {"eleve.tuteur", s(texte(eleve, "tuteur_nom"))},
        {"eleve.tuteur_telephone", s(texte(eleve, "tuteur_telephone"))},
    };
}

std::pair<Json, QString> valeurs_carte(miroir::Miroir& miroir, const Json& eleve) {
    Json classe = Json::object();
    if (const QString id = texte(eleve, "classe"); !id.isEmpty())
        if (auto c = miroir.lire(u("classes"), id)) classe = std::move(*c);
    // The class's school takes precedence; the pupil's own is used when the class is unknown or
    // names none.
    QString ecole = texte(classe, "ecole");
    if (ecole.isEmpty()) ecole = texte(eleve, "ecole");
    Json ligne_ecole;
    if (!ecole.isEmpty())
        if (auto e = miroir.lire(u("ecoles"), ecole)) ligne_ecole = std::move(*e);
    Json annee;
    if (const QString id = texte(classe, "annee_scolaire"); !id.isEmpty())
        if (auto a = miroir.lire(u("annees-scolaires"), id)) annee = std::move(*a);

    Json v = valeurs_ecole(ligne_ecole);
    // The two sets of keys have different prefixes, so merging overwrites nothing.
    v.update(valeurs_eleve(eleve));
    QString classe_nom = texte(classe, "nom");
    // The pupil row carries a copy of the class name, which still serves when the class is not in
    // the mirror.
    if (classe_nom.isEmpty()) classe_nom = texte(eleve, "classe_nom");
    QString libelle = texte(annee, "libelle");
    if (libelle.isEmpty()) libelle = texte(classe, "annee_libelle");
    v["classe.nom"] = s(classe_nom);
    v["classe.niveau"] = s(texte(classe, "niveau_nom"));
    v["annee.libelle"] = s(libelle);
    v["date.jour"] = s(jj_mm_aaaa(jour_de_l_ecole::aujourdhui()));
    return {std::move(v), ecole};
}

Json modele_actif(miroir::Miroir& miroir, const QString& ecole, const QString& type_document) {
    if (ecole.isEmpty()) return nullptr;
    // The mirror narrows the list by document type only; school and active state are checked here,
    // and the first match ends the search.
    for (Json& ligne : miroir.lister(u("modeles-documents"), {}, Json{{"type_document", s(type_document)}}))
        if (texte(ligne, "ecole") == ecole && !valeurs::vide(valeurs::champ(ligne, "est_actif")))
            return std::move(ligne);
    return nullptr;
}

}  // namespace valeurs_modeles
