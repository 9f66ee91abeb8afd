/*
 * Keeps parent rows consistent: telephone numbers judged and rewritten for the country of the
 * row's school, children held as one list of ids, contacts not shared between accounts, and the
 * schools the family is tied to. `accorder` works on a row in memory and gathers its complaints in
 * `champs`; it settles the children first, since the list of schools is computed from them.
 * `suivre_l_enfant` comes from the other side, starting from one pupil, and is what stores parent
 * rows here. Both rely on `suivre_les_ecoles` to bring `ecoles` up to date.
 */
#include "donnees/familles.h"

#include "donnees/champs.h"
#include "donnees/lignes.h"
#include "regles/importation/importation_parents.h"
#include "regles/tableur/tableur_telephones.h"
#include "regles/tableur/tableur_valeurs.h"
#include "socle/erreurs.h"

#include <QString>

#include <algorithm>

namespace instance::familles {

namespace {

// Folds ASCII letters only: the bytes of an accented UTF-8 letter fall outside A to Z and pass
// through intact, so « É » and « é » stay different.
std::string en_minuscules(std::string t) {
    for (char& c : t)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return t;
}

std::string sans_blancs(const std::string& t) {
    const auto debut = t.find_first_not_of(" \t\r\n");
    if (debut == std::string::npos) return {};
    // Both ends are included, hence the + 1: in " ab " the first kept index is 1 and the last 2,
    // which gives a length of 2.
    return t.substr(debut, t.find_last_not_of(" \t\r\n") - debut + 1);
}

QString chiffres(const QString& t) {
    QString c;
    for (QChar x : t)
        if (x >= QLatin1Char('0') && x <= QLatin1Char('9')) c += x;
    return c;
}

}  // namespace

// Empty when the school is empty or has no row; callers hand that empty country on to the
// telephone rules as it is.
std::string pays_de_l_ecole(Services& s, const std::string& ecole) {
    if (ecole.empty()) return {};
    const auto e = s.lignes.lire("ecoles", ecole);
    return e ? texte_id(cle(*e, "pays")) : std::string();
}

// Rewrites a number only when nothing typed would be lost; a blank, refused or ambiguous text
// comes back exactly as typed, outer spaces included.
std::string telephone_de_l_ecole(const std::string& tape, const std::string& pays) {
    const QString lu = QString::fromStdString(tape).trimmed();
    if (lu.isEmpty()) return tape;
    QString un;
    try {
        un = tableur::telephone(tableur::Valeur(lu));
    } catch (const ValeurRefusee&) {
        return tape;
    }
    // The reader keeps the first number of a cell: a text that holds another one stays whole.
    const QString tous = chiffres(lu), lus = chiffres(un);
    // The digits must match, save for a leading 00 that the read form may lack. With two numbers
    // in the text, `tous` is longer than `lus` and the text is kept.
    if (lus.isEmpty() || (tous != lus && tous != QStringLiteral("00") + lus)) return tape;
    return tableur::telephone_range(un, QString::fromStdString(pays)).toStdString();
}

// Judges the number only when the body sends it, but reads it from `ligne`, whose school also
// gives the country. With `avant`, a value equal to the stored one passes, so an old number
// doesn't block an unrelated change.
void juger_le_numero(Services& s, const Ressource& r, const Json& ligne, const Json& corps, Json& champs,
                     const Json* avant) {
    const std::string k = tableur::champ_du_telephone(QString::fromStdString(r.nom)).toStdString();
    if (k.empty() || !corps.is_object() || !corps.contains(k) || champs.contains(k)) return;
    const Json& v = cle(ligne, k.c_str());
    if (!v.is_string()) return;
    if (avant && cle(*avant, k.c_str()) == v) return;
    const QString faux =
        tableur::numero_non_valable(QStringLiteral("Le numéro"), QString::fromStdString(v.get<std::string>()),
                                    QString::fromStdString(pays_de_l_ecole(s, texte_id(cle(ligne, "ecole")))));
    if (!faux.isEmpty()) champs[k] = liste(faux.toStdString());
}

// Rewrites the row's telephone in place; `ligne` must already hold its `ecole`, which decides the
// country.
void ranger(Services& s, const Ressource& r, Json& ligne) {
    const std::string k = tableur::champ_du_telephone(QString::fromStdString(r.nom)).toStdString();
    if (k.empty()) return;
    const auto it = ligne.find(k);
    if (it == ligne.end() || !it->is_string()) return;
    *it = telephone_de_l_ecole(it->get<std::string>(), pays_de_l_ecole(s, texte_id(cle(ligne, "ecole"))));
}

void accorder(Services& s, Json& ligne, const Json& corps, Json& champs) {
    // The children: the list the body gave, under both names.
    const char* donnee = corps.contains("eleves") ? "eleves" : corps.contains("enfants") ? "enfants" : nullptr;
    // The body wins over the row, and `eleves` over `enfants` when both are sent. A null sent by
    // the body becomes an empty list below, so it removes the children, whereas a key left out
    // keeps them.
    Json enfants = donnee                            ? cle(corps, donnee)
                   : !cle(ligne, "eleves").is_null() ? cle(ligne, "eleves")
                                                     : cle(ligne, "enfants");
    if (enfants.is_null()) enfants = Json::array();
    if (!enfants.is_array()) {
        champs[donnee ? donnee : "eleves"] = liste("Une liste d'identifiants d'élèves est attendue.");
    } else {
        Json ids = Json::array();
        for (const Json& e : enfants) {
            // A child shown as the mirror shows it ({id, nom_complet}) counts by its id.
            const std::string id = texte_id(e.is_object() ? cle(e, "id") : e);
            if (id.empty() || !s.lignes.lire("eleves", id)) {
                champs[donnee ? donnee : "eleves"] = liste("L'élève « " + id + " » n'existe pas.");
                continue;
            }
            // A child given twice is kept once, at his first place.
            if (std::find(ids.begin(), ids.end(), Json(id)) == ids.end()) ids.push_back(id);
        }
        // Written even when some ids were refused, with the valid ones only; the complaint in
        // `champs` tells the caller.
        ligne["enfants"] = ids;
        ligne["eleves"] = ids;
    }
    if (texte_id(cle(ligne, "lien")).empty()) ligne["lien"] = "tuteur";
    suivre_les_ecoles(s, ligne);

    // One telephone, one e-mail, one account.
    const std::string id = texte_id(cle(ligne, "id"));
    // Left empty when the body doesn't send it, and an empty value is not compared: a change of
    // another field never raises a duplicate.
    std::string telephone = corps.contains("telephone") ? sans_blancs(texte_id(cle(ligne, "telephone"))) : "";
    std::string email =
        corps.contains("email") ? en_minuscules(sans_blancs(texte_id(cle(ligne, "email")))) : std::string();
    if (telephone.empty() && email.empty()) return;
    const QString numero = QString::fromStdString(telephone);
    // Numbers are compared whole in international form, read in the school's country.
    const QString pays = QString::fromStdString(pays_de_l_ecole(s, texte_id(cle(ligne, "ecole"))));
    // What the account already held is not held against it.
    if (const auto avant = s.lignes.lire("parents", id)) {
        if (!telephone.empty() &&
            importation::meme_numero(numero, QString::fromStdString(texte_id(cle(*avant, "telephone"))), pays))
            telephone.clear();
        if (!email.empty() && en_minuscules(sans_blancs(texte_id(cle(*avant, "email")))) == email) email.clear();
    }
    // Tested again because the stored values may just have cleared both, which spares reading
    // every parent.
    if (telephone.empty() && email.empty()) return;
    for (const Json& autre : s.lignes.toutes("parents")) {
        if (texte_id(cle(autre, "id")) == id) continue;
        if (!telephone.empty() && !champs.contains("telephone") &&
            importation::meme_numero(numero, QString::fromStdString(texte_id(cle(autre, "telephone"))), pays))
            champs["telephone"] = liste("Ce numéro est déjà celui d'un autre compte parent.");
        if (!email.empty() && !champs.contains("email") &&
            en_minuscules(sans_blancs(texte_id(cle(autre, "email")))) == email)
            champs["email"] = liste("Cette adresse e-mail est déjà celle d'un autre compte parent.");
    }
}

// The parent's own school comes first, then the others sorted, without duplicates: own school b
// with children's schools c, a, b gives b, a, c. The fixed order matters, as `suivre_les_ecoles`
// compares whole lists.
std::vector<std::string> ecoles_de_la_famille(Services& s, const Json& parent) {
    std::vector<std::string> ecoles;
    const auto ajouter = [&](const std::string& e) {
        if (!e.empty() && std::find(ecoles.begin(), ecoles.end(), e) == ecoles.end()) ecoles.push_back(e);
    };
    ajouter(texte_id(cle(parent, "ecole")));
    const Json& enfants = cle(parent, "enfants");
    if (!enfants.is_array()) return ecoles;
    std::vector<std::string> autres;
    for (const Json& x : enfants) {
        const std::string id = texte_id(x.is_object() ? cle(x, "id") : x);
        if (id.empty()) continue;
        if (const auto eleve = s.lignes.lire("eleves", id)) autres.push_back(texte_id(cle(*eleve, "ecole")));
        // Enrolments count whatever their status, so a school the child has left stays in the list
        // while an enrolment of his there exists.
        for (const Json& i : s.lignes.du_pupille("inscriptions", id))
            if (texte_id(cle(i, "eleve")) == id) autres.push_back(texte_id(cle(i, "ecole")));
    }
    std::sort(autres.begin(), autres.end());
    for (const std::string& e : autres) ajouter(e);
    return ecoles;
}

// Changes the row in memory and tells whether it changed; storing it is left to the caller.
// `ecoles` exists only from two schools up: with one or none the key is removed.
bool suivre_les_ecoles(Services& s, Json& parent) {
    const std::vector<std::string> ecoles = ecoles_de_la_famille(s, parent);
    if (ecoles.size() <= 1) {
        if (!parent.is_object() || !parent.contains("ecoles")) return false;
        parent.erase("ecoles");
        return true;
    }
    Json liste_des_ecoles = Json::array();
    for (const std::string& e : ecoles) liste_des_ecoles.push_back(e);
    if (cle(parent, "ecoles") == liste_des_ecoles) return false;
    parent["ecoles"] = std::move(liste_des_ecoles);
    return true;
}

void suivre_l_enfant(Services& s, const std::string& eleve, const std::string& ecole) {
    if (eleve.empty()) return;
    // The pupil's families by their index of children, never by reading every family.
    for (Json& parent : s.lignes.du_pupille("parents", eleve)) {
        // A family without a list, already of this school, gains nothing from it: its row is
        // skipped before its children and their enrolments are read.
        if (!parent.contains("ecoles") && texte_id(cle(parent, "ecole")) == ecole) continue;
        if (suivre_les_ecoles(s, parent)) s.lignes.ecrire("parents", parent);
    }
}

}  // namespace instance::familles
