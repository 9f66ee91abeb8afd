/*
 * Turns the server's JSON answers on marks, averages, evaluations, hours and pay into records, and
 * builds the paths and bodies sent to it. A read makes its path, hands it to `_lire`, checks the
 * shape of the answer with helpers such as `elements` and `objet_ou_vide`, then converts it
 * through `depuis` and returns it with its provenance. A wrong shape throws ValeurRefusee through
 * `illisible`, while an unreadable number inside a record falls back to a default or to no value.
 * A creation is one body holding a client reference: `creer_evaluation` posts it, and
 * `garder_la_creation` can queue that same body when the answer was lost.
 */
#include "api/enseignant_notes.h"

#include "api/client.h"
#include "api/envoi.h"
#include "socle/decimal.h"
#include "socle/erreurs.h"
#include "socle/valeurs.h"

#include <QUuid>

#include <charconv>
#include <climits>
#include <cmath>
#include <string>

namespace api::enseignant {

namespace {

[[noreturn]] void illisible(const QString& quoi, const QString& raison) {
    throw ValeurRefusee(QStringLiteral("La réponse « %1 » est mal formée : %2.").arg(quoi, raison));
}

// The elements of a list value: nothing for an empty value, a text or an object (walked, they
// hold no object); a list's elements; true or a non-zero number cannot be walked.
std::vector<const Json*> elements(const Json& valeur, const QString& quoi, const QString& cle) {
    // The pointers lead into `valeur` and own nothing, so the caller must keep that JSON alive and
    // unchanged while it walks them.
    std::vector<const Json*> tous;
    // Emptiness is tested before the type: false and 0 leave here as an empty list, and what
    // reaches the next test is true or a non-zero number, which throws.
    if (valeurs::vide(valeur)) return tous;
    if (valeur.is_boolean() || valeur.is_number())
        illisible(quoi, QStringLiteral("« %1 » n'est pas une liste").arg(cle));
    if (valeur.is_array())
        for (const Json& e : valeur) tous.push_back(&e);
    // A text or an object arrives here with nothing collected, so an answer that is an object
    // where a list was due gives an empty list and no exception.
    return tous;
}

// The object of a key that must be one: an empty value reads as the empty object.
const Json& objet_ou_vide(const Json& valeur, const QString& quoi, const QString& cle) {
    // Static because a reference to it is returned: a local object would be gone by the time the
    // caller read it. It is shared between calls, hence const.
    static const Json vide = Json::object();
    if (valeurs::vide(valeur)) return vide;
    if (!valeur.is_object()) illisible(quoi, QStringLiteral("« %1 » n'est pas un objet").arg(cle));
    return valeur;
}

// A decimal number written with a point: optional sign, digits with at most one point (at least
// one digit), optional exponent; blanks around. Words such as "inf" or "nan", a comma, a blank
// between digits, and a number too large for a double read nothing.
std::optional<double> decimal_a_point(const QString& brut) {
    // The form is checked by hand before the conversion because std::from_chars alone would accept
    // "inf" and "nan", and would stop quietly at the first character it cannot use.
    const std::string t = valeurs::sans_blancs(brut).toStdString();
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    // std::from_chars refuses a leading "+", so the conversion starts after the sign: "+12.5" is
    // converted from index 1.
    const std::size_t debut = i;
    std::size_t chiffres = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++chiffres;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++chiffres;
    }
    // Refuses an empty text, a lone sign and a lone point, while "5." and ".5" pass with one digit
    // counted. It also guarantees that `t[0]` exists at the end.
    if (chiffres == 0) return std::nullopt;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        std::size_t exposant = 0;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++exposant;
        // "12e" and "12e+" are refused here; std::from_chars would have read 12 and left the rest.
        if (exposant == 0) return std::nullopt;
    }
    // Whatever the scan did not consume refuses the text: "12,5" stops at the comma with i = 2 out
    // of 4 characters.
    if (i != t.size()) return std::nullopt;
    double d = 0;
    const char* premier = t.data() + debut;
    const auto [fin, ec] = std::from_chars(premier, t.data() + t.size(), d);
    // "1e999" has a valid form but does not fit a double, so it is refused by the error code.
    if (ec != std::errc() || fin != t.data() + t.size() || !std::isfinite(d)) return std::nullopt;
    // Puts back the sign skipped before the conversion: "-.5" is converted as 0.5 and returned as
    // -0.5.
    return t[0] == '-' ? -d : d;
}

// A value as a real number: a number, true 1, false 0, a decimal text with a point.
std::optional<double> reel(const Json& v) {
    if (v.is_boolean()) return v.get<bool>() ? 1.0 : 0.0;
    if (v.is_number()) {
        const double d = v.get<double>();
        return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
    }
    // Text follows the strict form of `decimal_a_point`: "12.5" gives 12.5 and "12,5" gives
    // nothing. Null, lists and objects fall through to no value.
    if (v.is_string()) return decimal_a_point(json::qstring(v.get<std::string>()));
    return std::nullopt;
}

// A value as a whole number: integers, reals cut toward zero, true 1, a text of an optional sign
// and digits (blanks around); anything else fails.
std::optional<long long> entier(const Json& v) {
    if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
    if (v.is_number_integer()) return v.get<long long>();
    if (v.is_number_unsigned()) {
        const auto u = v.get<unsigned long long>();
        return u <= static_cast<unsigned long long>(LLONG_MAX) ? std::optional<long long>(static_cast<long long>(u))
                                                               : std::nullopt;
    }
    if (v.is_number_float()) {
        // Cutting is toward zero on both sides: 12.9 gives 12 and -3.7 gives -3.
        const double d = std::trunc(v.get<double>());
        // The bound lies just under 2^63 (about 9.223e18). Converting a double outside the range
        // of long long is undefined behaviour, so the test must come before the cast.
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18) return std::nullopt;
        return static_cast<long long>(d);
    }
    if (v.is_string()) {
        // `_entier` reads a key of an object and reports failure only by returning the default, so
        // the value is wrapped under "v" and LLONG_MIN marks the failure. The price is that a text
        // spelling exactly LLONG_MIN also reads as nothing.
        const long long absent = LLONG_MIN;
        const long long n = _entier(Json{{"v", v}}, "v", absent);
        return n == absent ? std::nullopt : std::optional<long long>(n);
    }
    return std::nullopt;
}

// True exactly when the value is there and not empty (the text "false" is true, 0 is false).
bool drapeau(const Json& source, std::string_view cle) { return !valeurs::vide(valeurs::champ(source, cle)); }

// The evaluation's number reader: a missing key gives the default; an unreadable value too.
double nombre_ou(const Json& source, std::string_view cle, double defaut) {
    // Emptiness is not tested here, so a 0 that was sent stays 0. A null or an unreadable text
    // gives `defaut` through value_or.
    if (!source.is_object() || !source.contains(std::string(cle))) return defaut;
    return reel(valeurs::champ(source, cle)).value_or(defaut);
}

// The recap's number readers: an empty value or one that fails gives the default.
long long entier_recap(const Json& source, std::string_view cle) {
    // A real is cut, so 160.9 gives 160, but the text "160.9" is not made of digits alone and
    // gives 0.
    const Json& v = valeurs::champ(source, cle);
    if (valeurs::vide(v)) return 0;
    return entier(v).value_or(0);
}

// Keeps the fraction, unlike `entier_recap`: both 37.5 and the text "37.5" give 37.5.
double reel_recap(const Json& source, std::string_view cle) {
    const Json& v = valeurs::champ(source, cle);
    if (valeurs::vide(v)) return 0.0;
    return reel(v).value_or(0.0);
}

// The payload of a read that must be an object: an empty answer reads as the empty object.
Json objet_de_reponse(Json brute, const QString& chemin) {
    // `tableau_de` checks its answer here before `TableauSaisie::depuis` does, so the error
    // message names the path that was read instead of the word "notes".
    if (valeurs::vide(brute)) return Json::object();
    if (!brute.is_object()) illisible(chemin, QStringLiteral("ce n'est pas un objet"));
    return brute;
}

}  // namespace

// --- Periods, subjects, averages ---------------------------------------------------------------

Periode Periode::depuis(const Json& source) {
    // Designated initialisers must follow the order in which the struct declares its fields;
    // moving a field in the header means moving it here too, or this no longer compiles. The same
    // holds for the other `depuis` written this way.
    return {.identifiant = _texte(source, "id"),
            .nom = _texte(source, "nom"),
            .ordre = _entier(source, "ordre", 0),
            .active = drapeau(source, "est_active"),
            .verrouillee = drapeau(source, "verrouillee")};
}

Matiere Matiere::depuis(const Json& source) {
    return {.identifiant = _texte(source, "id"), .nom = _texte(source, "nom"), .code = _texte(source, "code")};
}

// Tests for null and not for emptiness, so a mark of 0 remains 0.0 and is not confused with a
// missing mark. An unreadable text also comes back as no value, without an exception.
std::optional<double> note(const Json& source, std::string_view cle) {
    const Json& v = valeurs::champ(source, cle);
    if (v.is_null()) return std::nullopt;
    return reel(v);
}

LigneMoyenne LigneMoyenne::depuis(const Json& source) {
    // The three figures are read separately, so one can be missing while the others are there. The
    // average is the one received; nothing is computed from the other two.
    return {.eleve = _texte(source, "eleve"),
            .nom_complet = _texte(source, "nom_complet"),
            .matricule = _texte(source, "matricule"),
            .controle_continu = note(source, "controle_continu"),
            .epreuve = note(source, "epreuve"),
            .moyenne = note(source, "moyenne")};
}

Moyennes Moyennes::depuis(const Json& source_) {
    const QString quoi = QStringLiteral("moyennes");
    // `source` refers either to the caller's JSON or to the shared empty object. With an empty
    // answer the reads below go on and find no key, which gives the default scale and no lines.
    const Json& source = objet_ou_vide(source_, quoi, quoi);
    Moyennes m;
    // A scale sent as 10 or "10.0" reads 10, and a text such as "dix" falls back to 20.
    // `Evaluation::depuis` differs: there a scale of 0 is kept.
    const Json& bareme = valeurs::champ(source, "bareme");
    // An empty scale (0 included) is the usual 20; a negative one stays as sent.
    m.bareme = valeurs::vide(bareme) ? 20.0 : reel(bareme).value_or(20.0);
    m.matiere = Matiere::depuis(objet_ou_vide(valeurs::champ(source, "matiere"), quoi, QStringLiteral("matiere")));
    m.periode = Periode::depuis(objet_ou_vide(valeurs::champ(source, "periode"), quoi, QStringLiteral("periode")));
    m.calcul = _texte(source, "calcul_moyenne");
    // An element that is not an object is skipped without error, so there can be fewer lines than
    // elements received.
    for (const Json* e : elements(valeurs::champ(source, "eleves"), quoi, QStringLiteral("eleves")))
        if (e->is_object()) m.lignes.append(LigneMoyenne::depuis(*e));
    return m;
}

QString chemin_matieres(const QString& classe) {
    // The identifier is encoded before being joined, so a "/" or "?" inside it cannot change the
    // structure of the path.
    return QStringLiteral("/classes/") + encoder(classe) + QStringLiteral("/matieres/");
}

QString chemin_periodes(const QString& classe) { return QStringLiteral("/periodes/?classe=") + encoder(classe); }

QString chemin_moyennes(const QString& classe, const QString& matiere, const QString& periode) {
    QString chemin =
        QStringLiteral("/classes/") + encoder(classe) + QStringLiteral("/moyennes/?matiere=") + encoder(matiere);
    // The parameter is left out altogether when there is no period. The order of the parameters is
    // fixed, so the same choice gives the same path and finds the same cache entry again.
    if (!periode.isEmpty()) chemin += QStringLiteral("&periode=") + encoder(periode);
    return chemin;
}

std::pair<QList<Matiere>, Provenance> matieres_de(api::client::ClientApi& client, const Classe& classe,
                                                  cache::Cache* cache) {
    const QString chemin = chemin_matieres(classe.identifiant);
    // `reponse` must outlive the loop below, since `elements` returns pointers into it.
    auto [reponse, provenance] = _lire(client, cache, chemin);
    QList<Matiere> matieres;
    for (const Json* e : elements(reponse, chemin, QStringLiteral("matieres")))
        if (e->is_object()) matieres.append(Matiere::depuis(*e));
    // The moves avoid copies: inside the braces, the list and the structured binding would
    // otherwise be copied into the pair.
    return {std::move(matieres), std::move(provenance)};
}

std::pair<QList<Periode>, Provenance> periodes_de(api::client::ClientApi& client, const Classe& classe,
                                                  cache::Cache* cache) {
    const QString chemin = chemin_periodes(classe.identifiant);
    auto [reponse, provenance] = _lire(client, cache, chemin);
    QList<Periode> periodes;
    // The path serves twice: as the address read and as the name shown in the message if the
    // answer cannot be walked.
    for (const Json* e : elements(reponse, chemin, QStringLiteral("periodes")))
        if (e->is_object()) periodes.append(Periode::depuis(*e));
    return {std::move(periodes), std::move(provenance)};
}

std::pair<Moyennes, Provenance> moyennes_de(api::client::ClientApi& client, const Classe& classe,
                                            const Matiere& matiere, const std::optional<Periode>& periode,
                                            cache::Cache* cache) {
    // No period becomes an empty identifier, which `chemin_moyennes` drops; a period whose
    // identifier is empty therefore gives the same path.
    const QString chemin =
        chemin_moyennes(classe.identifiant, matiere.identifiant, periode ? periode->identifiant : QString());
    auto [reponse, provenance] = _lire(client, cache, chemin);
    return {Moyennes::depuis(reponse), std::move(provenance)};
}

// --- Evaluations and mark tables ---------------------------------------------------------------

Evaluation Evaluation::depuis(const Json& source) {
    // The defaults given here for the type, the scale, the coefficient and the status repeat the
    // member initialisers of the struct, so a change to one needs the same change to the other.
    return {.identifiant = _texte(source, "id"),
            .titre = _texte(source, "titre"),
            .type_eval = _texte(source, "type_eval", QStringLiteral("devoir")),
            .type_libelle = _texte(source, "type_display"),
            .date = _texte(source, "date"),
            .bareme = nombre_ou(source, "bareme", 20.0),
            .coefficient = nombre_ou(source, "coefficient", 1.0),
            .statut = _texte(source, "statut", QStringLiteral("brouillon")),
            .statut_libelle = _texte(source, "statut_display"),
            .nb_saisies = _entier(source, "nb_saisies", 0),
            .modifiable = drapeau(source, "modifiable")};
}

LigneSaisie LigneSaisie::depuis(const Json& source) {
    return {.eleve = _texte(source, "eleve"),
            .nom_complet = _texte(source, "nom_complet"),
            .matricule = _texte(source, "matricule"),
            .valeur = _texte(source, "valeur"),
            .absent = drapeau(source, "absent"),
            .appreciation = _texte(source, "appreciation"),
            .hors_sejour = drapeau(source, "hors_sejour")};
}

// The name, the number and `hors_sejour` stay out of the body; `ecrite` is the form that carries
// them.
Json LigneSaisie::corps() const {
    // An emptied mark erases the server's: null, never 0; a mark typed for an absent pupil is not sent.
    const bool sans_note = absent || valeurs::sans_blancs(valeur).isEmpty();
    Json corps = Json::object();
    corps["eleve"] = json::utf8(eleve);
    // Json() is null. An absent pupil with "14" still typed sends null, and so does a mark made of
    // blanks, while "12,5" goes out as typed, comma included.
    corps["valeur"] = sans_note ? Json() : Json(json::utf8(valeur));
    corps["absent"] = absent;
    corps["appreciation"] = json::utf8(appreciation);
    return corps;
}

Json LigneSaisie::corps(const LigneSaisie& remplacee) const {
    Json c = corps();
    // The replaced line passes through the same `corps`, so both states follow the same rules: if
    // it was absent with a leftover "14", "avant" holds null. Both lines must be of the same
    // pupil; this is not checked, and "avant" does not carry the pupil.
    const Json avant = remplacee.corps();
    c["avant"] =
        Json{{"valeur", avant["valeur"]}, {"absent", avant["absent"]}, {"appreciation", avant["appreciation"]}};
    return c;
}

bool LigneSaisie::meme_saisie(const LigneSaisie& autre) const {
    if (absent != autre.absent || appreciation != autre.appreciation) return false;
    // With both absent, the typed marks no longer count, since `corps` would send null for either.
    if (absent) return true;
    const QString a = valeurs::sans_blancs(valeur), b = valeurs::sans_blancs(autre.valeur);
    // Two blank marks are equal, and a blank one differs from any other, including "0".
    if (a.isEmpty() || b.isEmpty()) return a.isEmpty() && b.isEmpty();
    // The comma is turned into a point on a copy, because `replace` changes the text in place and
    // `a` is still needed for the comparison as text.
    const std::optional<Decimal> da = Decimal::lire(QString(a).replace(QLatin1Char(','), QLatin1Char('.')));
    const std::optional<Decimal> db = Decimal::lire(QString(b).replace(QLatin1Char(','), QLatin1Char('.')));
    // "12,5" and "12.50" both read as decimals and are equal. If either cannot be read, the
    // trimmed texts are compared as they stand, so "abc" equals only "abc".
    return da && db ? *da == *db : a == b;
}

QList<ConflitNote> ConflitNote::depuis(const Json& reponse) {
    QList<ConflitNote> liste;
    const Json& conflits = valeurs::champ(reponse, "conflits");
    if (!conflits.is_object()) return liste;
    for (const auto& [eleve, c] : conflits.items()) {
        if (!c.is_object()) continue;
        ConflitNote n;
        // The pupil's identifier is the key of the entry, not a field inside it.
        n.eleve = json::qstring(eleve);
        n.nom_complet = _texte(c, "nom_complet");
        n.serveur = LigneSaisie::depuis(valeurs::champ(c, "serveur"));
        n.poste = LigneSaisie::depuis(valeurs::champ(c, "envoyee"));
        // Both lines take the pupil and the name of the entry, replacing whatever they carried, so
        // that they name the same pupil. Going through pointers makes the change reach `n` itself,
        // which must be done before it is appended.
        for (LigneSaisie* l : {&n.serveur, &n.poste}) {
            l->eleve = n.eleve;
            l->nom_complet = n.nom_complet;
        }
        liste.append(n);
    }
    return liste;
}

Json LigneSaisie::ecrite() const {
    Json l = Json::object();
    l["eleve"] = json::utf8(eleve);
    l["nom_complet"] = json::utf8(nom_complet);
    l["matricule"] = json::utf8(matricule);
    // The mark is kept as typed even when the pupil is absent, unlike in `corps`, so storing a
    // line and reading it back loses no input.
    l["valeur"] = json::utf8(valeur);
    l["absent"] = absent;
    l["appreciation"] = json::utf8(appreciation);
    // Written only when set: `depuis` reads a missing key as false, so the line comes back the
    // same either way.
    if (hors_sejour) l["hors_sejour"] = true;
    return l;
}

TableauSaisie TableauSaisie::depuis(const Json& source_) {
    const QString quoi = QStringLiteral("notes");
    const Json& source = objet_ou_vide(source_, quoi, quoi);
    TableauSaisie t;
    t.evaluation =
        Evaluation::depuis(objet_ou_vide(valeurs::champ(source, "evaluation"), quoi, QStringLiteral("evaluation")));
    for (const Json* l : elements(valeurs::champ(source, "lignes"), quoi, QStringLiteral("lignes")))
        if (l->is_object()) t.lignes.append(LigneSaisie::depuis(*l));
    return t;
}

QString chemin_evaluations(const QString& classe, const QString& matiere, const QString& periode) {
    // The period is written even when its identifier is empty, unlike in `chemin_moyennes`.
    return QStringLiteral("/evaluations/?classe=") + encoder(classe) + QStringLiteral("&matiere=") + encoder(matiere) +
           QStringLiteral("&periode=") + encoder(periode);
}

QString chemin_du_tableau(const QString& evaluation) {
    return QStringLiteral("/evaluations/") + encoder(evaluation) + QStringLiteral("/notes/");
}

std::pair<QList<Evaluation>, Provenance> evaluations_de(api::client::ClientApi& client, const Classe& classe,
                                                        const Matiere& matiere, const Periode& periode,
                                                        cache::Cache* cache) {
    const QString chemin = chemin_evaluations(classe.identifiant, matiere.identifiant, periode.identifiant);
    // The final true goes with reads that gather every page; `fiches_paie` passes it as well.
    auto [reponse, provenance] = _lire(client, cache, chemin, std::nullopt, true);
    QList<Evaluation> liste;
    for (const Json* e : elements(reponse, chemin, QStringLiteral("evaluations")))
        if (e->is_object()) liste.append(Evaluation::depuis(*e));
    return {std::move(liste), std::move(provenance)};
}

std::pair<TableauSaisie, Provenance> tableau_de(api::client::ClientApi& client, const QString& evaluation,
                                                cache::Cache* cache) {
    const QString chemin = chemin_du_tableau(evaluation);
    auto [reponse, provenance] = _lire(client, cache, chemin);
    // `reponse` is moved into the check and must not be read after this line.
    return {TableauSaisie::depuis(objet_de_reponse(std::move(reponse), chemin)), std::move(provenance)};
}

// Without this flag QUuid adds braces around the text, making 38 characters instead of 36.
QString nouvelle_reference() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

Json corps_de_l_evaluation(const Classe& classe, const Matiere& matiere, const Periode& periode, const QString& titre,
                           const QString& type_eval, const std::optional<QString>& date, const QString& bareme,
                           const QString& coefficient, const QString& reference) {
    Json corps = Json::object();
    corps["reference_client"] = json::utf8(reference);
    corps["classe"] = json::utf8(classe.identifiant);
    corps["matiere"] = json::utf8(matiere.identifiant);
    corps["periode"] = json::utf8(periode.identifiant);
    corps["titre"] = json::utf8(titre);
    corps["type_eval"] = json::utf8(type_eval);
    // No date is sent as null, not as an empty text. The scale and the coefficient below go as the
    // text received, with no conversion or check here.
    corps["date"] = date ? Json(json::utf8(*date)) : Json();
    corps["bareme"] = json::utf8(bareme);
    corps["coefficient"] = json::utf8(coefficient);
    return corps;
}

Evaluation creer_evaluation(api::client::ClientApi& client, const Classe& classe, const Matiere& matiere,
                            const Periode& periode, const QString& titre, const QString& type_eval,
                            const std::optional<QString>& date, const QString& bareme, const QString& coefficient,
                            const QString& reference) {
    // An empty reference draws a new one at each call, and it is not handed back to the caller. To
    // retry the same creation, pass a reference of one's own or build the body once and use the
    // other overload.
    return creer_evaluation(client,
                            corps_de_l_evaluation(classe, matiere, periode, titre, type_eval, date, bareme, coefficient,
                                                  reference.isEmpty() ? nouvelle_reference() : reference));
}

Evaluation creer_evaluation(api::client::ClientApi& client, const Json& corps) {
    const Json reponse = client.envoyer(QStringLiteral("POST"), CHEMIN_DES_EVALUATIONS, corps);
    // An answer that is not an object does not throw, unlike in the reads: the record comes back
    // with its default values.
    return Evaluation::depuis(reponse.is_object() ? reponse : Json::object());
}

void garder_la_creation(api::client::ClientApi* client, attente::FileDattente& file, const Json& corps,
                        const QString& titre) {
    api::envoi::Geste g;
    g.libelle = QStringLiteral("Nouvelle évaluation — ") + titre;
    g.methode = QStringLiteral("POST");
    g.url = CHEMIN_DES_EVALUATIONS;
    g.corps = corps;
    // The identifier comes from the reference inside the body, so `corps` must be one made by
    // `corps_de_l_evaluation`. `titre` serves only for the label and does not alter what is sent.
    g.identifiant = QStringLiteral("evaluation:") + valeurs::texte_ou_vide(corps, "reference_client");
    g.essayer = false;
    api::envoi::poser(client, file, g);
}

// --- Hours recap and payslips ------------------------------------------------------------------

RecapHeures RecapHeures::depuis(const Json& source_) {
    const Json& source = objet_ou_vide(source_, QStringLiteral("recap-heures"), QStringLiteral("recap-heures"));
    // Anything but an object under this key becomes an empty object below, without an exception,
    // whereas a wrong shape of the whole answer throws.
    const Json& par_statut = valeurs::champ(source, "par_statut");
    // Whole-number fields lose their fraction, so a rate of 12.9 reads 12, while the validated
    // hours keep theirs.
    return {.annee = entier_recap(source, "annee"),
            .mois = entier_recap(source, "mois"),
            .heures_validees = reel_recap(source, "heures_validees"),
            .taux_horaire = entier_recap(source, "taux_horaire"),
            .montant_estime = entier_recap(source, "montant_estime"),
            .type_contrat = _texte(source, "type_contrat"),
            .par_statut = par_statut.is_object() ? par_statut : Json::object()};
}

QString chemin_recap(long long annee, long long mois) {
    QString chemin = QStringLiteral("/recap-heures/");
    // Both must be non-zero: a year without a month, or the reverse, gives the bare path and the
    // one given is ignored. The month has no leading zero: 5 is written "5".
    if (annee != 0 && mois != 0)
        chemin += QStringLiteral("?annee=") + QString::number(annee) + QStringLiteral("&mois=") + QString::number(mois);
    return chemin;
}

std::pair<RecapHeures, Provenance> recap_heures(api::client::ClientApi& client, long long annee, long long mois,
                                                cache::Cache* cache) {
    auto [reponse, provenance] = _lire(client, cache, chemin_recap(annee, mois));
    return {RecapHeures::depuis(reponse), std::move(provenance)};
}

std::pair<QList<Json>, Provenance> fiches_paie(api::client::ClientApi& client, cache::Cache* cache) {
    const QString chemin = QStringLiteral("/fiches-paie/");
    auto [reponse, provenance] = _lire(client, cache, chemin, std::nullopt, true);
    QList<Json> fiches;
    // Each object is copied into the list, because the pointers lead into `reponse`, which ends
    // with this function.
    for (const Json* f : elements(reponse, chemin, QStringLiteral("fiches-paie")))
        if (f->is_object()) fiches.append(*f);
    return {std::move(fiches), std::move(provenance)};
}

}  // namespace api::enseignant
