/*
 * Turns stored rows into printable sheets, each made of a layout, a map of placeholder values,
 * images and, for report cards, mark lines; a last step renders a list of sheets to PDF bytes.
 * Pupil cards, report cards and delivered documents resolve the pupil's class and school first,
 * then share one base sheet built on the school's template. Receipts and class sheets use layouts
 * built here in code. Later inserts replace earlier ones under the same key, so the order of
 * filling matters. Rows that cannot be found read as empty objects and leave blanks. Rendering is
 * serialized by one process-wide mutex.
 */
#include "routes/imprimes.h"
#include "socle/litteral.h"

#include "routes/decisions_interne.h"

#include "donnees/affichage.h"
#include "donnees/lignes.h"
#include "regles/compta/en_lettres.h"
#include "regles/modeles/mise_en_page.h"
#include "regles/modeles/valeurs_modeles.h"
#include "regles/ordre_eleves.h"
#include "socle/compte_fr.h"
#include "socle/monnaie.h"
#include "socle/valeurs.h"

#include <QByteArray>
#include <QDate>
#include <QImage>
#include <QStringList>

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <tuple>

namespace instance::imprimes {

namespace {

using interne::cle;
using interne::ou;
using interne::texte;

using litteral::u;
QString q(const std::string& t) { return QString::fromStdString(t); }

// An empty id, an unknown row and a row that is not an object all give an empty object, never
// null. Callers rely on this to chain lookups, such as the name of the level of a class, without
// testing each step.
Json ligne(Services& s, const char* nom, const std::string& id) {
    if (id.empty()) return Json::object();
    std::optional<Json> l = s.lignes.lire(nom, id);
    return l && l->is_object() ? std::move(*l) : Json::object();
}

// "2026-03-15" as 15/03/2026; "" for anything else.
QString date_fr(const std::string& iso) {
    // Only the first ten characters count, so a timestamp such as "2026-03-15T08:30:00" also gives
    // 15/03/2026. A shorter text or an impossible day fails the ISO parse and gives an empty
    // string.
    const QDate d = QDate::fromString(q(iso.substr(0, std::min<std::size_t>(10, iso.size()))), Qt::ISODate);
    return d.isValid() ? d.toString(u("dd/MM/yyyy")) : QString();
}

// The values of an object of texts, as the renderer takes them.
void ajouter(QMap<QString, QString>& valeurs, const Json& objet) {
    // Values that are not strings go through texte_ou_vide instead of get, which would throw on
    // them. A key already in the map is replaced.
    for (auto it = objet.begin(); it != objet.end(); ++it)
        valeurs.insert(q(it.key()),
                       it.value().is_string() ? q(it.value().get<std::string>()) : valeurs::texte_ou_vide(it.value()));
}

// A null image stands both for a file that is absent and for bytes Qt cannot decode. Callers test
// isNull before putting it on a sheet.
QImage image(Services& s, const char* nom, const std::string& id, const char* fichier) {
    const std::optional<std::string> octets = image_de_la_ligne(s, nom, id, fichier);
    if (!octets) return QImage();
    return QImage::fromData(QByteArray::fromStdString(*octets));
}

// The school, pupil and schooling values of a pupil, today's date, and the logo and photo.
struct Eleve {
    // Whole rows, each an empty object when not found.
    Json eleve, classe, ecole;
    // Kept apart from the school's row because it also selects the template, the logo and the
    // date.
    std::string id_ecole;
};

// The school is the one of the pupil's current class; the pupil's own school serves only when
// there is no class or the class names none. A report card overrides this choice afterwards, see
// bulletin.
Eleve eleve_de(Services& s, const Json& e) {
    Eleve r;
    r.eleve = e;
    r.classe = ligne(s, "classes", texte(e, "classe"));
    r.id_ecole = texte(r.classe, "ecole");
    if (r.id_ecole.empty()) r.id_ecole = texte(e, "ecole");
    r.ecole = ligne(s, "ecoles", r.id_ecole);
    return r;
}

// The base that carte, bulletin and document_delivre share. The template and the letterhead both
// follow e.id_ecole, so a caller that wants another school must change id_ecole, ecole and classe
// together before the call.
rendu_modele::Feuille feuille_de(Services& s, const Eleve& e, const std::string& type) {
    rendu_modele::Feuille f;
    f.type_document = q(type);
    f.mise_en_page = modele_de(s, e.id_ecole, type);
    // A school that was not found is passed as null rather than as the empty object that ligne
    // returns.
    ajouter(f.valeurs, valeurs_modeles::valeurs_ecole(e.ecole.empty() ? Json() : e.ecole));
    ajouter(f.valeurs, valeurs_modeles::valeurs_eleve(e.eleve));
    const Json annee = ligne(s, "annees-scolaires", texte(e.classe, "annee_scolaire"));
    f.valeurs.insert(u("classe.nom"), q(texte(e.classe, "nom")));
    f.valeurs.insert(u("classe.niveau"), q(texte(ligne(s, "niveaux", texte(e.classe, "niveau")), "nom")));
    f.valeurs.insert(u("annee.libelle"), q(texte(annee, "libelle")));
    f.valeurs.insert(u("date.jour"), date_fr(interne::aujourdhui(s, e.id_ecole)));
    const QImage logo = image(s, "ecoles", e.id_ecole, "logo");
    // The key is left out when there is no usable logo, so the map never holds a null image; the
    // photo below follows the same rule.
    if (!logo.isNull()) f.images.insert(u("logo"), logo);
    const QImage photo = image(s, "eleves", texte(e.eleve, "id"), "photo");
    if (!photo.isNull()) f.images.insert(u("photo"), photo);
    return f;
}

// A mark or an average as the screens write it: two decimals after a comma ("11,25").
QString deux(double v) { return moyenne_generale::ecrite(v); }

// A coefficient in shortest form with a decimal comma ("1,5", "4").
QString coefficient_fr(double v) { return QString::number(v).replace(QLatin1Char('.'), QLatin1Char(',')); }

// A row's average (served as text, "14.50") as the screens write it; a text that is no number
// stays as it is.
QString moyenne_fr(const Json& valeur) {
    // Parsing comes first so that "14.50" and a numeric 14.5 are written the same way, through
    // deux.
    if (const std::optional<double> v = interne::reel(valeur)) return deux(*v);
    return valeurs::texte_ou_vide(valeur);
}

// The hours a pupil missed within a term's dates (its absences, lateness aside).
long long heures_manquees(Services& s, const std::string& eleve, const Json& periode) {
    const std::string debut = texte(periode, "date_debut");
    const std::string fin = texte(periode, "date_fin");
    long long heures = 0;
    // Dates are compared as text, which is sound because ISO dates sort in calendar order. Both
    // ends of the term count, and an empty bound leaves that side open. With a term from
    // 2026-01-05 to 2026-03-27, an absence on 2026-03-27 is counted and one on 2026-03-28 is
    // skipped.
    for (const Json& a : ou(s, "absences", "eleve", eleve)) {
        const std::string jour = texte(a, "date").substr(0, 10);
        if ((!debut.empty() && jour < debut) || (!fin.empty() && jour > fin)) continue;
        heures += affichage::heures_d_absence(a);
    }
    return heures;
}

// The grades table of a pupil's report card and its total: per subject he has an average in, his
// average on the class's scale, its points by the subject's coefficient, his rank in the class,
// the class's average and the appreciation on that scale; the general average, rank, count and
// class average. A stopped card is a record: what its stop wrote is what it prints, whatever
// moved since (pupils, marks, coefficients); a card written before the stop kept its lines is
// computed from today's rows by the same rule.
struct Notes {
    // One object of ready-to-print texts per subject; numbers are already formatted, so the
    // renderer has nothing left to round.
    std::vector<Json> lignes;
    // Empty when no number is known, which prints differently from an average of 0.
    std::optional<double> moyenne, moyenne_classe;
    QString rang, effectif;
    double bareme = 20;
};

// Starts from the card's own average, rank and count, then takes the lines either from the card or
// from a fresh ranking of the class. Both sources give the same shape, so one loop formats them.
Notes notes_du_bulletin(Services& s, const Json& b) {
    const Json cl = ligne(s, "classes", texte(b, "classe"));
    const std::string eleve = texte(b, "eleve");
    Notes r;
    r.moyenne = interne::reel(cle(b, "moyenne"));
    r.rang = q(texte(b, "rang"));
    r.effectif = q(texte(b, "effectif"));
    Json contenu = b;
    // The presence of the array decides, not its length: a card that kept an empty list prints an
    // empty table and is not computed again.
    if (!cle(b, "lignes").is_array()) {
        interne::Provenances provenances;
        const moyenne_generale::Classement classement =
            interne::classement_de(s, cl, texte(b, "periode"), {}, &provenances);
        // The same provenances object is filled by classement_de and read here, so the ranking has
        // to be made first.
        contenu = interne::contenu_du_bulletin(s, cl, classement, eleve, &provenances);
        // The fresh average and rank replace the card's own only when the pupil is ranked with an
        // average; otherwise the values read above stand. The two change together so that the
        // printed rank belongs to the printed average. The count stays the card's.
        if (const auto it = classement.eleves.find(q(eleve)); it != classement.eleves.end() && it->second.moyenne) {
            r.moyenne = it->second.moyenne;
            r.rang = moyenne_generale::rang_ecrit(it->second.rang);
        }
    }
    // The scale kept with the lines wins over the class's scale of today, since the appreciations
    // below are judged against it.
    r.bareme = interne::reel(cle(contenu, "bareme")).value_or(moyenne_generale::bareme_de_la_classe(cl));
    r.moyenne_classe = interne::reel(cle(contenu, "moyenne_classe"));
    for (const Json& l : cle(contenu, "lignes")) {
        const double moyenne = interne::reel(cle(l, "moyenne")).value_or(0);
        const std::optional<double> de_la_classe = interne::reel(cle(l, "moyenne_classe"));
        // A missing coefficient counts as 1 and missing points as 0, while a missing class average
        // stays blank, as a 0 there would read as a real result. Points are read, not multiplied
        // again here. The appreciation is derived from the average and the scale: 12 on a scale of
        // 20 and 12 on a scale of 100 are judged differently.
        r.lignes.push_back(
            Json{{"matiere", interne::matiere_de_la_ligne(l)},
                 {"enseignant", texte(l, "enseignant_nom")},
                 {"coefficient", coefficient_fr(interne::reel(cle(l, "coefficient")).value_or(1)).toStdString()},
                 {"moyenne", deux(moyenne).toStdString()},
                 {"points", deux(interne::reel(cle(l, "points")).value_or(0)).toStdString()},
                 {"rang", moyenne_generale::rang_ecrit(interne::entier(cle(l, "rang")).value_or(0)).toStdString()},
                 {"moyenne_classe", de_la_classe ? deux(*de_la_classe).toStdString() : std::string()},
                 {"appreciation", moyenne_generale::appreciation(moyenne, r.bareme).toStdString()}});
    }
    return r;
}

using Reglages = mise_en_page::Reglages;

// The settings are taken by value, so adding the content here leaves a list shared between calls
// untouched, such as petit in the class sheet.
Json texte_bloc(double x, double y, double l, double h, const char* contenu, Reglages reglages = {}) {
    reglages.insert(reglages.begin(), {"contenu", contenu});
    return mise_en_page::nouveau_bloc(u("texte"), x, y, l, h, reglages);
}

const char* const GRIS = "#5C6472";
const char* const TRAIT = "#8A909C";

// The school's name, its address, town and telephone on one line, as a letterhead writes them.
QString coordonnees(const Json& ecole) {
    // Blank parts are dropped before joining, so no separator is left hanging: a school without an
    // address gives "town · telephone".
    QStringList l;
    for (const char* k : {"adresse", "ville", "telephone"})
        if (const QString t = q(texte(ecole, k)).trimmed(); !t.isEmpty()) l << t;
    return l.join(u(" · "));
}

// The layout of a payment receipt on A5 landscape (no template type of the school's holds a
// receipt): the school's letterhead, the receipt's number and year, who paid for whom, the object, the mode,
// the amount in figures and in words, the signatures.
Json recu_livre() {
    // Each name in braces must match a key that recu or its helpers insert. The columns start at
    // 15, 98 and 150 for both the headings at 58 and the values at 64, so a heading and its value
    // move together. The band at 33 is reserved for the cancellation notice and stays empty on a
    // valid receipt. The amount appears twice, as the single line and as the total, because a
    // receipt covers one payment.
    Json blocs = Json::array({
        mise_en_page::nouveau_bloc(u("image"), 12, 10, 18, 18, {{"source", "logo"}}),
        texte_bloc(33, 10, 95, 7, "{ecole.nom}", {{"taille", 13}, {"gras", true}}),
        texte_bloc(33, 17, 95, 10, "{ecole.coordonnees}", {{"taille", 8.5}, {"couleur", GRIS}}),
        texte_bloc(120, 10, 78, 8, "Reçu de paiement", {{"taille", 15}, {"gras", true}, {"align", "droite"}}),
        texte_bloc(120, 18, 78, 6, "N° {recu.numero}", {{"taille", 10}, {"align", "droite"}, {"police", "mono"}}),
        texte_bloc(120, 24, 78, 5, "Année scolaire {annee.libelle}",
                   {{"taille", 8.5}, {"align", "droite"}, {"couleur", GRIS}}),
        mise_en_page::nouveau_bloc(u("ligne"), 12, 31, 186, 0, {{"epaisseur", 0.5}}),
        texte_bloc(12, 33, 186, 7, "{recu.annule}", {{"taille", 13}, {"gras", true}, {"couleur", "#B00000"}}),
        texte_bloc(12, 41, 110, 6, "Élève : {eleve.nom_complet}", {{"taille", 11}, {"gras", true}}),
        texte_bloc(128, 41, 70, 6, "Matricule : {eleve.matricule}", {{"taille", 10}}),
        texte_bloc(12, 48, 110, 6, "Classe : {classe.nom}", {{"taille", 10}}),
        texte_bloc(128, 48, 70, 6, "Date : {recu.date}", {{"taille", 10}}),
        mise_en_page::nouveau_bloc(u("cadre"), 12, 56, 186, 30, {{"epaisseur", 0.3}, {"couleur", TRAIT}}),
        texte_bloc(15, 58, 80, 4, "OBJET", {{"taille", 7}, {"couleur", GRIS}}),
        texte_bloc(98, 58, 55, 4, "MODE DE RÈGLEMENT", {{"taille", 7}, {"couleur", GRIS}}),
        texte_bloc(150, 58, 45, 4, "MONTANT", {{"taille", 7}, {"couleur", GRIS}, {"align", "droite"}}),
        texte_bloc(15, 64, 80, 6, "{recu.objet}", {{"taille", 10}}),
        texte_bloc(98, 64, 55, 6, "{recu.mode}", {{"taille", 10}}),
        texte_bloc(150, 64, 45, 6, "{recu.montant}", {{"taille", 10}, {"align", "droite"}, {"police", "mono"}}),
        mise_en_page::nouveau_bloc(u("ligne"), 12, 74, 186, 0, {{"epaisseur", 0.3}, {"couleur", TRAIT}}),
        texte_bloc(15, 77, 100, 6, "Total versé", {{"taille", 10}, {"gras", true}}),
        texte_bloc(130, 77, 65, 6, "{recu.montant}",
                   {{"taille", 11}, {"gras", true}, {"align", "droite"}, {"police", "mono"}}),
        texte_bloc(12, 90, 186, 10, "Arrêté à la somme de {recu.lettres} francs CFA.",
                   {{"taille", 10}, {"italique", true}}),
        texte_bloc(12, 101, 186, 10, "{recu.observation}", {{"taille", 9}}),
        texte_bloc(12, 118, 70, 5, "Le caissier", {{"taille", 9}}),
        texte_bloc(128, 118, 70, 5, "Le tuteur", {{"taille", 9}, {"align", "droite"}}),
        mise_en_page::nouveau_bloc(u("ligne"), 12, 136, 186, 0, {{"epaisseur", 0.2}, {"couleur", "#D9DCE2"}}),
        texte_bloc(12, 138, 186, 5, "{ecole.nom} · Année scolaire {annee.libelle} · Reçu {recu.numero}",
                   {{"taille", 7.5}, {"couleur", GRIS}}),
    });
    return Json{{"version", mise_en_page::VERSION_FORMAT},
                {"page", Json{{"format", "a5_paysage"}, {"marge", 0}}},
                {"blocs", std::move(blocs)}};
}

// The letterhead of an A4 page: the logo, the school's name and its coordinates, a rule.
Json entete_a4() {
    // Returned as a bare array of blocks, not a full layout, so that the caller can append its own
    // blocks below the rule at 40.
    return Json::array({
        mise_en_page::nouveau_bloc(u("image"), 15, 12, 24, 24, {{"source", "logo"}}),
        texte_bloc(43, 13, 152, 8, "{ecole.nom}", {{"taille", 15}, {"gras", true}}),
        texte_bloc(43, 21, 152, 12, "{ecole.coordonnees}", {{"taille", 9}, {"couleur", GRIS}}),
        mise_en_page::nouveau_bloc(u("ligne"), 15, 40, 180, 0, {{"epaisseur", 0.6}}),
    });
}

// Tied to the two list measures below: on the first page 40 rows of 4.6 from 92 end at 276, above
// the footer at 285. A 42nd row would reach 285.2 and run into it, so a change to one of these
// values needs the sum done again.
constexpr int ELEVES_PAR_PAGE = 40;

// The group of the fields of the list's row `i` (from 0): a template's field names are letters
// only, so the row is counted in letters ("rang_a", "rang_b", …, "rang_ba").
std::string rang_de(int i) {
    // Writes i in base 26 with a as zero, last letter first. Row 0 gives "rang_a", 25 gives
    // "rang_z", 26 gives "rang_ba" and 39, the last row of a full page, gives "rang_bn". The loop
    // tests at its end so that row 0 still gets a letter.
    std::string lettres;
    do {
        lettres.insert(lettres.begin(), static_cast<char>('a' + i % 26));
        i /= 26;
    } while (i > 0);
    return "rang_" + lettres;
}
// Top of the first row on the first page, below the frame of class figures that ends at 84.
constexpr double HAUT_DE_LISTE = 92;
constexpr double PAS_DE_LISTE = 4.6;

// One page of a class's sheet: the letterhead, the class and its figures, then up to
// ELEVES_PAR_PAGE rows of pupils, numbered.
Json fiche_de_classe_livree(int nombre, bool premiere) {
    // The layout holds only placeholders; fiche_de_classe supplies the values. It depends on the
    // page because the number of rows and the frame of figures vary.
    Json blocs = entete_a4();
    const Reglages petit{{"taille", 9}};
    for (Json b : {
             texte_bloc(15, 46, 180, 10, "Fiche de la classe {classe.nom}",
                        {{"taille", 16}, {"gras", true}, {"align", "centre"}}),
             texte_bloc(15, 56, 180, 6, "Année scolaire {annee.libelle}",
                        {{"taille", 10}, {"align", "centre"}, {"couleur", GRIS}}),
         })
        blocs.push_back(std::move(b));
    // Later pages leave out the frame, and their list starts higher, at 66 instead of 92.
    if (premiere)
        for (Json b : {
                 mise_en_page::nouveau_bloc(u("cadre"), 15, 64, 180, 20, {{"epaisseur", 0.3}, {"couleur", TRAIT}}),
                 texte_bloc(19, 66, 85, 5, "Niveau : {classe.niveau}", {{"taille", 10}}),
                 texte_bloc(19, 72, 85, 5, "Professeur principal : {classe.professeur_principal}", {{"taille", 10}}),
                 texte_bloc(19, 78, 85, 5, "Salle : {classe.salle}", {{"taille", 10}}),
                 texte_bloc(108, 66, 84, 5, "Effectif : {classe.effectif}", {{"taille", 10}, {"gras", true}}),
                 texte_bloc(108, 72, 84, 5, "{classe.repartition}", {{"taille", 10}}),
                 texte_bloc(108, 78, 84, 5, "Mensualité : {classe.mensualite}", {{"taille", 10}}),
             })
            blocs.push_back(std::move(b));
    const double haut = premiere ? HAUT_DE_LISTE : 66;
    // These positions and widths are repeated in the row loop below; both lists must change
    // together or the headings leave their columns.
    for (const auto& [x, l, titre] :
         std::initializer_list<std::tuple<double, double, const char*>>{{15, 10, "N°"},
                                                                        {26, 80, "NOM ET PRÉNOM"},
                                                                        {108, 36, "MATRICULE"},
                                                                        {146, 12, "SEXE"},
                                                                        {160, 35, "NÉ(E) LE"}})
        blocs.push_back(texte_bloc(x, haut - 6, l, 4, titre, {{"taille", 7}, {"couleur", GRIS}}));
    blocs.push_back(mise_en_page::nouveau_bloc(u("ligne"), 15, haut - 1.5, 180, 0, {{"epaisseur", 0.4}}));
    for (int i = 0; i < nombre; ++i) {
        const double y = haut + PAS_DE_LISTE * i;
        const std::string n = rang_de(i);
        // The binding named cle hides the helper function of that name inside this loop. For the
        // first row and the second column the content is "{rang_a.nom}", the key that
        // fiche_de_classe fills.
        for (const auto& [x, l, cle] : std::initializer_list<std::tuple<double, double, const char*>>{
                 {15, 10, "numero"}, {26, 80, "nom"}, {108, 36, "matricule"}, {146, 12, "sexe"}, {160, 35, "ne_le"}})
            blocs.push_back(texte_bloc(x, y, l, PAS_DE_LISTE, ("{" + n + "." + cle + "}").c_str(), petit));
    }
    blocs.push_back(texte_bloc(15, 285, 180, 5, "{ecole.nom} · {classe.nom} · page {page.numero} sur {page.total}",
                               {{"taille", 7.5}, {"couleur", GRIS}}));
    return Json{{"version", mise_en_page::VERSION_FORMAT},
                {"page", Json{{"format", "a4_portrait"}, {"marge", 0}}},
                {"blocs", std::move(blocs)}};
}

// The school part of sheets that do not pass through feuille_de, namely receipts and class sheets.
// It also adds the one-line coordinates, which the layouts built here print and feuille_de does
// not set.
void valeurs_de_l_ecole(Services& s, rendu_modele::Feuille& f, const std::string& id_ecole) {
    const Json ecole = ligne(s, "ecoles", id_ecole);
    ajouter(f.valeurs, valeurs_modeles::valeurs_ecole(ecole.empty() ? Json() : ecole));
    f.valeurs.insert(u("ecole.coordonnees"), coordonnees(ecole));
    f.valeurs.insert(u("date.jour"), date_fr(interne::aujourdhui(s, id_ecole)));
    const QImage logo = image(s, "ecoles", id_ecole, "logo");
    if (!logo.isNull()) f.images.insert(u("logo"), logo);
}

// The first of the texts that is not empty.
std::string premier(std::initializer_list<std::string> textes) {
    // All candidates are evaluated before the call, so an argument is best kept to a cheap field
    // read; the order of the arguments is the order of preference.
    for (const std::string& t : textes)
        if (!t.empty()) return t;
    return {};
}

// One render at a time across the process.
std::mutex& verrou_du_rendu() {
    // A function-local static is created on first use, and the language guarantees that this
    // happens once even when threads arrive together.
    static std::mutex m;
    return m;
}

}  // namespace

// Takes the first row, in stored order, that matches the school and the type, is active and has a
// layout that is not empty. An active row with an empty layout is passed over rather than printing
// a blank page. Without a match, or without a school, the built-in default of the type serves.
Json modele_de(Services& s, const std::string& ecole, const std::string& type_document) {
    if (!ecole.empty())
        for (const Json& m : s.lignes.toutes("modeles-documents"))
            if (texte(m, "ecole") == ecole && texte(m, "type_document") == type_document &&
                cle(m, "est_actif") == true && !valeurs::vide(cle(m, "mise_en_page")))
                return cle(m, "mise_en_page");
    return mise_en_page::defaut(q(type_document));
}

// Class, school and year are those of the pupil's current class at the time of printing.
rendu_modele::Feuille carte(Services& s, const Json& eleve) { return feuille_de(s, eleve_de(s, eleve), "carte"); }

rendu_modele::Feuille bulletin(Services& s, const Json& b) {
    Eleve e = eleve_de(s, ligne(s, "eleves", texte(b, "eleve")));
    // The class on the card, which may differ from the pupil's current class that eleve_de has
    // just resolved.
    const Json classe = ligne(s, "classes", texte(b, "classe"));
    // A card is the paper of the school that made it, its class's: its letterhead and template,
    // wherever in the group its pupil went since.
    if (!texte(classe, "ecole").empty()) {
        // All three fields change before feuille_de runs, since it reads the template, the logo,
        // the level and the year from them.
        e.classe = classe;
        e.id_ecole = texte(classe, "ecole");
        e.ecole = ligne(s, "ecoles", e.id_ecole);
    }
    rendu_modele::Feuille f = feuille_de(s, e, "bulletin");
    const Json periode = ligne(s, "periodes", texte(b, "periode"));
    // Written again because, when the card's class names no school, the base sheet was filled from
    // the pupil's current class. The insert replaces that name with the card's.
    f.valeurs.insert(u("classe.nom"), q(texte(classe, "nom")));
    f.valeurs.insert(u("periode.nom"), q(texte(periode, "nom")));
    // The lines, the total, the rank, the count and the class's average as the stop wrote them.
    const Notes notes = notes_du_bulletin(s, b);
    // Without a numeric average, the card's own text is printed as it stands.
    f.valeurs.insert(u("bulletin.moyenne"), notes.moyenne ? deux(*notes.moyenne) : moyenne_fr(cle(b, "moyenne")));
    f.valeurs.insert(u("bulletin.bareme"), QString::number(notes.bareme));
    f.valeurs.insert(u("bulletin.rang"), notes.rang);
    f.valeurs.insert(u("bulletin.effectif"), notes.effectif);
    // The council's word outranks the ordinary one, which prints only when the council left none;
    // the decision below follows the same order.
    f.valeurs.insert(
        u("bulletin.appreciation"),
        q(texte(b, "appreciation_conseil").empty() ? texte(b, "appreciation") : texte(b, "appreciation_conseil")));
    f.valeurs.insert(u("bulletin.decision"),
                     q(texte(b, "decision_conseil").empty() ? texte(b, "decision") : texte(b, "decision_conseil")));
    f.valeurs.insert(u("bulletin.moyenne_classe"), notes.moyenne_classe ? deux(*notes.moyenne_classe) : QString());
    f.valeurs.insert(u("bulletin.absences"), QString::number(heures_manquees(s, texte(b, "eleve"), periode)));
    // Signed by the master of its own term, as the stop wrote it; a card written before the stop
    // kept it by the class's master now.
    const std::string signe =
        b.contains("professeur_principal_nom")
            ? texte(b, "professeur_principal_nom")
            : texte(ligne(s, "enseignants", interne::maitre_de_la_classe(s, classe)), "nom_complet");
    // The presence of the stored key decides, not its value: a card that recorded an empty name
    // prints no name, and today's master is not put in its place.
    f.valeurs.insert(u("bulletin.professeur_principal"), q(signe));
    f.notes = notes.lignes;
    return f;
}

rendu_modele::Feuille document_delivre(Services& s, const Json& d) {
    const Eleve e = eleve_de(s, ligne(s, "eleves", texte(d, "eleve")));
    std::string type = texte(d, "type_document");
    // The type is settled before the sheet is built, because it selects both the template and the
    // printed title. A type without a label prints as a schooling certificate, and so do "carte"
    // and "bulletin", whose sheets are built by the functions above.
    if (!mise_en_page::LIBELLES_TYPES.contains(q(type)) || type == "carte" || type == "bulletin")
        type = "certificat_scolarite";
    rendu_modele::Feuille f = feuille_de(s, e, type);
    f.valeurs.insert(u("document.titre"), mise_en_page::LIBELLES_TYPES.value(q(type)));
    f.valeurs.insert(u("document.reference"), q(texte(d, "reference")));
    f.valeurs.insert(u("document.date"), date_fr(texte(d, "delivre_le")));
    f.valeurs.insert(u("document.mention"), q(texte(d, "mention")));
    f.valeurs.insert(u("document.code_verification"), q(texte(d, "code_verification")));
    // The QR code carries the verification code (the instance has no public address to name).
    f.valeurs.insert(u("document.adresse_verification"), q(texte(d, "code_verification")));
    f.valeurs.insert(u("document.destination"), q(texte(d, "destination")));
    f.valeurs.insert(u("document.motif"), q(texte(d, "motif")));
    return f;
}

// Texts kept on the payment come first, then those of the enrolment, then today's pupil and class
// rows, so a receipt keeps the name and class it recorded even if those rows changed. A payment
// without an enrolment still prints, with what it holds itself.
rendu_modele::Feuille recu(Services& s, const Json& p) {
    const Json inscription = ligne(s, "inscriptions", texte(p, "inscription"));
    const Json eleve = ligne(s, "eleves", texte(inscription, "eleve"));
    const Json classe = ligne(s, "classes", premier({texte(inscription, "classe"), texte(eleve, "classe")}));
    const std::string id_ecole = premier({texte(p, "ecole"), texte(inscription, "ecole"), texte(classe, "ecole")});
    const Json annee = ligne(
        s, "annees-scolaires",
        premier({texte(inscription, "annee_scolaire"), texte(classe, "annee_scolaire"), texte(p, "annee_scolaire")}));
    rendu_modele::Feuille f;
    f.type_document = u("recu");
    f.mise_en_page = recu_livre();
    valeurs_de_l_ecole(s, f, id_ecole);
    ajouter(f.valeurs, valeurs_modeles::valeurs_eleve(eleve));
    const std::string nom =
        premier({texte(p, "eleve_nom"), texte(inscription, "eleve_nom"), texte(eleve, "nom_complet")});
    // Comes after valeurs_eleve so that the name chosen here is the one printed.
    f.valeurs.insert(u("eleve.nom_complet"), nom.empty() ? u("—") : q(nom));
    f.valeurs.insert(u("classe.nom"),
                     q(premier({texte(p, "classe_nom"), texte(inscription, "classe_nom"), texte(classe, "nom")})));
    f.valeurs.insert(u("annee.libelle"), q(premier({texte(annee, "libelle"), texte(inscription, "annee_libelle")})));
    f.valeurs.insert(u("recu.numero"), q(texte(p, "numero_recu")));
    f.valeurs.insert(u("recu.date"), en_lettres::_date_fr(cle(p, "date_paiement")));
    QString objet = u("Frais d'inscription");
    // Every type other than an enrolment fee is worded as a month of tuition. With mois 3 and
    // annee 2026 the object is "Scolarité", the third entry of MOIS, then 2026. The range test
    // keeps a month outside 1 to 12 from indexing MOIS, and the trim removes the blanks left when
    // the month and year are missing.
    if (texte(p, "type_paiement") != "inscription") {
        const long long mois = en_lettres::entier(cle(p, "mois")).value_or(0);
        objet = (u("Scolarité ") + (mois >= 1 && mois <= 12 ? en_lettres::MOIS[mois] : QString()) + u(" ") +
                 valeurs::texte_ou_vide(cle(p, "annee")))
                    .trimmed();
    }
    f.valeurs.insert(u("recu.objet"), objet);
    QString mode = q(texte(p, "mode_libelle"));
    // The label stored on the payment wins; else the known label of its code; else, after the
    // loop, the raw code. Once mode is set, the isEmpty test stops later entries from replacing
    // it.
    for (const auto& [code, libelle] : monnaie::TOUS_LES_MODES)
        if (mode.isEmpty() && code == q(texte(p, "mode_paiement"))) mode = libelle;
    if (mode.isEmpty()) mode = q(texte(p, "mode_paiement"));
    if (!texte(p, "reference").empty()) mode += u(" · ") + q(texte(p, "reference"));
    f.valeurs.insert(u("recu.mode"), mode);
    f.valeurs.insert(u("recu.montant"), en_lettres::_francs(cle(p, "montant")));
    // The layout writes "francs CFA" right after this value, so it must not name the currency
    // itself.
    f.valeurs.insert(u("recu.lettres"), en_lettres::devant_la_monnaie(cle(p, "montant")));
    const QString observation = q(texte(p, "observation")).trimmed();
    f.valeurs.insert(u("recu.observation"), observation.isEmpty() ? QString() : u("Observation : ") + observation);
    const std::string statut = texte(p, "statut");
    // Cancelled and refunded payments carry the same notice; for other statuses the empty text
    // leaves the reserved band blank.
    f.valeurs.insert(u("recu.annule"), statut == "annule" || statut == "rembourse" ? u("VERSEMENT ANNULÉ") : QString());
    return f;
}

QList<rendu_modele::Feuille> fiche_de_classe(Services& s, const Json& classe) {
    const std::string id_ecole = texte(classe, "ecole");
    // Its pupils: those enrolled in it (a class of a past year among them), and those whose
    // current class it is.
    std::vector<Json> eleves = ou(s, "eleves", "classe", texte(classe, "id"));
    // Ids already listed, so that a pupil both enrolled here and currently in the class appears
    // once. An insert that succeeds marks a new pupil, and an enrolment whose pupil row is not
    // found adds no line.
    std::set<std::string> vus;
    for (const Json& e : eleves) vus.insert(texte(e, "id"));
    for (const Json& i : ou(s, "inscriptions", "classe", texte(classe, "id")))
        if (vus.insert(texte(i, "eleve")).second)
            if (const Json e = ligne(s, "eleves", texte(i, "eleve")); !e.empty()) eleves.push_back(e);
    // The class's one order (surname, then first name, under the French collation), as on its cards.
    std::sort(eleves.begin(), eleves.end(), [](const Json& a, const Json& b) {
        const int c = ordre_eleves::comparer(a, b);
        // The id settles equal names. std::sort does not keep equal elements in order, so without
        // it namesakes could swap places from one print to the next.
        return c != 0 ? c < 0 : texte(a, "id") < texte(b, "id");
    });
    long long garcons = 0, filles = 0;
    for (const Json& e : eleves) (texte(e, "sexe") == "F" ? filles : garcons) += 1;
    // Holds what is the same on each page; it is copied per page and then given its layout, page
    // number and rows.
    rendu_modele::Feuille base;
    base.type_document = u("fiche_classe");
    valeurs_de_l_ecole(s, base, id_ecole);
    base.valeurs.insert(u("classe.nom"), q(texte(classe, "nom")));
    base.valeurs.insert(u("classe.niveau"), q(texte(ligne(s, "niveaux", texte(classe, "niveau")), "nom")));
    base.valeurs.insert(u("classe.professeur_principal"),
                        q(texte(ligne(s, "enseignants", texte(classe, "professeur_principal")), "nom_complet")));
    base.valeurs.insert(u("classe.salle"), q(texte(classe, "salle")));
    base.valeurs.insert(u("annee.libelle"),
                        q(texte(ligne(s, "annees-scolaires", texte(classe, "annee_scolaire")), "libelle")));
    const long long n = static_cast<long long>(eleves.size());
    // French keeps the singular for 0 and 1, hence the test against 1 and not equality: "0 élève",
    // "1 élève", then the plural from 2.
    base.valeurs.insert(u("classe.effectif"), compte_fr::entier(n) + (n > 1 ? u(" élèves") : u(" élève")));
    base.valeurs.insert(u("classe.repartition"),
                        compte_fr::entier(garcons) + (garcons > 1 ? u(" garçons, ") : u(" garçon, ")) +
                            compte_fr::entier(filles) + (filles > 1 ? u(" filles") : u(" fille")));
    const Json& tarif = cle(classe, "tarif_mensuel");
    base.valeurs.insert(u("classe.mensualite"), valeurs::vide(tarif) ? u("—") : en_lettres::_francs(tarif));
    QList<rendu_modele::Feuille> feuilles;
    // Rounds up, with at least one page so that an empty class still gets its sheet: 0 and 40
    // pupils give 1 page, 41 give 2, and 85 give 3 with 40, 40 and 5 rows.
    const int total = std::max(1, static_cast<int>((eleves.size() + ELEVES_PAR_PAGE - 1) / ELEVES_PAR_PAGE));
    for (int page = 0; page < total; ++page) {
        const int debut = page * ELEVES_PAR_PAGE;
        const int nombre = std::min<int>(ELEVES_PAR_PAGE, static_cast<int>(eleves.size()) - debut);
        rendu_modele::Feuille f = base;
        f.mise_en_page = fiche_de_classe_livree(std::max(0, nombre), page == 0);
        f.valeurs.insert(u("page.numero"), QString::number(page + 1));
        f.valeurs.insert(u("page.total"), QString::number(total));
        for (int i = 0; i < nombre; ++i) {
            const Json& e = eleves[static_cast<std::size_t>(debut + i)];
            // Row letters start again at rang_a on each page, while the printed number runs on:
            // the first row of page 2 is rang_a with number 41. The key must be built with
            // rang_de, as in the layout, or the placeholder finds no value.
            const QString k = q(rang_de(i)) + u(".");
            f.valeurs.insert(k + u("numero"), QString::number(debut + i + 1));
            f.valeurs.insert(k + u("nom"), q(texte(e, "nom")).toUpper() + u(" ") + q(texte(e, "prenom")));
            f.valeurs.insert(k + u("matricule"), q(texte(e, "matricule")));
            f.valeurs.insert(k + u("sexe"), q(texte(e, "sexe")));
            f.valeurs.insert(k + u("ne_le"), date_fr(texte(e, "date_naissance")));
        }
        feuilles.append(std::move(f));
    }
    return feuilles;
}

std::string pdf(const QList<rendu_modele::Feuille>& feuilles) {
    // Held until the bytes are copied out, so concurrent requests queue here; the sheets
    // themselves are built before the lock, outside it.
    std::lock_guard<std::mutex> g(verrou_du_rendu());
    return rendu_modele::pdf_en_memoire(feuilles).toStdString();
}

}  // namespace instance::imprimes
